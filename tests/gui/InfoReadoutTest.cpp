/*
 * Checks a readout widget that shows a value text above a bar filled to a fraction from 0 to 1.
 * The fixture builds a fresh, sized widget for each of its tests. Those tests push state in
 * through setValue and setTicks, then read it back through getters, a repaint counter or a
 * rendered pixel. Layout and fill length are static functions, so their tests need no widget and
 * compare plain numbers.
 */
#include "support/ComponentImages.h"

#include <gtest/gtest.h>

#include "gui/InfoReadout.h"
#include "gui/Palette.h"

using embervault::gui::InfoReadout;
namespace Palette = embervault::gui::Palette;

namespace
{
class Readout : public ::testing::Test
{
protected:
    Readout()
    {
        // The painting test samples a fixed pixel that only falls on the bar at this size.
        readout.setBounds (0, 0, 320, 130);
    }

    InfoReadout readout { "GAIN REDUCTION", Palette::accent };
};

TEST_F (Readout, StartsEmptyWithQuarterTicks)
{
    EXPECT_EQ (readout.getTitle(), "GAIN REDUCTION");
    EXPECT_EQ (readout.getValueText(), "-");
    EXPECT_EQ (readout.getFraction(), 0.0f);
    EXPECT_EQ (readout.getTicks(), juce::Array<float> ({ 0.25f, 0.5f, 0.75f }));
    // A marker below 0 lies off the bar, so none is set until setTicks passes one.
    EXPECT_LT (readout.getMarker(), 0.0f);
}

TEST_F (Readout, RepaintsOnlyForTextChangesOrVisibleBarMoves)
{
    auto& repaints = testsupport::watchRepaints (readout);

    readout.setValue ("-", 0.003f);
    EXPECT_EQ (repaints.count, 0) << "same text, fraction within 0.004";
    // A move that is too small is not stored either, so later calls are still measured from the
    // last fraction that was accepted.
    EXPECT_EQ (readout.getFraction(), 0.0f);

    readout.setValue ("-", 0.0041f);
    EXPECT_EQ (repaints.count, 1);
    EXPECT_FLOAT_EQ (readout.getFraction(), 0.0041f);

    readout.setValue ("0.1 dB", 0.0041f);
    EXPECT_EQ (repaints.count, 2) << "any text change repaints";
    EXPECT_EQ (readout.getValueText(), "0.1 dB");

    // Creeping by less than the threshold per call still repaints once it adds up.
    readout.setValue ("0.1 dB", 0.0071f);
    // 0.0071 is only 0.003 from the stored 0.0041, so it is dropped; 0.0082 is 0.0041 away from
    // that same value and passes.
    EXPECT_EQ (repaints.count, 2);
    readout.setValue ("0.1 dB", 0.0082f);
    EXPECT_EQ (repaints.count, 3);
}

TEST_F (Readout, ClampsTheFraction)
{
    readout.setValue ("48.0 dB", 1.7f);
    EXPECT_EQ (readout.getFraction(), 1.0f);
    readout.setValue ("0.0 dB", -0.5f);
    EXPECT_EQ (readout.getFraction(), 0.0f);
    // NaN has to land on 0, because a stored NaN would fail every later threshold comparison.
    readout.setValue ("?", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (readout.getFraction(), 0.0f);
}

TEST_F (Readout, TicksReplaceAndRepaint)
{
    auto& repaints = testsupport::watchRepaints (readout);
    readout.setTicks ({ 6.0f / 11.0f, 10.0f / 11.0f }, 10.0f / 11.0f);
    EXPECT_EQ (repaints.count, 1);
    EXPECT_EQ (readout.getTicks().size(), 2);
    EXPECT_FLOAT_EQ (readout.getMarker(), 10.0f / 11.0f);
}

TEST (InfoReadout, LayoutOfTheEditorsReadout)
{
    const auto l = InfoReadout::computeLayout (320, 130);
    // 18 px margins on both sides leave 320 - 36 = 284 px.
    EXPECT_EQ (l.textRow, juce::Rectangle<int> (18, 14, 284, 16));
    // 86 px below the text row, an 18 px bar centred in them.
    EXPECT_EQ (l.bar, juce::Rectangle<float> (18.0f, 30.0f + 34.0f, 284.0f, 18.0f));

    // 30 px is less than the two side margins, so the width stops at 0; 40 - 28 leaves 12 px,
    // which the text row takes whole, with nothing left for the bar.
    const auto small = InfoReadout::computeLayout (30, 40);
    EXPECT_EQ (small.textRow, juce::Rectangle<int> (18, 14, 0, 12));
    EXPECT_EQ (small.bar.getHeight(), 0.0f);
}

TEST (InfoReadout, FillLengthHasAFloorOfOneBarHeight)
{
    const juce::Rectangle<float> bar { 18.0f, 64.0f, 284.0f, 18.0f };

    EXPECT_EQ (InfoReadout::fillLength (0.0f, bar), 0.0f);
    EXPECT_EQ (InfoReadout::fillLength (0.001f, bar), 0.0f);
    // 0.0015 of 284 px is under half a pixel and is raised to the bar's height of 18.
    EXPECT_FLOAT_EQ (InfoReadout::fillLength (0.0015f, bar), 18.0f);    // a round dot
    EXPECT_FLOAT_EQ (InfoReadout::fillLength (0.5f, bar), 142.0f);
    EXPECT_FLOAT_EQ (InfoReadout::fillLength (1.0f, bar), 284.0f);
}

// The bar's middle shows the fill colour when filled and the track colour when empty.
TEST_F (Readout, FillIsPaintedOnlyAboveTheThreshold)
{
    const auto trackPixel = [this]
    {
        // Row 73 is the bar's middle, 64 + 9. Column 100 lies inside a half fill, which ends at 18
        // + 142 = 160.
        return testsupport::render (readout, Palette::panel).getPixelAt (100, 73);
    };

    EXPECT_TRUE (testsupport::closeColours (trackPixel(), Palette::track)) << testsupport::describe (trackPixel());

    readout.setValue ("24.0 dB", 0.5f);
    const auto filled = trackPixel();
    EXPECT_GT (filled.getRed(), filled.getBlue() + 80) << testsupport::describe (filled);
}
} // namespace
