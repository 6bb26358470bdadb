/*
 * Checks a knob made of a slider with a name label and a value label below it. The static layout
 * function splits the height first: the labels get a strip at the bottom, and the slider gets the
 * largest centred square in the rest. Later tests resize a real knob and read the bounds and fonts
 * its children received, then check how it sets up its slider and passes settings on.
 */
#include "support/ComponentImages.h"

#include <gtest/gtest.h>

#include "gui/EmberKnob.h"
#include "gui/Palette.h"

using embervault::gui::EmberKnob;
namespace Palette = embervault::gui::Palette;

namespace
{
// One knob height with the label heights expected for it. The strip is a quarter of the height, at
// least 28 px, but no more than the knob itself.
struct StripCase
{
    int height;
    // Half of the strip, rounded down.
    int nameHeight;
    // The rest of the strip, so an odd pixel goes to the value: 37 splits into 18 and 19.
    int valueHeight;
};

class KnobLabelStrip : public ::testing::TestWithParam<StripCase> {};

TEST_P (KnobLabelStrip, SplitsTheStripBetweenNameAndValue)
{
    const auto c = GetParam();
    const auto layout = EmberKnob::computeLayout ({ 0, 0, 80, c.height });

    EXPECT_EQ (EmberKnob::labelStripHeight (c.height), c.nameHeight + c.valueHeight);
    EXPECT_EQ (layout.nameLabel.getHeight(), c.nameHeight);
    EXPECT_EQ (layout.valueLabel.getHeight(), c.valueHeight);
    // Together with the next check this pins the stacking: value at the very bottom, name directly
    // above it, no gap.
    EXPECT_EQ (layout.valueLabel.getBottom(), c.height);
    EXPECT_EQ (layout.nameLabel.getBottom(), layout.valueLabel.getY());
}

INSTANTIATE_TEST_SUITE_P (EmberKnob, KnobLabelStrip, ::testing::Values (
    StripCase { 100, 14, 14 },  // a quarter is 25: the 28 px minimum wins
    StripCase { 200, 25, 25 },
    StripCase { 150, 18, 19 },  // 150 / 4 truncates to 37: 18 + 19
    StripCase { 161, 20, 20 },
    StripCase { 123, 15, 15 },  // 30 / 2
    StripCase { 20, 10, 10 },   // the labels take everything
    StripCase { 27, 13, 14 }));

TEST (EmberKnob, TooShortKnobLeavesTheSliderAnEmptySquare)
{
    const auto layout = EmberKnob::computeLayout ({ 0, 0, 60, 20 });
    EXPECT_TRUE (layout.slider.isEmpty());
    EXPECT_EQ (layout.nameLabel, juce::Rectangle<int> (0, 0, 60, 10));
    EXPECT_EQ (layout.valueLabel, juce::Rectangle<int> (0, 10, 60, 10));
}

TEST (EmberKnob, WideKnobGetsACentredSquareAndFullWidthLabels)
{
    EmberKnob knob ("MIX", {}, 128, Palette::accent, {});
    // A quarter of 92 is 23, so the 28 px minimum sets the strip. The square's left edge is (194 -
    // 64) / 2 = 65.
    knob.setBounds (0, 0, 194, 92);

    // 92 - 28 = 64 px for the slider, centred in 194.
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (65, 0, 64, 64));
    EXPECT_EQ (knob.nameLabel.getBounds(), juce::Rectangle<int> (0, 64, 194, 14));
    EXPECT_EQ (knob.valueLabel.getBounds(), juce::Rectangle<int> (0, 78, 194, 14));
}

TEST (EmberKnob, TallKnobCentresItsSquareVertically)
{
    const auto layout = EmberKnob::computeLayout ({ 5, 10, 60, 200 });
    // The strip takes 50 of 200 px. The 60 px width limits the square, which is centred in the
    // remaining 150 px.
    EXPECT_EQ (layout.slider, juce::Rectangle<int> (5, 10 + (150 - 60) / 2, 60, 60));
}

TEST (EmberKnob, LabelFontsFollowTheirHeightWithinLimits)
{
    EmberKnob knob ("AMOUNT", {}, 128, Palette::accent, {});

    knob.setBounds (0, 0, 180, 150);       // 37 px strip: 18 + 19
    // 0.9 of 18 would be 16.2 and 0.95 of 19 about 18, so both upper limits apply.
    EXPECT_FLOAT_EQ (knob.nameLabel.getFont().getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (knob.valueLabel.getFont().getHeight(), 15.0f);

    knob.setBounds (0, 0, 129, 100);       // 14 + 14
    // Between the limits the fonts scale: 0.9 of 14 is 12.6 and 0.95 of 14 is 13.3.
    EXPECT_FLOAT_EQ (knob.nameLabel.getFont().getHeight(), 12.6f);
    EXPECT_FLOAT_EQ (knob.valueLabel.getFont().getHeight(), 13.3f);

    knob.setBounds (0, 0, 60, 20);         // 10 + 10
    // 0.9 of 10 and 0.95 of 10 fall below the lower limits of 10 and 11.
    EXPECT_FLOAT_EQ (knob.nameLabel.getFont().getHeight(), 10.0f);
    EXPECT_FLOAT_EQ (knob.valueLabel.getFont().getHeight(), 11.0f);
}

TEST (EmberKnob, ConfiguresItsSliderAndLabels)
{
    EmberKnob knob ("GROOVE", {}, 128, Palette::accent, {});

    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    const auto rotary = knob.slider.getRotaryParameters();
    // The angles are 1.25 pi and 2.75 pi, measured clockwise from 12 o'clock: a 270 degree sweep
    // with its gap at the bottom.
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, 3.9269907f);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, 8.6393795f);
    EXPECT_TRUE (rotary.stopAtEnd);
    // Compares addresses: the slider must draw with the very object the knob hands out, or
    // settings made on that object would not reach it.
    EXPECT_EQ (&knob.slider.getLookAndFeel(), &knob.getLookAndFeelForSlider());

    EXPECT_EQ (knob.nameLabel.getText(), "GROOVE");
    EXPECT_EQ (knob.nameLabel.findColour (juce::Label::textColourId), Palette::textSecondary);
    EXPECT_EQ (knob.valueLabel.findColour (juce::Label::textColourId), Palette::textPrimary);
    EXPECT_TRUE (knob.valueLabel.getText().isEmpty());
    // Child index 0 is the backmost, so the labels are painted over the slider.
    EXPECT_EQ (knob.getIndexOfChildComponent (&knob.slider), 0);
    EXPECT_EQ (knob.getIndexOfChildComponent (&knob.valueLabel), 2);

    knob.setValueText ("12 %");
    EXPECT_EQ (knob.valueLabel.getText(), "12 %");

    EXPECT_FALSE (knob.isBipolar());
    knob.setBipolar (true);
    // The setting must arrive in the look and feel, since that is what draws the slider.
    EXPECT_TRUE (knob.getLookAndFeelForSlider().bipolar);
}
} // namespace
