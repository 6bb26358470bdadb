#pragma once

// Every parameter of the plug-in, one row each. The host's parameter list, the identifiers, the
// raw-value pointers, the snapshot's fallbacks and the "Default" preset all come from these rows,
// so a new parameter is a new row (appended: hosts and saved projects know the others by their
// identifiers and positions, see tests/fixtures/contract).
//
// Plain data without JUCE, so that the engine's snapshot can take its defaults from here.

#include <array>
#include <cstddef>

namespace dune
{
/** A parameter's position in the table, which is also its position in the host's list. */
enum class Param : std::size_t
{
    amount, length, attack, hold, curve, groove, mix, output, focus, focusFreq, offset,
    triggerMode, invert, bypass, delta, autoGain,
    feel, velocity, audioTrigger, triggerKey, threshold, holdOff,
    count
};

inline constexpr std::size_t kNumParameters = static_cast<std::size_t> (Param::count);

enum class ParamKind
{
    number,   // a float over a range
    choice,   // one of a list of texts; its plain value is the index
    toggle    // off or on; its plain value is 0 or 1
};

/** How a number is shown to the user and the host. Choices and toggles show their own texts. */
enum class ValueText
{
    none,
    percent,        // the value × 100, rounded ("12 %"); typing 35 means 35 %
    decibels,       // one decimal ("-1.0 dB")
    milliseconds,   // one decimal ("-12.5 ms")
    hertz           // rounded ("140 Hz")
};

/** Where the audio thread reads a parameter. */
enum class ReadBy
{
    duckEngine,     // through the per-block ParamSnapshot
    outputStage     // as a switch, straight from its raw value (Auto-Gain, Delta, Bypass)
};

/** The texts of a choice parameter. */
struct ChoiceList
{
    const char* const* names = nullptr;
    int count = 0;
};

template <std::size_t n>
constexpr ChoiceList choicesOf (const std::array<const char*, n>& names) noexcept
{
    return { names.data(), static_cast<int> (n) };
}

inline constexpr std::array<const char*, 5> kLengthChoices { "1/32", "1/16", "1/8", "1/4", "1/2" };
inline constexpr std::array<const char*, 2> kTriggerModeChoices { "Host Sync", "MIDI" };
inline constexpr std::array<const char*, 3> kTriggerKeyChoices { "Auto", "Input", "Sidechain" };
inline constexpr std::array<const char*, 3> kFeelChoices { "Straight", "Triplet", "Dotted" };
/** What follows a Length's name in each Feel, as in "1/8T" and "1/4.". */
inline constexpr std::array<const char*, 3> kFeelLengthMarks { "", "T", "." };

/** One parameter. Ranges are in plain values; a step of 0 is continuous; a skew centre of 0 is
    linear, otherwise the plain value that sits at the middle of the normalised range. */
struct ParamRow
{
    Param param;
    const char* id;             // never renamed: hosts hash it into the VST3 id, LV2 into the URI
    const char* name;
    ParamKind kind;
    float minimum, maximum, step, skewCentre;
    float defaultValue;         // plain value; a choice's index; a toggle's 0 or 1
    const char* unit;
    ValueText text;
    ChoiceList choices;
    ReadBy readBy;
};

/** The parameters in host order. The first sixteen are Dune 1.0's: new ones go at the end. */
inline constexpr std::array<ParamRow, kNumParameters> kParameterTable { {
    // position          id             name          kind               min     max     step  skew at  default unit  value text               choices                           read by
    { Param::amount,      "amount",      "Amount",     ParamKind::number,   0.0f,   1.0f, 0.0f,   0.0f,   0.5f, "%",  ValueText::percent,      {},                               ReadBy::duckEngine },
    { Param::length,      "length",      "Length",     ParamKind::choice,   0.0f,   4.0f, 1.0f,   0.0f,   3.0f, "",   ValueText::none,         choicesOf (kLengthChoices),       ReadBy::duckEngine },
    { Param::attack,      "attack",      "Attack",     ParamKind::number,   0.0f,   1.0f, 0.0f,   0.0f,   0.1f, "%",  ValueText::percent,      {},                               ReadBy::duckEngine },
    { Param::hold,        "hold",        "Hold",       ParamKind::number,   0.0f,   1.0f, 0.0f,   0.0f,   0.0f, "%",  ValueText::percent,      {},                               ReadBy::duckEngine },
    { Param::curve,       "curve",       "Curve",      ParamKind::number,   0.0f,   1.0f, 0.0f,   0.0f,   0.5f, "%",  ValueText::percent,      {},                               ReadBy::duckEngine },
    { Param::groove,      "groove",      "Groove",     ParamKind::number,  -0.5f,   0.5f, 0.0f,   0.0f,   0.0f, "%",  ValueText::percent,      {},                               ReadBy::duckEngine },
    { Param::mix,         "mix",         "Mix",        ParamKind::number,   0.0f,   1.0f, 0.0f,   0.0f,   1.0f, "%",  ValueText::percent,      {},                               ReadBy::duckEngine },
    { Param::output,      "output",      "Output",     ParamKind::number, -12.0f,  12.0f, 0.1f,   0.0f,   0.0f, "dB", ValueText::decibels,     {},                               ReadBy::duckEngine },
    { Param::focus,       "focus",       "Focus",      ParamKind::number,   0.0f,   1.0f, 0.0f,   0.0f,   0.0f, "%",  ValueText::percent,      {},                               ReadBy::duckEngine },
    // 140 Hz at the middle of the knob: the kick's body around it gets the finest control.
    { Param::focusFreq,   "focusFreq",   "Focus Freq", ParamKind::number,  40.0f, 600.0f, 0.0f, 140.0f, 140.0f, "Hz", ValueText::hertz,        {},                               ReadBy::duckEngine },
    { Param::offset,      "offset",      "Offset",     ParamKind::number, -50.0f,  50.0f, 0.1f,   0.0f,   0.0f, "ms", ValueText::milliseconds, {},                               ReadBy::duckEngine },
    { Param::triggerMode, "triggerMode", "Trigger",    ParamKind::choice,   0.0f,   1.0f, 1.0f,   0.0f,   0.0f, "",   ValueText::none,         choicesOf (kTriggerModeChoices),  ReadBy::duckEngine },
    { Param::invert,      "invert",      "Invert",     ParamKind::toggle,   0.0f,   1.0f, 1.0f,   0.0f,   0.0f, "",   ValueText::none,         {},                               ReadBy::duckEngine },
    { Param::bypass,      "bypass",      "Bypass",     ParamKind::toggle,   0.0f,   1.0f, 1.0f,   0.0f,   0.0f, "",   ValueText::none,         {},                               ReadBy::outputStage },
    { Param::delta,       "delta",       "Delta",      ParamKind::toggle,   0.0f,   1.0f, 1.0f,   0.0f,   0.0f, "",   ValueText::none,         {},                               ReadBy::outputStage },
    { Param::autoGain,    "autoGain",    "Auto-Gain",  ParamKind::toggle,   0.0f,   1.0f, 1.0f,   0.0f,   0.0f, "",   ValueText::none,         {},                               ReadBy::outputStage },
    // Dune 1.1
    { Param::feel,        "feel",        "Feel",       ParamKind::choice,   0.0f,   2.0f, 1.0f,   0.0f,   0.0f, "",   ValueText::none,         choicesOf (kFeelChoices),         ReadBy::duckEngine },
    { Param::velocity,    "velocity",    "Velocity",   ParamKind::number,   0.0f,   1.0f, 0.0f,   0.0f,   0.0f, "%",  ValueText::percent,      {},                               ReadBy::duckEngine },
    { Param::audioTrigger, "audioTrigger", "Audio Trigger", ParamKind::toggle, 0.0f, 1.0f, 1.0f,   0.0f,   0.0f, "",   ValueText::none,         {},                               ReadBy::duckEngine },
    { Param::triggerKey,  "triggerKey",  "Key",        ParamKind::choice,   0.0f,   2.0f, 1.0f,   0.0f,   0.0f, "",   ValueText::none,         choicesOf (kTriggerKeyChoices),   ReadBy::duckEngine },
    // -24 dB: above a quiet track's hiss and room, below any drum hit worth following.
    { Param::threshold,   "threshold",   "Threshold",  ParamKind::number, -60.0f,   0.0f, 0.1f,   0.0f, -24.0f, "dB", ValueText::decibels,     {},                               ReadBy::duckEngine },
    // 50 ms: shorter than a 1/16 at 150 bpm, longer than a flam or a kick's own ring; 80 ms at the
    // middle of the knob gives the short times the finer control.
    { Param::holdOff,     "holdOff",     "Hold-off",   ParamKind::number,  10.0f, 500.0f, 1.0f,  80.0f,  50.0f, "ms", ValueText::milliseconds, {},                               ReadBy::duckEngine },
} };

/** How many of the rows Dune 1.0 had: the rest came later. */
inline constexpr std::size_t kDune10ParameterCount = 16;
static_assert (kDune10ParameterCount <= kNumParameters);

/** A parameter's row. */
constexpr const ParamRow& rowOf (Param p) noexcept
{
    return kParameterTable[static_cast<std::size_t> (p)];
}

/** A parameter's default plain value. */
constexpr float defaultOf (Param p) noexcept
{
    return rowOf (p).defaultValue;
}

namespace detail
{
    constexpr bool rowsSitAtTheirPositions()
    {
        for (std::size_t i = 0; i < kNumParameters; ++i)
            if (static_cast<std::size_t> (kParameterTable[i].param) != i)
                return false;
        return true;
    }

    constexpr bool choiceRangesSpanTheirLists()
    {
        for (const auto& row : kParameterTable)
            if ((row.kind == ParamKind::choice) != (row.choices.count > 0)
                || (row.kind == ParamKind::choice && (row.minimum != 0.0f || row.maximum != (float) (row.choices.count - 1))))
                return false;
        return true;
    }
} // namespace detail

static_assert (detail::rowsSitAtTheirPositions(), "each row's position must be its place in the table");
static_assert (detail::choiceRangesSpanTheirLists(), "a choice's range is the indices of its texts");

/** Every identifier, in host order. */
inline constexpr std::array<const char*, kNumParameters> kParameterIds = []
{
    std::array<const char*, kNumParameters> ids {};
    for (std::size_t i = 0; i < kNumParameters; ++i)
        ids[i] = kParameterTable[i].id;
    return ids;
}();

/** Parameter identifiers: the names every part of the product uses to find a parameter
    (attachments, presets, saved state), taken from the table. */
namespace ParamIds
{
    inline constexpr const char* amount      = rowOf (Param::amount).id;
    inline constexpr const char* length      = rowOf (Param::length).id;
    inline constexpr const char* attack      = rowOf (Param::attack).id;
    inline constexpr const char* hold        = rowOf (Param::hold).id;
    inline constexpr const char* curve       = rowOf (Param::curve).id;
    inline constexpr const char* groove      = rowOf (Param::groove).id;
    inline constexpr const char* mix         = rowOf (Param::mix).id;
    inline constexpr const char* output      = rowOf (Param::output).id;
    inline constexpr const char* focus       = rowOf (Param::focus).id;
    inline constexpr const char* focusFreq   = rowOf (Param::focusFreq).id;
    inline constexpr const char* offset      = rowOf (Param::offset).id;
    inline constexpr const char* triggerMode = rowOf (Param::triggerMode).id;
    inline constexpr const char* invert      = rowOf (Param::invert).id;
    inline constexpr const char* bypass      = rowOf (Param::bypass).id;
    inline constexpr const char* delta       = rowOf (Param::delta).id;
    inline constexpr const char* autoGain    = rowOf (Param::autoGain).id;
    inline constexpr const char* feel        = rowOf (Param::feel).id;
    inline constexpr const char* velocity    = rowOf (Param::velocity).id;
    inline constexpr const char* audioTrigger = rowOf (Param::audioTrigger).id;
    inline constexpr const char* triggerKey  = rowOf (Param::triggerKey).id;
    inline constexpr const char* threshold   = rowOf (Param::threshold).id;
    inline constexpr const char* holdOff     = rowOf (Param::holdOff).id;
} // namespace ParamIds
} // namespace dune
