#include "EditorLayout.h"

#include "gui/EmberFrame.h"

namespace dune
{
namespace
{
void layOutHeader (EditorLayout& layout)
{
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

    row.removeFromRight (14);
    layout.menuButton = row.removeFromRight (42);
    row.removeFromRight (6);
    layout.helpButton = row.removeFromRight (30);
}

void layOutMainPanel (EditorLayout& layout)
{
    const auto m = layout.regions.mainPanel.reduced (14);
    auto amountRow = m;
    auto top = amountRow.removeFromTop (juce::jmax (0, m.getHeight() - 160));

    layout.inputMeter = top.removeFromLeft (46).reduced (1, 2);
    layout.outputMeter = top.removeFromRight (46).reduced (1, 2);
    top.removeFromLeft (12);
    top.removeFromRight (12);
    layout.visualiser = top;

    amountRow.removeFromTop (10);
    const int h = amountRow.getHeight();
    const int knobWidth = juce::jmin (h, 150) + 30;
    layout.amountCell = { m.getX() + (m.getWidth() - knobWidth) / 2, amountRow.getY(), knobWidth, h };

    const int readoutY = amountRow.getY() + 10;
    const int readoutHeight = juce::jmax (0, h - 20);

    const int leftSpan = layout.amountCell.getX() - 14 - m.getX();
    layout.gainReductionReadout = { m.getX() + 2, readoutY, juce::jmax (0, leftSpan - 2), readoutHeight };

    const int rightStart = layout.amountCell.getRight() + 14;
    const int rightSpan = m.getRight() - rightStart;
    layout.outputReadout = { rightStart, readoutY, juce::jmax (0, rightSpan - 2), readoutHeight };
}

void layOutControlPanel (EditorLayout& layout)
{
    auto c = layout.regions.controlPanel.reduced (12);
    const int quarter = c.getWidth() / 4;

    for (int i = 0; i < 3; ++i)
        layout.controlPanelCells[(size_t) i] = c.removeFromLeft (quarter).reduced (10, 2);

    layout.controlPanelCells[3] = c.reduced (10, 2);
}

void layOutButtonStrip (EditorLayout& layout)
{
    auto b = layout.regions.buttonStrip.reduced (6, 4);
    layout.buttonStripCells[3] = b.removeFromRight (b.getWidth() / 4).reduced (8, 4);
    b.removeFromRight (10);

    const int third = b.getWidth() / 3;
    layout.buttonStripCells[0] = b.removeFromLeft (third).reduced (8, 4);
    layout.buttonStripCells[1] = b.removeFromLeft (third).reduced (8, 4);
    layout.buttonStripCells[2] = b.reduced (8, 4);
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

    if (! layout.hasAdvancedPanel)
        return;

    auto a = panel.reduced (10, 6);
    auto columns = a;
    const auto titleRow = a.removeFromTop (13);
    a.removeFromTop (3);
    const auto controlRow = a;

    const int s = (columns.getWidth() - 36) / 6;
    const auto envelope = columns.removeFromLeft (juce::jmin (3 * s, columns.getWidth()));
    const auto firstGap = columns.removeFromLeft (18);
    const auto focus = columns.removeFromLeft (juce::jmin (2 * s, columns.getWidth()));
    const auto secondGap = columns.removeFromLeft (18);
    const auto output = columns;

    const auto onTitleRow = [&] (juce::Rectangle<int> section) {
        return juce::Rectangle<int> (section.getX(), titleRow.getY(), section.getWidth(), titleRow.getHeight());
    };
    const auto onControlRow = [&] (juce::Rectangle<int> section) {
        return juce::Rectangle<int> (section.getX(), controlRow.getY(), section.getWidth(), controlRow.getHeight());
    };

    layout.sectionTitles = { onTitleRow (envelope), onTitleRow (focus), onTitleRow (output) };

    const auto separatorIn = [&] (juce::Rectangle<int> gap) {
        return juce::Rectangle<int> (gap.getX() + 9, controlRow.getY() + 3, 1, juce::jmax (0, controlRow.getHeight() - 6));
    };
    layout.separators = { separatorIn (firstGap), separatorIn (secondGap) };

    auto envelopeCells = onControlRow (envelope);
    const int envelopeThird = envelopeCells.getWidth() / 3;
    layout.advancedPanelCells[0] = envelopeCells.removeFromLeft (envelopeThird).reduced (4, 0);
    layout.advancedPanelCells[1] = envelopeCells.removeFromLeft (envelopeThird).reduced (4, 0);
    layout.advancedPanelCells[2] = envelopeCells.reduced (4, 0);

    auto focusCells = onControlRow (focus);
    layout.advancedPanelCells[3] = focusCells.removeFromLeft (focusCells.getWidth() / 2).reduced (4, 0);
    layout.advancedPanelCells[4] = focusCells.reduced (4, 0);

    layout.advancedPanelCells[5] = onControlRow (output).reduced (4, 0);
}
} // namespace

float fitUiScale (float requested, juce::Rectangle<int> userArea, int canvasHeight) noexcept
{
    if (userArea.isEmpty() || canvasHeight <= 0)
        return requested;

    const float fit = juce::jmin ((float) userArea.getHeight() / (float) canvasHeight,
                                  (float) userArea.getWidth() / (float) Canvas::width);
    return juce::jmin (requested, juce::jmax (fit, Canvas::minScale));
}

juce::Rectangle<int> EditorLayout::cellFor (ControlRegion region, int cell) const noexcept
{
    const auto pick = [cell] (const auto& cells) {
        return juce::isPositiveAndBelow (cell, (int) cells.size()) ? cells[(size_t) cell] : juce::Rectangle<int>();
    };

    switch (region)
    {
        case ControlRegion::amount:        return cell == 0 ? amountCell : juce::Rectangle<int>();
        case ControlRegion::controlPanel:  return pick (controlPanelCells);
        case ControlRegion::buttonStrip:   return pick (buttonStripCells);
        case ControlRegion::advancedPanel: return hasAdvancedPanel ? pick (advancedPanelCells) : juce::Rectangle<int>();
    }

    return {};
}

EditorLayout computeEditorLayout (juce::Rectangle<int> area, int extraPanelHeight) noexcept
{
    EditorLayout layout;
    layout.frame = area;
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
