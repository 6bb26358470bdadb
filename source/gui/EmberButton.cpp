/*
 * Draws a toggle button in two stages: computeGeometry turns bounds and state into rectangles, and
 * paintButton fills them in with colours. The geometry function is static and touches no
 * component, so positions can be worked out without painting. The toggle state lives in the
 * juce::Button base and is read afresh at each paint, while the accent and danger settings are
 * kept here and request a repaint when they change.
 */
#include "EmberButton.h"

#include "Fonts.h"
#include "Palette.h"

namespace embervault::gui
{
EmberButton::EmberButton (const juce::String& caption, juce::Colour accentColour)
    : juce::Button (caption),
      accent (accentColour)
{
    // Makes a click flip the toggle state by itself; paintButton reads that state to decide
    // whether the button is lit.
    setClickingTogglesState (true);
}

EmberButton::~EmberButton() = default;

void EmberButton::setDanger (bool shouldBeDanger)
{
    if (danger != shouldBeDanger)
    {
        danger = shouldBeDanger;
        repaint();
    }
}

void EmberButton::setAccent (juce::Colour newAccent)
{
    if (accent != newAccent)
    {
        accent = newAccent;
        repaint();
    }
}

EmberButton::Geometry EmberButton::computeGeometry (juce::Rectangle<int> bounds, bool on, bool isDangerous) noexcept
{
    Geometry geo;

    const auto x = static_cast<float> (bounds.getX() + 1);
    const auto y = static_cast<float> (bounds.getY() + 1);
    // Sizes are clamped at zero here and below, so a button under 2 px wide or high yields empty
    // rectangles instead of negative ones.
    const auto wR = static_cast<float> (juce::jmax (bounds.getWidth() - 2, 0));
    const auto hR = static_cast<float> (juce::jmax (bounds.getHeight() - 2, 0));

    geo.body = { x, y, wR, hR };
    // Inset by half a pixel so that the stroke, which is centred on its path, stays within the
    // body.
    geo.border = { x + 0.5f, y + 0.5f, juce::jmax (wR - 1.0f, 0.0f), juce::jmax (hR - 1.0f, 0.0f) };

    geo.hasDangerBar = on && isDangerous;
    // Filled in even when the bar is not shown; hasDangerBar decides whether paintButton draws it.
    geo.dangerBar = { x + 2.5f, y + 3.0f, 3.0f, juce::jmax (hR - 6.0f, 0.0f) };

    // For bounds of 100 x 34 the body is 98 x 32 at (1, 1): 0.24 * 32 = 7.68 is capped to 7, and
    // the LED centre is (15, 17), or (18, 17) beside a danger bar.
    geo.ledSize = juce::jmin (0.24f * hR, 7.0f);
    geo.ledCentre = { x + 14.0f + (geo.hasDangerBar ? 3.0f : 0.0f), y + hR / 2.0f };

    const auto captionLeft = x + 26.0f;
    // Leaves 26 px on the left for the bar and LED and 10 px on the right. The left edge does not
    // depend on the state, so the caption area stays put when the button is switched.
    const auto captionWidth = juce::jmax (juce::jmax (wR - 26.0f, 0.0f) - 10.0f, 0.0f);
    geo.captionArea = juce::Rectangle<float> (captionLeft, y, captionWidth, hR).toNearestInt();
    geo.captionFontHeight = juce::jmax (0.34f * hR, 10.0f);
    return geo;
}

void EmberButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto on = getToggleState();
    const auto geo = computeGeometry (getLocalBounds(), on, danger);
    const auto& body = geo.body;

    g.setColour (Palette::surface);
    g.fillRoundedRectangle (body, 8.0f);

    if (on)
    {
        g.setColour (accent.withAlpha (danger ? 0.24f : 0.17f));
        g.fillRoundedRectangle (body, 8.0f);
    }

    // Pressed wins over hovered, so the two overlays are never stacked.
    if (down)
    {
        g.setColour (Palette::black.withAlpha (0.3f));
        g.fillRoundedRectangle (body, 8.0f);
    }
    else if (highlighted)
    {
        g.setColour (Palette::textPrimary.withAlpha (0.05f));
        g.fillRoundedRectangle (body, 8.0f);
    }

    if (on)
    {
        g.setColour (accent.withAlpha (0.75f));
        g.drawRoundedRectangle (geo.border, 8.0f, 1.2f);
    }
    else
    {
        g.setColour (Palette::outline);
        g.drawRoundedRectangle (geo.border, 8.0f, 1.0f);
    }

    if (geo.hasDangerBar)
    {
        g.setColour (accent);
        g.fillRoundedRectangle (geo.dangerBar, 1.5f);
    }

    const auto e = geo.ledSize;

    if (on)
    {
        g.setColour (accent.withAlpha (0.28f));
        // A halo twice the LED's diameter, painted first so that the solid LED lands on top of it.
        g.fillEllipse (juce::Rectangle<float> (2.0f * e, 2.0f * e).withCentre (geo.ledCentre));
        g.setColour (accent);
        g.fillEllipse (juce::Rectangle<float> (e, e).withCentre (geo.ledCentre));
    }
    else
    {
        g.setColour (Palette::outlineMuted);
        g.drawEllipse (juce::Rectangle<float> (e, e).withCentre (geo.ledCentre), 1.2f);
    }

    g.setColour (on ? Palette::textPrimary : Palette::textSecondary);
    g.setFont (makeFont (geo.captionFontHeight, on ? FontStyle::bold : FontStyle::regular));
    g.drawText (getButtonText(), geo.captionArea, juce::Justification::centred, true);
}
} // namespace embervault::gui
