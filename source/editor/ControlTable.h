#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace dune
{
/** The editor's two panels: the main one, always shown, and the one ADVANCED opens. */
enum class ControlPanel
{
    main,
    advanced
};

/** Where a control sits. Each region shares its space between its rows, in table order, so a
    new row takes its place without any change to the layout. */
enum class ControlRegion
{
    amount,          // the big knob in the main panel
    controlPanel,    // the row of knobs under the display, equal cells
    switches,        // the button strip's switches, equal cells
    bypassCorner,    // the button strip's right quarter (BYPASS)
    envelope,        // ADVANCED sections, widths in proportion to their rows, titled (see below)
    focus,
    output,
    trigger
};

inline constexpr int kNumControlRegions = 8;

/** A section of the ADVANCED panel: its controls' region, its title and its title's widget id. */
struct AdvancedSection
{
    ControlRegion region;
    const char* title;
    const char* titleId;
};

/** The ADVANCED panel's sections, left to right, with a rule between neighbours. */
inline constexpr std::array<AdvancedSection, 4> kAdvancedSections { {
    { ControlRegion::envelope, "ENVELOPE", "envelopeTitle" },
    { ControlRegion::focus, "FOCUS", "focusTitle" },
    { ControlRegion::trigger, "TRIGGER", "triggerTitle" },
    { ControlRegion::output, "OUTPUT", "outputTitle" },
} };

inline constexpr std::size_t kNumAdvancedSections = kAdvancedSections.size();

constexpr ControlPanel panelOf (ControlRegion region) noexcept
{
    for (const auto& section : kAdvancedSections)
        if (section.region == region)
            return ControlPanel::advanced;

    return ControlPanel::main;
}

/** What a control is drawn with. */
enum class ControlArtwork
{
    bigKnob,         // the film-strip knob over the large scale ring
    smallKnob,       // the film-strip knob over the small scale ring
    bipolarKnob,     // small, with its value arc drawn from the centre
    switchButton,
    dangerSwitch     // a switch lit in the alert colour (BYPASS)
};

/** The group of the help overlay's CONTROLS tab a control is explained in. */
enum class HelpGroup
{
    core,
    listen,
    advanced
};

/** A control's line on the CONTROLS tab: "name - text". A control explained together with the
    row before it (Attack / Hold) has no line of its own (null name). */
struct HelpLine
{
    HelpGroup group;
    const char* name;
    const char* text;
};

/** One knob or switch of the window: everything that tells it apart from the others. */
struct ControlRow
{
    const char* parameterId;
    const char* caption;     // drawn on the control, and its accessible title
    const char* tooltip;     // the hover help, word for word
    HelpLine help;           // its line in the help overlay, worded for reading rather than hovering
    ControlArtwork artwork;
    ControlRegion region;

    constexpr ControlPanel panel() const noexcept { return panelOf (region); }

    constexpr bool isKnob() const noexcept
    {
        return artwork != ControlArtwork::switchButton && artwork != ControlArtwork::dangerSwitch;
    }
};

/** Every knob and switch, in parameter order. The editor builds, binds, names, explains, lays
    out and labels its controls from these rows alone: a new knob is a new row. */
const std::vector<ControlRow>& controlTable() noexcept;

/** A row's place among the rows of its region (0 for the first). */
int cellInRegion (const ControlRow& row) noexcept;

/** The row of the control bound to this parameter, or null. */
const ControlRow* findControlRow (const char* parameterId) noexcept;

/** How many rows sit in a region. */
int rowsInRegion (ControlRegion region) noexcept;
} // namespace dune
