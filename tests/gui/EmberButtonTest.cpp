/*
 * Checks a toggle button in three ways: by the pixels it paints, by the numbers its static
 * geometry function returns, and by the repaints its setters ask for. The pixel tests go through
 * one helper that builds a fresh button for each image, so no state passes between renders. The
 * geometry test needs no component, which lets it reach sizes too small to inspect as pixels.
 */
#include "support/ComponentImages.h"

#include <gtest/gtest.h>

#include "gui/EmberButton.h"
#include "gui/Palette.h"

using embervault::gui::EmberButton;
namespace Palette = embervault::gui::Palette;

namespace
{
// Name, accent, size and backdrop are fixed here, so two results can differ only through the three
// arguments.
juce::Image renderButton (bool on, bool danger, juce::Button::ButtonState state = juce::Button::buttonNormal)
{
    EmberButton button ("BYPASS", Palette::accent);
    button.setBounds (0, 0, 200, 34);
    button.setToggleState (on, juce::dontSendNotification);
    button.setDanger (danger);
    // Forces the hover or pressed look directly, with no mouse involved.
    button.setState (state);
    return testsupport::render (button, Palette::panel);
}

// Exact comparison, with no tolerance. The loops take their limits from the first image, so both
// must have the same size, as two results of renderButton do.
bool sameImages (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// With a 34 px button the body is 32 px high: the LED is 7 px wide, centred at (15, 17).
TEST (EmberButton, LitButtonShowsAnAccentLed)
{
    const auto image = renderButton (true, false);
    EXPECT_TRUE (testsupport::closeColours (image.getPixelAt (15, 17), Palette::accent))
        << testsupport::describe (image.getPixelAt (15, 17));

    const auto unlit = renderButton (false, false);
    // A wide tolerance makes this negative check stricter: a slightly dimmed accent would still
    // count as close and fail.
    EXPECT_FALSE (testsupport::closeColours (unlit.getPixelAt (15, 17), Palette::accent, 40));
}

TEST (EmberButton, LitDangerButtonShowsItsBarAndMovesItsLed)
{
    const auto danger = renderButton (true, true);
    const auto ordinary = renderButton (true, false);

    // The inner bar spans x 3.5 .. 6.5 from y 4 down to 6 px before the bottom.
    for (int y : { 6, 17, 28 })
    {
        // Pixel column 4 lies fully inside the bar, clear of its blended edges at 3.5 and 6.5.
        EXPECT_TRUE (testsupport::closeColours (danger.getPixelAt (4, y), Palette::accent))
            << "bar at y " << y << ": " << testsupport::describe (danger.getPixelAt (4, y));
        EXPECT_FALSE (testsupport::closeColours (ordinary.getPixelAt (4, y), Palette::accent, 40));
    }

    // The LED sits 3 px further right: x 20 is inside it, but only in the ordinary LED's glow.
    EXPECT_TRUE (testsupport::closeColours (danger.getPixelAt (20, 17), Palette::accent));
    EXPECT_FALSE (testsupport::closeColours (ordinary.getPixelAt (20, 17), Palette::accent, 40));
    EXPECT_TRUE (testsupport::closeColours (ordinary.getPixelAt (15, 17), Palette::accent));
}

TEST (EmberButton, UnlitDangerButtonLooksLikeAnyUnlitButton)
{
    // Being a danger button may show only while lit, so the bar and the shifted LED must be absent
    // here, hovered or not.
    EXPECT_TRUE (sameImages (renderButton (false, true), renderButton (false, false)));
    EXPECT_TRUE (sameImages (renderButton (false, true, juce::Button::buttonOver),
                             renderButton (false, false, juce::Button::buttonOver)));
}

TEST (EmberButton, PressAndHoverShadeTheBody)
{
    // Column 100 near the top edge samples plain body, far from the LED at x 15.
    const auto normal = renderButton (false, false).getPixelAt (100, 4);
    const auto hover = renderButton (false, false, juce::Button::buttonOver).getPixelAt (100, 4);
    const auto down = renderButton (false, false, juce::Button::buttonDown).getPixelAt (100, 4);

    EXPECT_TRUE (testsupport::closeColours (normal, Palette::surface)) << testsupport::describe (normal);
    EXPECT_GT (hover.getBrightness(), normal.getBrightness());
    EXPECT_LT (down.getBrightness(), normal.getBrightness());
}

TEST (EmberButton, GeometryFollowsTheBounds)
{
    const auto geo = EmberButton::computeGeometry ({ 0, 0, 200, 34 }, false, false);
    EXPECT_EQ (geo.body, juce::Rectangle<float> (1.0f, 1.0f, 198.0f, 32.0f));
    // 0.24 of the 32 px body would be 7.68, so the 7 px upper limit applies.
    EXPECT_FLOAT_EQ (geo.ledSize, 7.0f);
    EXPECT_EQ (geo.captionArea, juce::Rectangle<int> (27, 1, 162, 32));
    EXPECT_FLOAT_EQ (geo.captionFontHeight, 0.34f * 32.0f);

    const auto small = EmberButton::computeGeometry ({ 0, 0, 20, 12 }, true, true);
    // The body is now 18 by 10 px, so the LED scales to 2.4 px, while 0.34 of 10 gives a 3.4 px
    // font that is raised to the 10 px minimum.
    EXPECT_FLOAT_EQ (small.ledSize, 0.24f * 10.0f);
    EXPECT_FLOAT_EQ (small.captionFontHeight, 10.0f);
    EXPECT_EQ (small.captionArea.getWidth(), 0);
    EXPECT_FLOAT_EQ (small.dangerBar.getHeight(), 4.0f);
    EXPECT_FLOAT_EQ (small.ledCentre.x, 1.0f + 14.0f + 3.0f);

    // A 1 px button has no room inside its 1 px border, and sizes must stop at zero instead of
    // turning negative.
    const auto empty = EmberButton::computeGeometry ({ 0, 0, 1, 1 }, true, true);
    EXPECT_TRUE (empty.body.isEmpty());
    EXPECT_FLOAT_EQ (empty.dangerBar.getHeight(), 0.0f);
}

TEST (EmberButton, TogglesOnClickAndRepaintsWhenDangerChanges)
{
    EmberButton button ("INVERT", Palette::accent);
    EXPECT_TRUE (button.getClickingTogglesState());
    EXPECT_FALSE (button.isDanger());

    // Kept as a reference, because the count has to follow repaints that happen later.
    auto& repaints = testsupport::watchRepaints (button);
    button.setDanger (true);
    EXPECT_EQ (repaints.count, 1);
    // Setting the same value again must not ask for another repaint.
    button.setDanger (true);
    EXPECT_EQ (repaints.count, 1);
}
} // namespace
