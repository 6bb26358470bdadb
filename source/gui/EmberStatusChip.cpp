/*
 * Draws a status box whose border and dot share one colour, and ignores a status equal to the
 * stored one.
 */
#include "EmberStatusChip.h"

#include "Fonts.h"
#include "Palette.h"

namespace embervault::gui
{
EmberStatusChip::EmberStatusChip()
    : colour (Palette::safe)
{
}

EmberStatusChip::~EmberStatusChip() = default;

void EmberStatusChip::setStatus (const juce::String& newText, juce::Colour newColour)
{
    if (newText == text && newColour == colour)
        return;

    text = newText;
    colour = newColour;
    repaint();
}

void EmberStatusChip::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    g.setColour (Palette::surface);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);
    g.setColour (colour.withAlpha (217.0f / 255.0f));
    // The half-pixel inset keeps the 1 px stroke, centred on its path, inside the bounds.
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 8.0f, 1.0f);

    const auto dot = 0.35f * h;
    g.setColour (colour);
    // Centred in the left h by h square: at h = 20 the dot is 7 px wide and starts at 6.5.
    g.fillEllipse (h / 2.0f - dot / 2.0f, h / 2.0f - dot / 2.0f, dot, dot);

    g.setColour (Palette::textPrimary);
    g.setFont (makeFont (h / 2.0f));
    g.drawText (text, juce::Rectangle<float> (h, 0.0f, juce::jmax (w - h, 0.0f), h),
                juce::Justification::centredLeft, true);
}
} // namespace embervault::gui
