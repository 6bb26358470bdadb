/*
 * Gives the editor one table of its controls, each row tying a parameter id to its label, tooltip,
 * help entry, artwork and region. The table is built on first use and then stays unchanged, so
 * references and pointers into it remain good. The helpers walk it from the top to find a row by
 * id, count a region, or number a row within its region. Row order therefore decides the cell
 * numbers.
 */
#include "ControlTable.h"

#include "plugin/ParameterTable.h"

#include <cstring>

namespace dune
{
namespace
{
// The hover tooltips, word for word as the bubble shows them.
namespace Tip
{
    constexpr const char* amount = "How hard it ducks. The one move that does the work - start here.";
    // A beat is a quarter note here: at 120 BPM, 1/4 ducks every 0.5 s and 1/8 every 0.25 s.
    constexpr const char* length = "Duck rate, locked to tempo. 1/4 pumps every beat; 1/8 is twice as fast.";
    // An eighth triplet lasts a third of a beat, hence three to the beat; a dotted quarter is 1 +
    // 0.5 beats.
    constexpr const char* feel = "Straight, triplet or dotted. 1/8T fits three ducks in a beat; 1/4. lasts a beat and a half.";
    constexpr const char* curve = "Shape of the recovery - soft swell (left) to snappy pluck (right).";
    constexpr const char* groove = "Nudges the dip off the grid for swing and human feel.";
    // The Focus split computes mix × ducked + (1 − mix) × input: at 50% a duck gain of 0.2 leaves
    // 0.6 of the level.
    constexpr const char* mix = "Blends the duck against dry. 100% = full effect; lower to tuck it under.";
    constexpr const char* attack = "How fast it dives into the duck. Longer = a smoother dip in.";
    constexpr const char* hold = "Holds full depth before recovering - a flat-bottomed pump.";
    // DuckEngine::applyFocusSplit gives the band above the split g + depth × (1 − g). With g =
    // 0.2, a depth of 0.5 leaves the highs at 0.6, and a depth of 1 leaves them untouched.
    constexpr const char* focus = "Ducks only the lows, so the highs stay present (kick vs bass).";
    constexpr const char* focusFreq = "The Focus split point: below this ducks, above it stays.";
    constexpr const char* offset = "Slides the dip earlier or later in time (milliseconds).";
    // The trim is already in the engine's output, so it acts ahead of the makeup gain and clipper
    // in OutputStage.
    constexpr const char* output = "Final level trim after the duck.";
    constexpr const char* threshold = "Audio trigger: how loud a hit in the key must rise to fire a duck.";
    constexpr const char* holdOff = "Audio trigger: the shortest time between two ducks, so one hit fires once.";
    constexpr const char* triggerKey =
        "Audio trigger: what it listens to. Auto takes the sidechain when the host feeds it, otherwise the input.";
    constexpr const char* velocity = "How far each note's or hit's velocity sets its duck's depth. 0% = every one ducks by Amount.";
    constexpr const char* invert =
        "Invert: a sound mode, not a monitor - flip the duck into a rhythmic swell / gate. Open exactly ON the beat, "
        "ducked off-beat; Curve shapes the swell, Hold sets how long it stays open.";
    // The last sentence holds because OutputStage::process divides the trim back out before it
    // subtracts the engine's output from dry.
    constexpr const char* delta =
        "Delta: a listening monitor, not a sound mode - solo exactly what the duck is removing (dry minus wet). Use "
        "it to tune the pump, then switch it off. Independent of the Output trim.";
    // OutputStage glides to the makeup over 150 ms and keeps its target between 0.25 and 4.
    constexpr const char* autoGain =
        "Auto-Gain: loudness-matched makeup derived from the duck shape (and the Focus band split), so A/B stays "
        "fair without pumping artifacts.";
    // The 10 ms is the ramp length that OutputStage::reset gives bypassMix; a change there needs a
    // change here.
    constexpr const char* bypass = "Bypass: click-free true bypass (10 ms crossfade to the dry signal).";
} // namespace Tip
} // namespace

const std::vector<ControlRow>& controlTable() noexcept
{
    using A = ControlArtwork;
    using R = ControlRegion;
    using H = HelpGroup;

    // A function-local static: the first caller builds it and concurrent callers wait until it is
    // complete. Moving a row within its region renumbers cells, while moving it past rows of other
    // regions does not. The Hold row has a null help title and text, as the Attack row's entry
    // covers both, so readers of the help fields must allow for null.
    static const std::vector<ControlRow> rows {
        { ParamIds::amount,    "AMOUNT",     Tip::amount,
          { H::core, "Amount", "sets ducking depth from 0 to 100%." },                                A::bigKnob,      R::amount },
        { ParamIds::length,    "LENGTH",     Tip::length,
          { H::core, "Length", "how often it ducks: 1/32 to 1/2, locked to your tempo." },            A::smallKnob,    R::controlPanel },
        { ParamIds::feel,      "FEEL",       Tip::feel,
          { H::core, "Feel", "plays the Length straight, as triplets (1/8T) or dotted (1/4.)." },     A::smallKnob,    R::controlPanel },
        { ParamIds::curve,     "CURVE",      Tip::curve,
          { H::core, "Curve", "how the level comes back: soft glide to hard snap." },                 A::smallKnob,    R::controlPanel },
        { ParamIds::groove,    "GROOVE",     Tip::groove,
          { H::core, "Groove", "pushes the duck off the grid, for swing and feel." },                 A::bipolarKnob,  R::controlPanel },
        { ParamIds::mix,       "MIX",        Tip::mix,
          { H::core, "Mix", "blends the duck with the untouched signal." },                           A::smallKnob,    R::controlPanel },
        { ParamIds::attack,    "ATTACK",     Tip::attack,
          { H::advanced, "Attack / Hold", "how fast the duck bites, and how long it stays down." },   A::smallKnob,    R::envelope },
        { ParamIds::hold,      "HOLD",       Tip::hold,
          { H::advanced, nullptr, nullptr },                                                          A::smallKnob,    R::envelope },
        { ParamIds::focus,     "FOCUS",      Tip::focus,
          { H::advanced, "Focus", "shifts ducking from the full band toward the lows." },             A::smallKnob,    R::focus },
        { ParamIds::focusFreq, "FOCUS FREQ", Tip::focusFreq,
          { H::advanced, "Focus Freq", "sets the low/high split from 40 to 600 Hz; use with Focus." }, A::smallKnob,   R::focus },
        { ParamIds::offset,    "OFFSET",     Tip::offset,
          { H::advanced, "Offset", "shifts timing by -50 to +50 ms; MIDI cannot anticipate a note." }, A::bipolarKnob, R::envelope },
        { ParamIds::threshold, "THRESHOLD",  Tip::threshold,
          { H::advanced, "Threshold", "with the Audio trigger, how loud a hit must rise to fire a duck (-60 to 0 dB); the duck starts at the hit." }, A::smallKnob, R::trigger },
        { ParamIds::holdOff,   "HOLD-OFF",   Tip::holdOff,
          { H::advanced, "Hold-off", "the shortest time between two audio ducks, 10 to 500 ms." },      A::smallKnob,    R::trigger },
        { ParamIds::triggerKey, "KEY",       Tip::triggerKey,
          { H::advanced, "Key", "Auto, Input or Sidechain; the status chip names the key in use and says SIDECHAIN SILENT." }, A::smallKnob, R::trigger },
        { ParamIds::velocity,  "VELOCITY",   Tip::velocity,
          { H::advanced, "Velocity", "softer notes and hits duck less: at 100% the depth follows each one's velocity." }, A::smallKnob, R::trigger },
        { ParamIds::output,    "OUTPUT",     Tip::output,
          { H::advanced, "Output", "final level trim, +/-12 dB." },                                  A::bipolarKnob,  R::output },
        { ParamIds::invert,    "INVERT",     Tip::invert,
          { H::core, "Invert", "turns the duck into a gate: open ON the beat, closed off-beat." },     A::switchButton, R::switches },
        { ParamIds::delta,     "DELTA",      Tip::delta,
          { H::listen, "Delta", "hear only what Dune removes - perfect for tuning the pump." },       A::switchButton, R::switches },
        { ParamIds::autoGain,  "AUTO-GAIN",  Tip::autoGain,
          { H::listen, "Auto-Gain", "compensates estimated level loss; compare loudness by ear." },   A::switchButton, R::switches },
        { ParamIds::bypass,    "BYPASS",     Tip::bypass,
          { H::listen, "Bypass", "crossfades to the unprocessed input." },                            A::dangerSwitch, R::bypassCorner },
    };

    return rows;
}

// Counts the rows of the same region that stand before this one. Offset gets cell 2: Attack and
// Hold precede it in the envelope region, and the Focus rows in between do not count.
int cellInRegion (const ControlRow& row) noexcept
{
    int cell = 0;

    for (const auto& other : controlTable())
    {
        // Compares the text, since equal ids need not share an address. The test comes before the
        // count, so a row does not count itself.
        if (std::strcmp (other.parameterId, row.parameterId) == 0)
            return cell;

        if (other.region == row.region)
            ++cell;
    }

    // Reached when the row's id is not in the table; the result is then the cell after the
    // region's last one.
    return cell;
}

// parameterId must not be null, because strcmp reads it. The returned pointer refers into the
// static table, so the caller must not delete it.
const ControlRow* findControlRow (const char* parameterId) noexcept
{
    for (const auto& row : controlTable())
        if (std::strcmp (row.parameterId, parameterId) == 0)
            return &row;

    // An id that has no control in the table ends up here, so callers need to check the result.
    return nullptr;
}

// Cells in a region run from 0 to this count less one: controlPanel has 5 rows, Length to Mix, so
// cells 0 to 4. A region that no row uses gives 0.
int rowsInRegion (ControlRegion region) noexcept
{
    int count = 0;

    for (const auto& row : controlTable())
        if (row.region == region)
            ++count;

    return count;
}
} // namespace dune
