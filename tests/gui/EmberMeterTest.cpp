/*
 * Checks a level meter that is driven by ticks: each call to pushLevels is one tick and carries a
 * peak and an RMS level. From these the meter keeps a falling peak, a smoothed RMS, a held peak
 * with its tick counter, and a clip latch that a click resets. Further tests cover the text and
 * colour of the two readout lines, the mapping from level to bar, the layout, and the rule that a
 * repaint is requested only for a visible change. Since time passes only through pushLevels,
 * results depend on the number of calls and the refresh rate, not on a clock.
 */
#include "support/ComponentImages.h"

#include <gtest/gtest.h>

#include "gui/EmberMeter.h"
#include "gui/Palette.h"

using embervault::gui::EmberMeter;
namespace Palette = embervault::gui::Palette;

namespace
{
// Goes through fromUTF8 because a juce::String built from a plain char pointer expects ASCII.
const auto minusInfinity = juce::String::fromUTF8 ("-\xe2\x88\x9e");
const auto enDash = juce::String::fromUTF8 ("\xe2\x80\x93");

// Inverse of the amplitude decibel formula: -12 dB gives about 0.251.
float dbToGain (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

// A left click on the meter, delivered the way the framework delivers it.
void clickOn (EmberMeter& meter)
{
    const juce::Point<float> position { 5.0f, 5.0f };
    const auto now = juce::Time::getCurrentTime();
    // The meter is both the event component and the originator; the last two arguments say one
    // click and no drag.
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), position,
                                  juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                  juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                  juce::MouseInputSource::defaultTiltY, &meter, &meter, now, position, now, 1, false);
    meter.mouseDown (event);
}

// GoogleTest builds a new fixture for each test, so every test starts with a meter at rest.
class Meter : public ::testing::Test
{
protected:
    EmberMeter meter { Palette::input };
};

TEST_F (Meter, BallisticsAtThirtyTicksPerSecond)
{
    // Each factor comes from a time constant and the tick length of 1/30 s. The peak falls by exp
    // (-1 / 30 / 0.21) = 0.8532, the hold by exp (-1 / 30 / 0.4) = 0.9200, and the RMS moves by 1
    // - exp (-1 / 30 / 0.05) = 0.4866 of the remaining distance.
    EXPECT_NEAR (meter.getPeakDecay(), 0.8532f, 5.0e-5f);
    EXPECT_NEAR (meter.getRmsCoefficient(), 0.4866f, 5.0e-5f);
    EXPECT_NEAR (meter.getHoldDecay(), 0.9200f, 5.0e-5f);
    // The hold lasts one second, so its tick count equals the refresh rate.
    EXPECT_EQ (meter.getHoldTicks(), 30);
}

TEST_F (Meter, BallisticsFollowTheRefreshRate)
{
    meter.setRefreshRate (60.0f);
    EXPECT_NEAR (meter.getPeakDecay(), std::exp (-1.0f / 60.0f / 0.21f), 1.0e-6f);
    EXPECT_EQ (meter.getHoldTicks(), 60);

    // Rates below one tick per second count as one; a nonsense rate falls back to 30.
    meter.setRefreshRate (0.0f);
    EXPECT_EQ (meter.getHoldTicks(), 1);
    EXPECT_NEAR (meter.getHoldDecay(), std::exp (-1.0f / 0.4f), 1.0e-6f);
    meter.setRefreshRate (-20.0f);
    EXPECT_EQ (meter.getHoldTicks(), 1);
    meter.setRefreshRate (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (meter.getHoldTicks(), 30);
    // The tick count is rounded, not truncated, which would give 29.
    meter.setRefreshRate (29.6f);
    EXPECT_EQ (meter.getHoldTicks(), 30);
}

TEST_F (Meter, PeakRisesAtOnceAndFallsByTheDecay)
{
    meter.pushLevels (0.5f, 0.0f);
    EXPECT_FLOAT_EQ (meter.getPeak(), 0.5f);

    meter.pushLevels (0.1f, 0.0f);
    // The decayed value of about 0.427 is still above the new 0.1, and the larger of the two wins.
    EXPECT_FLOAT_EQ (meter.getPeak(), 0.5f * meter.getPeakDecay());

    meter.pushLevels (0.9f, 0.0f);
    EXPECT_FLOAT_EQ (meter.getPeak(), 0.9f);
}

TEST_F (Meter, RmsFollowsWithItsCoefficient)
{
    meter.pushLevels (0.0f, 0.6f);
    const auto k = meter.getRmsCoefficient();
    EXPECT_FLOAT_EQ (meter.getRms(), 0.6f * k);

    meter.pushLevels (0.0f, 0.6f);
    // Each tick covers the share k of the gap that is left: 0 to about 0.292, then to about 0.442.
    EXPECT_NEAR (meter.getRms(), 0.6f * k + (0.6f - 0.6f * k) * k, 1.0e-6f);
}

TEST_F (Meter, HeldPeakStaysOneSecondThenDecays)
{
    // This tick sets the held peak, and the thirty lower ticks that follow must leave it alone.
    meter.pushLevels (0.8f, 0.0f);

    for (int tick = 1; tick <= 30; ++tick)
    {
        meter.pushLevels (0.2f, 0.0f);
        ASSERT_FLOAT_EQ (meter.getPeakHold(), 0.8f) << "tick " << tick;
    }

    // Tick 31 is the first to decay, from 0.8 to about 0.736; the next reaches about 0.677, which
    // is why 0.7 can take over below.
    meter.pushLevels (0.2f, 0.0f);
    EXPECT_FLOAT_EQ (meter.getPeakHold(), 0.8f * meter.getHoldDecay());
    meter.pushLevels (0.2f, 0.0f);
    EXPECT_FLOAT_EQ (meter.getPeakHold(), 0.8f * meter.getHoldDecay() * meter.getHoldDecay());

    // A new level at or above the held one takes over and restarts the hold.
    meter.pushLevels (0.7f, 0.0f);
    EXPECT_FLOAT_EQ (meter.getPeakHold(), 0.7f);
    EXPECT_EQ (meter.getHoldCounter(), 0);
}

TEST_F (Meter, ClipLatchesAtExactlyZeroDecibelsUntilAClick)
{
    // This level already reads as 0.0 dB, yet it must not latch: the test is on the level itself,
    // not on its rounded text.
    meter.pushLevels (0.9999f, 0.0f);
    EXPECT_FALSE (meter.isClipLatched());

    meter.pushLevels (1.0f, 0.5f);
    EXPECT_TRUE (meter.isClipLatched());
    EXPECT_EQ (meter.getPeakLine().text, "OVER");
    EXPECT_EQ (meter.getPeakLine().colour, Palette::alert);

    // A hundred ticks are well past the thirty tick hold, so the latch cannot be tied to the held
    // peak.
    for (int tick = 0; tick < 100; ++tick)
        meter.pushLevels (0.01f, 0.0f);

    EXPECT_TRUE (meter.isClipLatched()) << "only a click clears the latch";

    clickOn (meter);
    EXPECT_FALSE (meter.isClipLatched());
    EXPECT_EQ (meter.getPeakLine().colour, Palette::textPrimary);
}

TEST_F (Meter, ClickRestartsTheHoldFromTheCurrentPeak)
{
    meter.pushLevels (1.2f, 0.3f);

    // Ten ticks bring the peak down to the 0.3 input, while the held peak is still within its hold
    // at 1.2.
    for (int tick = 0; tick < 10; ++tick)
        meter.pushLevels (0.3f, 0.3f);

    const auto peakBeforeClick = meter.getPeak();
    // Without this gap the click would have nothing to change and the checks below would prove
    // nothing.
    ASSERT_GT (meter.getPeakHold(), peakBeforeClick);

    clickOn (meter);
    EXPECT_FLOAT_EQ (meter.getPeakHold(), peakBeforeClick);
    EXPECT_EQ (meter.getHoldCounter(), 0);

    // Steady input: the held peak stays for thirty ticks of lower input, then decays.
    const auto steady = meter.getPeak() * 0.5f;

    for (int tick = 1; tick <= 30; ++tick)
        meter.pushLevels (steady, 0.3f);

    EXPECT_FLOAT_EQ (meter.getPeakHold(), peakBeforeClick);
    meter.pushLevels (steady, 0.3f);
    EXPECT_LT (meter.getPeakHold(), peakBeforeClick);
}

TEST_F (Meter, SilenceFallsToExactZeroAndShowsMinusInfinity)
{
    meter.pushLevels (0.5f, 0.4f);

    // Decay alone would leave the held peak near 1e-21 after 600 ticks, so an exact zero requires
    // tiny values to be cut off.
    for (int tick = 0; tick < 600; ++tick)
        meter.pushLevels (0.0f, 0.0f);

    EXPECT_EQ (meter.getPeak(), 0.0f);
    EXPECT_EQ (meter.getRms(), 0.0f);
    EXPECT_EQ (meter.getPeakHold(), 0.0f);
    EXPECT_EQ (meter.getPeakLine().text, minusInfinity);
    EXPECT_EQ (meter.getRmsLine().text, minusInfinity);
    EXPECT_EQ (meter.getRmsLine().colour, Palette::textSecondary);
}

TEST_F (Meter, NoSignalShowsDashesInTheDimColour)
{
    meter.pushLevels (0.5f, 0.25f);
    meter.setSignalPresent (false);

    EXPECT_EQ (meter.getPeakLine().text, enDash);
    EXPECT_EQ (meter.getPeakLine().colour, Palette::textDim);
    EXPECT_EQ (meter.getRmsLine().text, enDash);
    EXPECT_EQ (meter.getRmsLine().colour, Palette::textDim);

    // Levels are still processed while the signal is marked absent, so the latch can set.
    meter.pushLevels (1.0f, 0.25f);
    EXPECT_EQ (meter.getPeakLine().text, "OVER") << "a clip outranks the missing signal";
}

TEST_F (Meter, BadLevelsCountAsSilence)
{
    // A peak that is not a number becomes zero before the clip test, so it cannot latch.
    meter.pushLevels (std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity());
    EXPECT_EQ (meter.getPeak(), 0.0f);
    EXPECT_EQ (meter.getRms(), 0.0f);
    EXPECT_FALSE (meter.isClipLatched());

    // A negative level is not taken as a magnitude: 3.0 would have latched the clip.
    meter.pushLevels (-3.0f, -1.0f);
    EXPECT_EQ (meter.getPeak(), 0.0f);
    EXPECT_EQ (meter.getRms(), 0.0f);
}

// A linear level and the text expected for it.
struct FormatCase
{
    float linear;
    // UTF-8 bytes, converted in the test body.
    const char* expected;
};

class LevelFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P (LevelFormat, ShowsDecibelsWithOneDecimal)
{
    const auto c = GetParam();
    EXPECT_EQ (EmberMeter::formatLevel (c.linear), juce::String::fromUTF8 (c.expected)) << "level " << c.linear;
}

// Two limits act here. At -100 dB (1e-5) and below the text is minus infinity; above that,
// readings are floored at -60, so 2e-5, about -94 dB, shows -60.0.
INSTANTIATE_TEST_SUITE_P (EmberMeter, LevelFormat, ::testing::Values (
    FormatCase { 0.0f, "-\xe2\x88\x9e" },
    FormatCase { 1.0e-5f, "-\xe2\x88\x9e" },
    FormatCase { -0.5f, "-\xe2\x88\x9e" },
    FormatCase { std::numeric_limits<float>::quiet_NaN(), "-\xe2\x88\x9e" },
    FormatCase { 2.0e-5f, "-60.0" },                // floored at -60 dB
    FormatCase { 1.0f, "0.0" },
    FormatCase { 0.9999f, "0.0" },                  // never "-0.0"
    FormatCase { 0.2418f, "-12.3" },                // -12.33 dB
    FormatCase { 0.5f, "-6.0" },
    FormatCase { 1.3335f, "2.5" },                  // +2.5 dB, no plus sign
    FormatCase { 4.0f, "12.0" }));

TEST (EmberMeter, LevelMapsToTheBarLinearlyInDecibels)
{
    EXPECT_FLOAT_EQ (EmberMeter::levelToFraction (1.0f), 1.0f);
    EXPECT_FLOAT_EQ (EmberMeter::levelToFraction (2.0f), 1.0f);   // clamped at the top
    // The bar covers 60 dB, so the fraction is (dB + 60) / 60: -12 dB gives 0.8 and -30 dB gives
    // 0.5.
    EXPECT_NEAR (EmberMeter::levelToFraction (dbToGain (-12.0f)), 0.8f, 1.0e-5f);
    EXPECT_NEAR (EmberMeter::levelToFraction (dbToGain (-30.0f)), 0.5f, 1.0e-5f);
    EXPECT_FLOAT_EQ (EmberMeter::levelToFraction (dbToGain (-70.0f)), 0.0f);
    EXPECT_FLOAT_EQ (EmberMeter::levelToFraction (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (EmberMeter::toDecibels (1.0e-6f), -100.0f);
}

TEST (EmberMeter, LayoutSplitsCaptionBarAndReadout)
{
    const auto l = EmberMeter::computeLayout ({ 0, 0, 44, 248 });
    EXPECT_EQ (l.caption, juce::Rectangle<int> (0, 0, 44, 16));
    // The bar fills what the caption, two 17 px lines and two 2 px gaps leave: 248 - 16 - 34 - 4 =
    // 194.
    EXPECT_EQ (l.barBody, juce::Rectangle<int> (0, 18, 44, 194));
    EXPECT_EQ (l.inner, juce::Rectangle<int> (2, 20, 40, 190));
    EXPECT_EQ (l.firstLine, juce::Rectangle<int> (0, 214, 44, 17));
    EXPECT_EQ (l.secondLine, juce::Rectangle<int> (0, 231, 44, 17));

    const auto tiny = EmberMeter::computeLayout ({ 0, 0, 3, 30 });
    EXPECT_EQ (tiny.barBody.getHeight(), 0);
    EXPECT_EQ (tiny.inner.getWidth(), 0);
    // With the 16 px caption taken, 14 px are left; the first line gets them and the second gets
    // nothing.
    EXPECT_EQ (tiny.firstLine.getHeight(), 14);
    EXPECT_EQ (tiny.secondLine.getHeight(), 0);
}

TEST_F (Meter, RepaintsOnlyWhenALevelMovesVisibly)
{
    // Sized before the watch begins, so the resize is not counted.
    meter.setBounds (0, 0, 44, 248);
    auto& repaints = testsupport::watchRepaints (meter);

    meter.pushLevels (0.0f, 0.0f);
    EXPECT_EQ (repaints.count, 1) << "the first values differ from the -1 recorded at start";

    meter.pushLevels (0.0f, 0.0f);
    EXPECT_EQ (repaints.count, 1);

    meter.pushLevels (0.00025f, 0.0f);       // peak and hold move by 2.5e-4
    EXPECT_EQ (repaints.count, 1);

    meter.pushLevels (0.0006f, 0.0f);        // 6e-4 away from the 0 painted last
    EXPECT_EQ (repaints.count, 2);

    // Small steps add up: each is below the threshold, together they are not.
    for (int i = 1; i <= 3; ++i)
        meter.pushLevels (0.0006f + 0.00012f * static_cast<float> (i), 0.0f);

    // Levels are compared with those painted last, not with the previous tick. The third step is
    // 3.6e-4 above the painted 6e-4, although each step is only 1.2e-4.
    EXPECT_EQ (repaints.count, 3);

    // A steady level with settled ballistics asks for nothing.
    for (int i = 0; i < 200; ++i)
        meter.pushLevels (0.5f, 0.25f);

    // The count is recorded, not predicted, since the RMS asks for several repaints while it
    // climbs.
    const auto settled = repaints.count;

    for (int i = 0; i < 30; ++i)
        meter.pushLevels (0.5f, 0.25f);

    EXPECT_EQ (repaints.count, settled);
}

TEST_F (Meter, RepaintsOnSignalFlagChangeAndClick)
{
    meter.setBounds (0, 0, 44, 248);
    auto& repaints = testsupport::watchRepaints (meter);

    // The signal counts as present from the start, so this changes nothing.
    meter.setSignalPresent (true);
    EXPECT_EQ (repaints.count, 0);
    meter.setSignalPresent (false);
    EXPECT_EQ (repaints.count, 1);
    meter.setSignalPresent (false);
    EXPECT_EQ (repaints.count, 1);

    // A click repaints even though no clip was latched.
    clickOn (meter);
    EXPECT_EQ (repaints.count, 2);

    meter.setLabel ("IN");
    EXPECT_EQ (repaints.count, 3);
}

// The clip strip and the hold line are red while the latch is set.
TEST_F (Meter, LatchedClipPaintsTheRedStrip)
{
    meter.setBounds (0, 0, 44, 248);
    meter.pushLevels (1.0f, 0.5f);

    const auto image = testsupport::render (meter, Palette::panel);
    const auto strip = image.getPixelAt (20, 21);       // inner area starts at y 20, strip 2.5 px high
    EXPECT_TRUE (testsupport::closeColours (strip, Palette::alert)) << testsupport::describe (strip);

    // No level is pushed between the two renders, so the click alone accounts for the difference.
    clickOn (meter);
    const auto cleared = testsupport::render (meter, Palette::panel).getPixelAt (20, 21);
    EXPECT_FALSE (testsupport::closeColours (cleared, Palette::alert, 30)) << testsupport::describe (cleared);
}
} // namespace
