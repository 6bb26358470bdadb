/*
 * Paints a box with a title, a value and a bar, taking the positions of text, ticks and fill from
 * one computeLayout call per paint. The setters drop or replace non-finite fractions before
 * storing them, so paint uses them unchecked. setValue skips changes too small to see, while
 * setTicks repaints each time.
 */
#include "InfoReadout.h"

#include "Fonts.h"
#include "Palette.h"

#include <cmath>

namespace embervault::gui
{
InfoReadout::InfoReadout (const juce::String& titleText, juce::Colour barColour)
    : title (titleText),
      colour (barColour)
{
}

InfoReadout::~InfoReadout() = default;

void InfoReadout::setTicks (const juce::Array<float>& tickFractions, float markerFraction)
{
    ticks.clearQuick();

    for (auto f : tickFractions)
        if (std::isfinite (f))
            ticks.add (f);

    // Paint treats a negative marker as no emphasis, so -1 switches it off.
    marker = std::isfinite (markerFraction) ? markerFraction : -1.0f;
    repaint();
}

void InfoReadout::setValue (const juce::String& text, float newFraction)
{
    newFraction = std::isfinite (newFraction) ? juce::jlimit (0.0f, 1.0f, newFraction) : 0.0f;

    // The comparison is with the last stored fraction, which a skipped call leaves alone, so slow
    // drift still shows: from 0.500, a push of 0.503 is skipped and a following 0.506 is stored.
    if (text == valueText && std::abs (newFraction - fraction) < repaintThreshold)
        return;

    valueText = text;
    fraction = newFraction;
    repaint();
}

InfoReadout::Layout InfoReadout::computeLayout (int w, int h) noexcept
{
    w = juce::jmax (0, w);
    h = juce::jmax (0, h);

    Layout layout;
    // The row gets up to 16 px of what remains after 14 px margins above and below. At h = 80 that
    // is 52 px: 16 for text, 36 for the bar area, and an 18 px bar at y = 39. At h = 44 or less
    // the bar height is zero.
    const auto t = juce::jmin (juce::jmax (h - 28, 0), 16);
    const auto innerW = juce::jmax (w - 36, 0);
    layout.textRow = { 18, 14, innerW, t };

    // The bar sits centred in what is left below the text row.
    const auto s = juce::jmax (h - 28, 0) - t;
    const auto b = static_cast<float> (juce::jmin (s, 18));
    const auto barY = static_cast<float> (14 + t) + (static_cast<float> (s) - b) / 2.0f;
    layout.bar = { 18.0f, barY, static_cast<float> (innerW), b };
    return layout;
}

float InfoReadout::fillLength (float f, juce::Rectangle<float> bar) noexcept
{
    // Written as a negation so that NaN also gives an empty bar.
    if (! (f > 0.001f))
        return 0.0f;

    // On a 200 by 18 bar, 0.05 would be 10 px and is raised to 18.
    return juce::jmax (f * bar.getWidth(), bar.getHeight());
}

void InfoReadout::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (Palette::surface);
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (w), static_cast<float> (h), 12.0f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (0.5f, 0.5f, static_cast<float> (w) - 1.0f, static_cast<float> (h) - 1.0f, 12.0f, 1.0f);

    const auto layout = computeLayout (w, h);

    g.setColour (Palette::textDim);
    g.setFont (makeFont (10.5f, FontStyle::bold));
    g.drawText (title, layout.textRow, juce::Justification::centredLeft, false);

    g.setColour (Palette::textPrimary);
    g.setFont (makeFont (15.0f, FontStyle::bold));
    g.drawText (valueText, layout.textRow, juce::Justification::centredRight, false);

    const auto bar = layout.bar;
    const auto b = bar.getHeight();

    g.setColour (Palette::track);
    g.fillRoundedRectangle (bar, b / 2.0f);

    for (auto f : ticks)
    {
        // The tolerance absorbs float rounding; a marker that matches no tick highlights nothing.
        const auto emphasised = marker >= 0.0f && std::abs (f - marker) < 0.001f;
        const auto tickX = bar.getX() + f * bar.getWidth();
        g.setColour (Palette::textDim.withAlpha (emphasised ? 0.65f : 0.3f));
        g.drawLine (tickX, bar.getY() + 3.0f, tickX, bar.getY() + b - 3.0f, 1.0f);
    }

    const auto length = fillLength (fraction, bar);

    if (length > 0.0f)
    {
        const auto x = bar.getX();
        const auto y = bar.getY();

        // A translucent halo reaching 1.5 px past the bar above and below, drawn first so the fill
        // lies over it.
        g.setColour (colour.withAlpha (41.0f / 255.0f));
        g.fillRoundedRectangle (x, y - 1.5f, length, b + 3.0f, b / 2.0f + 1.5f);

        g.setGradientFill (juce::ColourGradient (colour.withAlpha (140.0f / 255.0f), x, y,
                                                 colour, x + length, y, false));
        g.fillRoundedRectangle (x, y, length, b, b / 2.0f);

        // The end cap is the bar colour moved a fifth of the way to white.
        const auto towardWhite = [] (juce::uint8 c)
        {
            // A channel of 100 becomes 255 - 155 * 0.8 = 131, and 255 stays 255.
            return static_cast<juce::uint8> (juce::roundToInt (255.0f - (255.0f - static_cast<float> (c)) * 0.8f));
        };
        g.setColour (juce::Colour (towardWhite (colour.getRed()), towardWhite (colour.getGreen()),
                                   towardWhite (colour.getBlue()), colour.getAlpha()));
        // Half the 3.5 px width is subtracted to centre the cap on the end of the fill.
        g.fillRoundedRectangle (x + length - 1.75f, y - 1.5f, 3.5f, b + 3.0f, 1.75f);
    }
}
} // namespace embervault::gui
