#pragma once

// The hover-help texts of the editor's widgets that are not knobs or switches (those carry theirs
// in the control table). The hover bubble shows the tooltip of whatever lies under the pointer;
// the help overlay's CONTROLS tab explains the trigger box with the two lines below its tooltip.
namespace dune::ControlTexts
{
inline constexpr const char* triggerTip =
    "Trigger source: Host Sync follows the transport; MIDI ducks on each note-on.";
inline constexpr const char* hostSyncHelp = "ducks on your project's grid. No routing - the default.";
inline constexpr const char* midiHelp = "each incoming note-on retriggers one duck; route MIDI in your host.";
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
