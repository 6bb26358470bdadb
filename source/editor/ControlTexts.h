#pragma once

// The editor's captions and hover-help texts. The hover bubble shows the tooltip of whatever
// control lies under the pointer, and the help overlay's CONTROLS tab explains the same controls,
// so the wording is kept in one place.
namespace dune::ControlTexts
{
inline constexpr const char* amountTip = "How hard it ducks. The one move that does the work - start here.";
inline constexpr const char* lengthTip = "Duck rate, locked to tempo. 1/4 pumps every beat; 1/8 is twice as fast.";
inline constexpr const char* curveTip = "Shape of the recovery - soft swell (left) to snappy pluck (right).";
inline constexpr const char* grooveTip = "Nudges the dip off the grid for swing and human feel.";
inline constexpr const char* mixTip = "Blends the duck against dry. 100% = full effect; lower to tuck it under.";
inline constexpr const char* attackTip = "How fast it dives into the duck. Longer = a smoother dip in.";
inline constexpr const char* holdTip = "Holds full depth before recovering - a flat-bottomed pump.";
inline constexpr const char* focusTip = "Ducks only the lows, so the highs stay present (kick vs bass).";
inline constexpr const char* focusFreqTip = "The Focus split point: below this ducks, above it stays.";
inline constexpr const char* offsetTip = "Slides the dip earlier or later in time (milliseconds).";
inline constexpr const char* outputTip = "Final level trim after the duck.";

inline constexpr const char* invertTip =
    "Invert: a sound mode, not a monitor - flip the duck into a rhythmic swell / gate. Open exactly ON the beat, "
    "ducked off-beat; Curve shapes the swell, Hold sets how long it stays open.";
inline constexpr const char* deltaTip =
    "Delta: a listening monitor, not a sound mode - solo exactly what the duck is removing (dry minus wet). Use it "
    "to tune the pump, then switch it off. Independent of the Output trim.";
inline constexpr const char* autoGainTip =
    "Auto-Gain: loudness-matched makeup derived from the duck shape (and the Focus band split), so A/B stays fair "
    "without pumping artifacts.";
inline constexpr const char* bypassTip = "Bypass: click-free true bypass (10 ms crossfade to the dry signal).";

inline constexpr const char* triggerTip =
    "Trigger source: Host Sync follows the transport; MIDI ducks on each note-on.";
inline constexpr const char* inputMeterTip =
    "Input level: solid bar = RMS loudness, bright cap = peak, line = recent peak (dB values below). Red = clipped "
    "- click to clear.";
inline constexpr const char* outputMeterTip =
    "Output level after the duck, mix, Auto-Gain and bypass: solid bar = RMS, bright cap = peak (dB values below). "
    "Red = clipped - click to clear.";
inline constexpr const char* gainReductionTip =
    "Live gain reduction: how hard the duck is gripping right now, in dB. Settings > Metering sets how long the "
    "number holds a peak.";
inline constexpr const char* outputReadoutTip =
    "Live output peak level in dB. The bright tick marks 0 dBFS. Settings > Metering sets how long the number "
    "holds a peak.";

inline constexpr const char* abTip = "A/B compare - flip between two full settings snapshots.";
inline constexpr const char* copyTip = "Copy the current settings into the other A/B slot.";
inline constexpr const char* helpTip = "Help: quick start, controls, recipes, about & legal.";
inline constexpr const char* menuTip =
    "Menu: help & quick start, about & legal, metering response, UI size, reset to default, copy support info.";
inline constexpr const char* advancedTip = "Advanced: Attack, Hold, Focus (lows-only) + split freq, timing Offset, Output.";
} // namespace dune::ControlTexts
