/*
 * Checks how a rotary knob is drawn from a film strip, an image with one frame per knob position
 * stacked vertically. Drawing is split in two: planKnob works out the frame, the rectangles, the
 * arcs and the dot as plain values, and drawRotarySlider paints. Most tests examine the plan
 * alone; the last two paint into an image and compare pixels with the expected frame or with the
 * plan. The strips are synthetic, so no image files are needed.
 */
#include "support/ComponentImages.h"

#include <gtest/gtest.h>

#include "gui/FilmStripLookAndFeel.h"
#include "gui/Palette.h"

using embervault::gui::FilmStripLookAndFeel;
namespace Palette = embervault::gui::Palette;

namespace
{
/** A synthetic film strip: every frame a solid, distinct colour, so a pixel tells the frame. */
juce::Colour frameColour (int index)
{
    // Neighbouring frames differ by 37 in blue, or by 219 where it wraps, so an error of one frame
    // is easy to see. The red value fits a byte up to index 127, the last frame used here.
    return juce::Colour (static_cast<juce::uint8> (index * 2), static_cast<juce::uint8> (255 - index),
                         static_cast<juce::uint8> ((index * 37) % 256));
}

// Frame i occupies the rows from i * frameSize, the order the plan's source rectangle relies on.
juce::Image makeNumberedStrip (int frames, int frameSize)
{
    juce::Image strip (juce::Image::ARGB, frameSize, frameSize * frames, true);
    juce::Graphics g (strip);

    for (int i = 0; i < frames; ++i)
    {
        g.setColour (frameColour (i));
        g.fillRect (0, i * frameSize, frameSize, frameSize);
    }

    return strip;
}

// Angles run clockwise from 12 o'clock, so the sweep goes from 225 to 495 degrees and its middle,
// 2 pi, points straight up.
constexpr float start = 1.25f * juce::MathConstants<float>::pi;
constexpr float end = 2.75f * juce::MathConstants<float>::pi;

juce::Image solidImage (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}

// A slider position, a frame count and the frame index expected for them.
struct FrameCase
{
    float position;
    int frames;
    int expected;
};

class FrameChoice : public ::testing::TestWithParam<FrameCase> {};

TEST_P (FrameChoice, PicksTheRoundedFrameClampedToTheStrip)
{
    const auto c = GetParam();
    EXPECT_EQ (FilmStripLookAndFeel::frameIndexFor (c.position, c.frames), c.expected)
        << "position " << c.position << " of " << c.frames << " frames";
}

// The index is position * (frames - 1), rounded with halves going to the even number, then limited
// to the strip. A position that is not a number selects frame 0.
INSTANTIATE_TEST_SUITE_P (FilmStrip, FrameChoice, ::testing::Values (
    FrameCase { 0.0f, 128, 0 },
    FrameCase { 0.5f, 128, 64 },        // 63.5 rounds to the even neighbour
    FrameCase { 1.0f, 128, 127 },
    FrameCase { 0.25f, 128, 32 },       // 31.75
    FrameCase { 1.0f / 127.0f, 128, 1 },
    FrameCase { -0.3f, 128, 0 },
    FrameCase { 1.7f, 128, 127 },
    FrameCase { std::numeric_limits<float>::quiet_NaN(), 128, 0 },
    FrameCase { 0.5f, 2, 0 },           // 0.5 rounds to the even frame 0
    FrameCase { 0.7f, 1, 0 }));

// Each test gets its own strip of 128 frames, 20 px square, and a plain white scale ring.
class FilmStripPlan : public ::testing::Test
{
protected:
    juce::Image strip = makeNumberedStrip (128, 20);
    juce::Image ring = solidImage (30, 30, juce::Colours::white);
};

TEST_F (FilmStripPlan, BodyTakesTheMatchingFrameIntoTheCentralSquare)
{
    FilmStripLookAndFeel lnf (strip, 128, Palette::accent, ring);
    const auto plan = lnf.planKnob (0, 0, 100, 100, 0.5f, start, end);

    EXPECT_TRUE (plan.drawsScaleRing);
    ASSERT_TRUE (plan.drawsBody);
    EXPECT_EQ (plan.frameIndex, 64);
    EXPECT_EQ (plan.frameSource, juce::Rectangle<int> (0, 64 * 20, 20, 20));
    // The 74 px body is centred, which leaves (100 - 74) / 2 = 13 px on each side.
    EXPECT_EQ (plan.bodyTarget, juce::Rectangle<int> (13, 13, 74, 74));     // 0.74 of the square
    // The radius is half the square less 4.5 px.
    EXPECT_FLOAT_EQ (plan.radius, 45.5f);
    EXPECT_TRUE (plan.drawsArcs);

    // Half way round the 270 degree sweep is straight up.
    EXPECT_NEAR (plan.dot.x, 50.0f, 1.0e-3f);
    EXPECT_NEAR (plan.dot.y, 50.0f - 45.5f, 1.0e-3f);
}

TEST_F (FilmStripPlan, NonSquareAreaUsesTheCentredSquare)
{
    FilmStripLookAndFeel lnf (strip, 128, Palette::accent, ring);
    const auto plan = lnf.planKnob (10, 20, 200, 80, 0.0f, start, end);

    // The shorter side sets the size, and the spare width is halved: 10 + (200 - 80) / 2 = 70.
    EXPECT_EQ (plan.square, juce::Rectangle<float> (70.0f, 20.0f, 80.0f, 80.0f));
    EXPECT_EQ (plan.centre, juce::Point<float> (110.0f, 60.0f));
    EXPECT_FLOAT_EQ (plan.radius, 35.5f);
    EXPECT_EQ (plan.frameIndex, 0);
}

TEST_F (FilmStripPlan, MissingLayersAreSkippedButArcsAndDotRemain)
{
    {
        FilmStripLookAndFeel noRing (strip, 128, Palette::accent, juce::Image());
        const auto plan = noRing.planKnob (0, 0, 60, 60, 0.8f, start, end);
        EXPECT_FALSE (plan.drawsScaleRing);
        EXPECT_TRUE (plan.drawsBody);
        EXPECT_TRUE (plan.drawsArcs);
        EXPECT_TRUE (plan.drawsValueArc);
    }
    {
        // The image is valid, but a single frame cannot show a position, so the body is skipped.
        FilmStripLookAndFeel oneFrame (solidImage (20, 20, juce::Colours::grey), 1, Palette::accent, ring);
        const auto plan = oneFrame.planKnob (0, 0, 60, 60, 0.8f, start, end);
        EXPECT_FALSE (plan.drawsBody);
        EXPECT_TRUE (plan.drawsScaleRing);
        EXPECT_TRUE (plan.drawsArcs);
        EXPECT_TRUE (plan.drawsValueArc);
    }
    {
        // The frame count alone is not enough: with a null image there is no body either.
        FilmStripLookAndFeel noStrip (juce::Image(), 128, Palette::accent, ring);
        EXPECT_FALSE (noStrip.planKnob (0, 0, 60, 60, 0.8f, start, end).drawsBody);
    }
}

TEST_F (FilmStripPlan, SquareUnderNinePixelsDrawsNoArcs)
{
    FilmStripLookAndFeel lnf (strip, 128, Palette::accent, ring);

    // The 8 px side gives a radius of 4 - 4.5 = -0.5. Body and ring do not depend on the radius
    // and remain.
    const auto tiny = lnf.planKnob (0, 0, 8, 20, 1.0f, start, end);
    EXPECT_LE (tiny.radius, 0.0f);
    EXPECT_FALSE (tiny.drawsArcs);
    EXPECT_FALSE (tiny.drawsValueArc);
    EXPECT_TRUE (tiny.drawsBody);
    EXPECT_TRUE (tiny.drawsScaleRing);

    // Nine pixels is the first size with a positive radius.
    EXPECT_TRUE (lnf.planKnob (0, 0, 10, 10, 1.0f, start, end).drawsArcs);
    // The radius is exactly zero here, which counts as too small; 10 px gives 0.5.
    EXPECT_FALSE (lnf.planKnob (0, 0, 9, 9, 1.0f, start, end).drawsArcs);
}

TEST_F (FilmStripPlan, ValueArcStartsAtTheSweepStartOrItsMiddle)
{
    FilmStripLookAndFeel lnf (strip, 128, Palette::accent, ring);

    const auto atStart = lnf.planKnob (0, 0, 100, 100, 0.0f, start, end);
    // At position 0 the arc would have no length, so only the background arc is planned.
    EXPECT_FALSE (atStart.drawsValueArc);

    const auto unipolar = lnf.planKnob (0, 0, 100, 100, 0.75f, start, end);
    ASSERT_TRUE (unipolar.drawsValueArc);
    EXPECT_FLOAT_EQ (unipolar.valueArcFrom, start);
    EXPECT_FLOAT_EQ (unipolar.valueArcTo, start + 0.75f * (end - start));

    // From here on the value arc grows from the middle of the sweep, so position 0.5 is the one
    // with no arc.
    lnf.bipolar = true;
    const auto centre = lnf.planKnob (0, 0, 100, 100, 0.5f, start, end);
    EXPECT_FALSE (centre.drawsValueArc);
    EXPECT_TRUE (centre.drawsArcs);
    EXPECT_NEAR (centre.dot.x, 50.0f, 1.0e-3f);             // the dot at 12 o'clock

    const auto left = lnf.planKnob (0, 0, 100, 100, 0.2f, start, end);
    ASSERT_TRUE (left.drawsValueArc);
    // Left of the middle the ends swap roles: the arc runs from the value up to the middle, which
    // keeps its start below its end.
    EXPECT_FLOAT_EQ (left.valueArcFrom, start + 0.2f * (end - start));
    EXPECT_FLOAT_EQ (left.valueArcTo, (start + end) / 2.0f);
}

// The painted centre of the knob shows the frame the plan chose.
TEST_F (FilmStripPlan, PaintedBodyShowsTheChosenFrame)
{
    // No ring is passed, so the centre pixel can come only from the body.
    FilmStripLookAndFeel lnf (strip, 128, Palette::accent, juce::Image());
    juce::Slider slider;

    for (const auto& [position, frame] : { std::pair { 0.0f, 0 }, std::pair { 0.5f, 64 }, std::pair { 1.0f, 127 } })
    {
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        {
            // The inner scope destroys the Graphics object before the pixels are read, so pending
            // drawing is finished.
            juce::Graphics g (image);
            lnf.drawRotarySlider (g, 0, 0, 100, 100, position, start, end, slider);
        }

        const auto centre = image.getPixelAt (50, 50);
        EXPECT_TRUE (testsupport::closeColours (centre, frameColour (frame)))
            << "position " << position << ": got " << testsupport::describe (centre)
            << ", frame " << frame << " is " << testsupport::describe (frameColour (frame));
    }
}

// Without a body the dot and the arcs are still painted in the accent colour.
TEST_F (FilmStripPlan, ArcsAndDotArePaintedWithoutBodyOrRing)
{
    // A null strip with zero frames must be accepted by the constructor and by painting.
    FilmStripLookAndFeel lnf (juce::Image(), 0, Palette::accent, juce::Image());
    juce::Slider slider;
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (image);
        lnf.drawRotarySlider (g, 0, 0, 100, 100, 0.5f, start, end, slider);
    }

    const auto plan = lnf.planKnob (0, 0, 100, 100, 0.5f, start, end);
    // Pixel n covers n to n + 1, so half a pixel is taken off before rounding: the dot's y of 4.5
    // becomes row 4.
    const auto dot = image.getPixelAt (juce::roundToInt (plan.dot.x - 0.5f), juce::roundToInt (plan.dot.y - 0.5f));
    EXPECT_TRUE (testsupport::closeColours (dot, Palette::accent.brighter (0.4f), 8)) << testsupport::describe (dot);
    // Zero alpha shows that the cleared image was left untouched at the centre.
    EXPECT_EQ (image.getPixelAt (50, 50).getAlpha(), 0) << "nothing is drawn in the middle";
}
} // namespace
