#include "InfoBubble.h"

#include "gui/Fonts.h"
#include "gui/Palette.h"

#include <cmath>

namespace dune
{
namespace Palette = embervault::gui::Palette;

InfoBubble::InfoBubble()
    : bubbleFont (embervault::gui::makeFont (fontHeight))
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

void InfoBubble::setText (const juce::String& newText)
{
    if (newText == text)
        return;

    text = newText;

    juce::AttributedString attributed;
    attributed.append (text, bubbleFont, Palette::textPrimary);

    layout.createLayout (attributed, maxTextWidth);

    const int width = juce::jlimit (70, 250, (int) std::ceil (layout.getWidth()) + 2 * paddingX);
    const int height = (int) std::ceil (layout.getHeight()) + 2 * paddingY;
    setSize (width, height);
    repaint();
}

void InfoBubble::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (Palette::panel.withAlpha ((juce::uint8) 0xf7));
    g.fillRoundedRectangle (bounds, 6.0f);

    g.setColour (Palette::accent.withAlpha ((juce::uint8) 0xd9));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 6.0f, 1.0f);

    // The measured layout carries its own font and colour. Fitted-text drawing would break the
    // lines by other rules and squeeze or shrink them to make them fit the measured box.
    layout.draw (g, getLocalBounds().reduced (paddingX, paddingY).toFloat());
}
} // namespace dune
