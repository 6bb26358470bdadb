// Painting of the duck-lane display: the background cache, reuse of the per-paint storage and
// what the layers put on screen.

#include "VisualiserTestStates.h"

#include "gui/DuneVisualiser.h"
#include "gui/Palette.h"

#include <gtest/gtest.h>

using namespace embervault::gui;

namespace
{
class VisualiserPaint : public ::testing::Test
{
protected:
    VisualiserPaint() { visualiser.setSize (736, 252); }

    juce::Image render (float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) visualiser.getWidth() * scale),
                           juce::roundToInt ((float) visualiser.getHeight() * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        visualiser.paint (g);
        return image;
    }

    DuneVisualiser visualiser { Palette::accent, Palette::input, Palette::output };
};

/** How orange a pixel is: red above blue. */
int orangeness (juce::Colour c)
{
    return (int) c.getRed() - (int) c.getBlue();
}
} // namespace

TEST_F (VisualiserPaint, BackgroundIsRenderedOncePerSizeOrScale)
{
    EXPECT_EQ (visualiser.getBackgroundRenderCount(), 0);

    render (1.0f);
    render (1.0f);
    visualiser.setState (visualiser_test_states::liveDuckState());
    render (1.0f);
    EXPECT_EQ (visualiser.getBackgroundRenderCount(), 1) << "state changes and repaints reuse the cache";

    render (2.0f);
    render (2.0f);
    EXPECT_EQ (visualiser.getBackgroundRenderCount(), 2) << "a new display scale rebuilds once";

    visualiser.setSize (600, 252);
    render (2.0f);
    render (2.0f);
    EXPECT_EQ (visualiser.getBackgroundRenderCount(), 3) << "a new size rebuilds once";

    render (1.0f);
    render (0.5f); // below 1 the cache stays at physical scale 1
    EXPECT_EQ (visualiser.getBackgroundRenderCount(), 4);
}

TEST_F (VisualiserPaint, SeriesBuffersKeepTheirStorageBetweenPaints)
{
    visualiser.setState (visualiser_test_states::liveDuckState());
    render (1.0f);
    const auto storage = visualiser.getSeriesBufferAddresses();

    visualiser.setState (visualiser_test_states::liveDuckState (-12.0f));
    render (2.0f);
    visualiser.setSize (1200, 300); // more than 1024 buckets' worth of pixels
    render (1.0f);
    visualiser.setSize (100, 300);
    render (1.0f);

    EXPECT_EQ (visualiser.getSeriesBufferAddresses(), storage);
}

TEST_F (VisualiserPaint, DuckedAreaIsOrangeAndHalvedWhenBypassed)
{
    // A constant -48 dB duck fills the whole lane with the ducked-area gradient.
    auto state = visualiser_test_states::liveDuckState();
    state.historyGainDb.fill (-48.0f);
    state.floorDb = -48.0f;
    const juce::Point<int> inLane { 300, 200 };

    auto noDuck = state;
    noDuck.historyGainDb.fill (0.0f);
    visualiser.setState (noDuck);
    const auto plain = orangeness (render (1.0f).getPixelAt (inLane.x, inLane.y));

    visualiser.setState (state);
    const auto ducked = orangeness (render (1.0f).getPixelAt (inLane.x, inLane.y));

    state.bypassed = true;
    visualiser.setState (state);
    const auto bypassed = orangeness (render (1.0f).getPixelAt (inLane.x, inLane.y));

    EXPECT_GT (ducked, plain + 20);
    EXPECT_GT (bypassed, plain + 5);
    EXPECT_LT (bypassed, ducked - 10);
}

TEST_F (VisualiserPaint, IdlePromptReplacesTheLiveLayers)
{
    // The envelopes fill the upper band's centre line; the prompt leaves it dark, and draws
    // its orange title across the middle of the area instead.
    auto live = visualiser_test_states::liveDuckState();
    visualiser.setState (live);
    const auto liveImage = render (1.0f);

    auto idle = live;
    idle.idle = true;
    visualiser.setState (idle);
    const auto idleImage = render (1.0f);

    const auto envelopeCentre = juce::Point<int> (200, 66); // upper band centre line
    EXPECT_GT (liveImage.getPixelAt (envelopeCentre.x, envelopeCentre.y).getBrightness(),
               idleImage.getPixelAt (envelopeCentre.x, envelopeCentre.y).getBrightness() + 0.1f);

    int orangeTitlePixels = 0;
    for (int x = 250; x < 490; ++x)
        for (int y = 95; y < 115; ++y)
            if (orangeness (idleImage.getPixelAt (x, y)) > 100)
                ++orangeTitlePixels;

    EXPECT_GT (orangeTitlePixels, 50) << "\"HOST SYNC READY\" in the accent";
}
