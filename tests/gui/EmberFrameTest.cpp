/*
 * Checks how a plugin window frame divides its area and what it paints there. Most tests call the
 * static layout function with explicit bounds and an extra panel height, and compare whole
 * rectangles. The later ones set the same inputs on a real frame, then read its layout or render
 * it and sample pixels. Header and footer are cut first; the body between them is filled from the
 * bottom up, so the main panel gets what is left.
 */
#include "support/ComponentImages.h"

#include <gtest/gtest.h>

#include "gui/EmberFrame.h"
#include "gui/Palette.h"

using embervault::gui::EmberFrame;
using embervault::gui::FrameLayout;
namespace Palette = embervault::gui::Palette;

namespace
{
using R = juce::Rectangle<int>;

TEST (EmberFrame, LayoutOfTheDefaultCanvas)
{
    const auto l = EmberFrame::computeLayout ({ 0, 0, 900, 716 }, 0);

    // The vertical sum is 48 header, 8 gap, 440 main, 8 gap, 120 controls, 8 gap, 50 buttons, 8
    // gap and 26 footer, which makes 716. The panels also keep 10 px from each side.
    EXPECT_EQ (l.header, R (0, 0, 900, 48));
    EXPECT_EQ (l.footer, R (0, 690, 900, 26));
    EXPECT_EQ (l.buttonStrip, R (10, 632, 880, 50));
    EXPECT_EQ (l.controlPanel, R (10, 504, 880, 120));
    EXPECT_EQ (l.mainPanel, R (10, 56, 880, 440));
    EXPECT_TRUE (l.extraPanel.isEmpty());
}

TEST (EmberFrame, LayoutWithTheExtraPanelOpen)
{
    // The height grows by 136, the 128 px panel plus its 8 px gap, so the regions above it stay
    // exactly where the closed layout has them.
    const auto l = EmberFrame::computeLayout ({ 0, 0, 900, 852 }, 128);

    EXPECT_EQ (l.footer, R (0, 826, 900, 26));
    EXPECT_EQ (l.extraPanel, R (10, 690, 880, 128));
    EXPECT_EQ (l.buttonStrip, R (10, 632, 880, 50));
    EXPECT_EQ (l.controlPanel, R (10, 504, 880, 120));
    EXPECT_EQ (l.mainPanel, R (10, 56, 880, 440));
}

TEST (EmberFrame, ExtraPanelPushesTheLowerRegionsUpAtTheSameHeight)
{
    const auto closed = EmberFrame::computeLayout ({ 0, 0, 900, 716 }, 0);
    const auto open = EmberFrame::computeLayout ({ 0, 0, 900, 716 }, 128);

    EXPECT_EQ (open.buttonStrip, closed.buttonStrip.translated (0, -136));
    EXPECT_EQ (open.controlPanel, closed.controlPanel.translated (0, -136));
    // The main panel absorbs the whole loss: its top stays at 56 and its height drops from 440 to
    // 304.
    EXPECT_EQ (open.mainPanel, closed.mainPanel.withTrimmedBottom (136));
    EXPECT_EQ (open.extraPanel.getBottom(), closed.buttonStrip.getBottom());
}

TEST (EmberFrame, LayoutFollowsTheBoundsOrigin)
{
    const auto l = EmberFrame::computeLayout ({ 30, 40, 900, 716 }, 0);
    EXPECT_EQ (l.header, R (30, 40, 900, 48));
    // The offsets add to the origin: 30 + 10 across and 40 + 48 + 8 down.
    EXPECT_EQ (l.mainPanel, R (40, 96, 880, 440));
    EXPECT_EQ (l.footer, R (30, 730, 900, 26));
}

TEST (EmberFrame, FrameTooSmallForTheBodyGivesEmptyRegions)
{
    // Header, footer and the two outer gaps need 48 + 26 + 16 = 90 px, so 90 leaves a body of
    // exactly zero and 89 would make it negative.
    for (int h : { 0, 20, 60, 89, 90 })
    {
        const auto l = EmberFrame::computeLayout ({ 0, 0, 300, h }, 128);
        SCOPED_TRACE ("height " + std::to_string (h));

        EXPECT_EQ (l.header.getHeight(), juce::jmin (h, 48));
        // The header is served before the footer: at height 60 it takes 48 and leaves the footer
        // 12.
        EXPECT_EQ (l.footer.getHeight(), juce::jmin (juce::jmax (h - 48, 0), 26));
        EXPECT_EQ (l.mainPanel.getHeight(), 0);
        EXPECT_EQ (l.controlPanel.getHeight(), 0);
        EXPECT_EQ (l.buttonStrip.getHeight(), 0);
        EXPECT_EQ (l.extraPanel.getHeight(), 0);
    }

    // Narrow frames keep a body width of at least zero.
    EXPECT_EQ (EmberFrame::computeLayout ({ 0, 0, 12, 716 }, 0).mainPanel.getWidth(), 0);
}

TEST (EmberFrame, ShortBodyIsSharedFromTheBottomUp)
{
    // 48 + 26 + 16 leaves 100 px of body: the extra panel takes it all.
    auto l = EmberFrame::computeLayout ({ 0, 0, 300, 190 }, 128);
    // The 128 px request is cut to the 100 px available, and the regions above it collapse to
    // zero.
    EXPECT_EQ (l.extraPanel, R (10, 56, 280, 100));
    EXPECT_EQ (l.buttonStrip.getHeight(), 0);
    EXPECT_EQ (l.mainPanel.getHeight(), 0);

    // 160 px: a 128 px extra panel, an 8 px gap and 24 px of button strip.
    l = EmberFrame::computeLayout ({ 0, 0, 300, 250 }, 128);
    EXPECT_EQ (l.extraPanel, R (10, 88, 280, 128));
    // The strip gets 24 of its usual 50 px because the space ends at y 56, below the header gap.
    EXPECT_EQ (l.buttonStrip, R (10, 56, 280, 24));
    EXPECT_EQ (l.controlPanel.getHeight(), 0);
}

TEST (EmberFrame, SettingsFeedTheLayout)
{
    EmberFrame frame;
    frame.setBounds (0, 0, 900, 852);
    EXPECT_EQ (frame.getAccent(), Palette::accent);
    // The overload without arguments works from the frame's own bounds and its stored panel
    // height, which starts at zero.
    EXPECT_TRUE (frame.computeLayout().extraPanel.isEmpty());

    frame.setExtraPanelHeight (128);
    EXPECT_EQ (frame.computeLayout().extraPanel, R (10, 690, 880, 128));

    // A negative height is stored as zero, so the layout never sees it.
    frame.setExtraPanelHeight (-5);
    EXPECT_EQ (frame.getExtraPanelHeight(), 0);
    EXPECT_TRUE (frame.computeLayout().extraPanel.isEmpty());
}

// The extra panel is painted only while it is open: y 764 lies between the control panel and the
// button strip of the closed layout, and inside the extra panel of the open one.
TEST (EmberFrame, ExtraPanelIsPaintedOnlyWhenOpen)
{
    EmberFrame frame;
    frame.setBounds (0, 0, 900, 852);
    const auto closed = testsupport::render (frame, juce::Colours::black).getPixelAt (450, 764);

    frame.setExtraPanelHeight (128);
    const auto open = testsupport::render (frame, juce::Colours::black).getPixelAt (450, 764);
    EXPECT_NE (open, closed);
    EXPECT_TRUE (testsupport::closeColours (open, Palette::panel, 10)) << testsupport::describe (open);
}

TEST (EmberFrame, HeaderCarriesTheAccentLine)
{
    EmberFrame frame;
    frame.setBounds (0, 0, 900, 716);
    const auto image = testsupport::render (frame, juce::Colours::black);

    // Rows 46 and 47 hold the line; the header is otherwise near black at its bottom.
    const auto line = image.getPixelAt (450, 46);
    EXPECT_GT (line.getRed(), 100) << testsupport::describe (line);
    // Red has to lead blue clearly, which a neutral grey line of the same brightness would fail.
    EXPECT_GT (line.getRed(), line.getBlue() + 60);
    EXPECT_LT (image.getPixelAt (5, 46).getRed(), 40) << "the line keeps 10 px from the sides";
}
} // namespace
