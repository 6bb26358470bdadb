#pragma once

#include <array>

namespace dune
{
/** Where a control sits: a region of the window, and its cell there from left to right. */
enum class ControlRegion
{
    amount,          // the big knob in the main panel (one cell)
    controlPanel,    // four knobs under the display
    buttonStrip,     // four switches
    advancedPanel    // six knobs, shown with ADVANCED
};

/** What a control is drawn with. */
enum class ControlArtwork
{
    bigKnob,         // the film-strip knob over the large scale ring
    smallKnob,       // the film-strip knob over the small scale ring
    bipolarKnob,     // small, with its value arc drawn from the centre
    switchButton,
    dangerSwitch     // a switch lit in the alert colour (BYPASS)
};

/** One knob or switch of the window: everything that tells it apart from the others. */
struct ControlRow
{
    const char* parameterId;
    const char* caption;     // drawn on the control, and its accessible title
    const char* tooltip;     // the hover help, word for word
    ControlArtwork artwork;
    ControlRegion region;
    int cell;

    constexpr bool isKnob() const noexcept
    {
        return artwork != ControlArtwork::switchButton && artwork != ControlArtwork::dangerSwitch;
    }
};

/** Every knob and switch, in parameter order. The editor builds, binds, names, explains, lays
    out and labels its controls from these rows alone: a new knob is a new row. */
const std::array<ControlRow, 15>& controlTable() noexcept;
} // namespace dune
