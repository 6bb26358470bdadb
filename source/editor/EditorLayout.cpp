/*
 * Turns the canvas rectangle and the extra panel's height into bounds for the editor's children,
 * as plain arithmetic with no component involved. computeEditorLayout gets the regions from
 * EmberFrame first, then passes one EditorLayout through a helper per region. Each helper reads
 * its region and writes its own bounds, mostly by slicing strips off a local copy. Controls from
 * the table land in per-region cell lists, which cellFor reads back. fitUiScale stands apart: it
 * picks the scale at which the canvas fits a display.
 */
#include "EditorLayout.h"

#include "gui/EmberFrame.h"

namespace dune
{
namespace
{
std::size_t regionIndex (ControlRegion region) noexcept
{
    return static_cast<std::size_t> (region);
}

/** `count` cells side by side in `area`, each as wide as an equal share (the last one takes what
    the division leaves), then shrunk by (dx, dy). */
std::vector<juce::Rectangle<int>> equalCells (juce::Rectangle<int> area, int count, int dx, int dy)
{
    std::vector<juce::Rectangle<int>> cells;

    if (count <= 0)
        return cells;

    // The check above keeps a count of 0 from reaching this division. A width of 100 with 3 cells
    // gives 33, 33 and 34 before shrinking.
    const int width = area.getWidth() / count;

    for (int i = 0; i < count - 1; ++i)
        cells.push_back (area.removeFromLeft (width).reduced (dx, dy));

    cells.push_back (area.reduced (dx, dy));
    return cells;
}

void layOutHeader (EditorLayout& layout)
{
    // These two are fixed canvas coordinates, unlike the row below, which follows the header
    // region. The label ends at x = 210 + 116 = 326; making it wider means widening the 330 pixels
    // the row skips.
    layout.brandLogo = { 16, 13, 188, 22 };
    layout.productLabel = { 210, 15, 116, 18 };

    const auto header = layout.regions.header;
    juce::Rectangle<int> row (header.getX(), header.getY() + 9, header.getWidth(), juce::jmax (0, header.getHeight() - 18));

    row.removeFromLeft (330);   // the logo and the product name sit here
    row.removeFromLeft (6);
    layout.presetBox = row.removeFromLeft (160);
    row.removeFromLeft (8);
    layout.abButton = row.removeFromLeft (40);
    row.removeFromLeft (4);
    layout.copyButton = row.removeFromLeft (52);

    // Sliced from the right edge inwards, so the menu button is outermost and the help button sits
    // 6 pixels to its left. The width remaining in the middle stays empty.
    row.removeFromRight (14);
    layout.menuButton = row.removeFromRight (42);
    row.removeFromRight (6);
    layout.helpButton = row.removeFromRight (30);
}

void layOutMainPanel (EditorLayout& layout)
{
    const auto m = layout.regions.mainPanel.reduced (14);
    auto amountRow = m;
    // The bottom 160 pixels are kept for the Amount row and the rest goes to the meters and the
    // visualiser. In a panel less than 160 high the top part gets height 0 and the row takes
    // everything.
    auto top = amountRow.removeFromTop (juce::jmax (0, m.getHeight() - 160));

    layout.inputMeter = top.removeFromLeft (46).reduced (1, 2);
    layout.outputMeter = top.removeFromRight (46).reduced (1, 2);
    top.removeFromLeft (12);
    top.removeFromRight (12);
    layout.visualiser = top;

    amountRow.removeFromTop (10);
    const int h = amountRow.getHeight();
    // With the full 160-pixel row, h is 150 after the gap and the cell is 180 wide. That is the
    // maximum; a lower row makes the cell narrower.
    const int knobWidth = juce::jmin (h, 150) + 30;
    const juce::Rectangle<int> amountCell { m.getX() + (m.getWidth() - knobWidth) / 2, amountRow.getY(), knobWidth, h };
    layout.cells[regionIndex (ControlRegion::amount)] = equalCells (amountCell, rowsInRegion (ControlRegion::amount), 0, 0);

    const int readoutY = amountRow.getY() + 10;
    const int readoutHeight = juce::jmax (0, h - 20);

    // The readouts mirror each other around the cell, 14 pixels away from it. With m starting at x
    // = 14 and 872 wide, the cell runs from 360 to 540, the left readout from 16 to 346 and the
    // right one from 554 to 884.
    const int leftSpan = amountCell.getX() - 14 - m.getX();
    layout.gainReductionReadout = { m.getX() + 2, readoutY, juce::jmax (0, leftSpan - 2), readoutHeight };

    const int rightStart = amountCell.getRight() + 14;
    const int rightSpan = m.getRight() - rightStart;
    layout.outputReadout = { rightStart, readoutY, juce::jmax (0, rightSpan - 2), readoutHeight };
}

void layOutControlPanel (EditorLayout& layout)
{
    layout.cells[regionIndex (ControlRegion::controlPanel)] =
        equalCells (layout.regions.controlPanel.reduced (12), rowsInRegion (ControlRegion::controlPanel), 10, 2);
}

void layOutButtonStrip (EditorLayout& layout)
{
    auto b = layout.regions.buttonStrip.reduced (6, 4);

    // The corner takes its quarter before the switches are laid out, since removeFromRight shrinks
    // b. With no rows in the corner, the switches get the full strip.
    if (rowsInRegion (ControlRegion::bypassCorner) > 0)
    {
        layout.cells[regionIndex (ControlRegion::bypassCorner)] =
            equalCells (b.removeFromRight (b.getWidth() / 4), rowsInRegion (ControlRegion::bypassCorner), 8, 4);
        b.removeFromRight (10);
    }

    layout.cells[regionIndex (ControlRegion::switches)] = equalCells (b, rowsInRegion (ControlRegion::switches), 8, 4);
}

void layOutFooter (EditorLayout& layout)
{
    auto footer = layout.regions.footer;
    layout.statusChip = footer.removeFromRight (160).reduced (3);
    layout.advancedButton = footer.removeFromLeft (96).reduced (3, 4);
    footer.removeFromLeft (8);
    layout.triggerBox = footer.removeFromLeft (120).reduced (0, 4);
}

void layOutAdvancedPanel (EditorLayout& layout)
{
    const auto panel = layout.regions.extraPanel;
    layout.hasAdvancedPanel = panel.getWidth() > 0 && panel.getHeight() > 0;

    // Returning here leaves the titles and separators as empty rectangles and the advanced cell
    // lists empty, so cellFor answers with an empty rectangle for them.
    if (! layout.hasAdvancedPanel)
        return;

    auto a = panel.reduced (10, 6);
    // Used for horizontal positions only; titleRow and controlRow supply the vertical ones.
    auto columns = a;
    const auto titleRow = a.removeFromTop (13);
    a.removeFromTop (3);
    const auto controlRow = a;

    // Each section is as wide as its knobs, with an 18-pixel gap and a rule between sections.
    constexpr int gap = 18;
    constexpr int numSections = (int) kNumAdvancedSections;

    int knobs = 0;
    for (const auto& section : kAdvancedSections)
        knobs += rowsInRegion (section.region);

    // For example, 880 pixels with 3 sections and 10 knobs give (880 - 36) / 10 = 84 per knob, and
    // the last section absorbs the 4 left over. jmax avoids a division by zero when no knobs
    // exist.
    const int knobWidth = (columns.getWidth() - gap * (numSections - 1)) / juce::jmax (1, knobs);

    for (int i = 0; i < numSections; ++i)
    {
        const auto region = kAdvancedSections[(size_t) i].region;
        const int rows = rowsInRegion (region);
        const bool last = i == numSections - 1;
        const auto section = last ? columns : columns.removeFromLeft (juce::jmin (rows * knobWidth, columns.getWidth()));

        layout.sectionTitles[(size_t) i] = { section.getX(), titleRow.getY(), section.getWidth(), titleRow.getHeight() };
        const juce::Rectangle<int> cellRow { section.getX(), controlRow.getY(), section.getWidth(), controlRow.getHeight() };
        layout.cells[regionIndex (region)] = equalCells (cellRow, rows, 4, 0);

        if (! last)
        {
            // There is one separator fewer than there are sections, so the last section must not
            // get here. The 1-pixel rule starts 9 pixels into the gap.
            const auto rule = columns.removeFromLeft (gap);
            layout.separators[(size_t) i] = { rule.getX() + gap / 2, controlRow.getY() + 3, 1,
                                              juce::jmax (0, controlRow.getHeight() - 6) };
        }
    }
}
} // namespace

float fitUiScale (float requested, juce::Rectangle<int> userArea, int canvasHeight) noexcept
{
    if (userArea.isEmpty() || canvasHeight <= 0)
        return requested;

    // For a 1280 by 600 area and a 716-high canvas, 600 / 716 is about 0.84 and 1280 / 900 about
    // 1.42, so the height decides. A request of 1.0 then becomes 0.84, provided minScale is not
    // larger.
    const float fit = juce::jmin ((float) userArea.getHeight() / (float) canvasHeight,
                                  (float) userArea.getWidth() / (float) Canvas::width);
    return juce::jmin (requested, juce::jmax (fit, Canvas::minScale));
}

juce::Rectangle<int> EditorLayout::cellFor (ControlRegion region, int cell) const noexcept
{
    const auto& regionCells = cells[regionIndex (region)];
    // A negative cell is rejected as well as one past the end.
    return juce::isPositiveAndBelow (cell, (int) regionCells.size()) ? regionCells[(size_t) cell] : juce::Rectangle<int>();
}

EditorLayout computeEditorLayout (juce::Rectangle<int> area, int extraPanelHeight)
{
    EditorLayout layout;
    layout.frame = area;
    // Must come before the helpers, which all read the regions. They do not read each other's
    // results.
    layout.regions = embervault::gui::EmberFrame::computeLayout (area, extraPanelHeight);

    layOutHeader (layout);
    layOutMainPanel (layout);
    layOutControlPanel (layout);
    layOutButtonStrip (layout);
    layOutFooter (layout);
    layOutAdvancedPanel (layout);
    return layout;
}
} // namespace dune
