// The duck-lane display keeps its envelopes and lane from paint to paint and draws only what new
// history adds. What it shows must not depend on that: the display drawn tick by tick equals,
// pixel for pixel, a new display drawn at once from the same state, through size and scale
// changes, a history reset and bypass.

#include "VisualiserTestStates.h"

#include "gui/DuneVisualiser.h"
#include "gui/Palette.h"
#include "support/ComponentImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace embervault::gui;

namespace
{
juce::Image render (DuneVisualiser& visualiser, float scale)
{
    return testsupport::render (visualiser, juce::Colours::transparentBlack, scale);
}

struct Scroll
{
    const char* what;
    int width, height;
    float scale;
    // Called before each tick's state is handed over: may resize or change the scale.
    std::function<void (int tick, DuneVisualiser&, float& scale, std::int64_t& resetAt, std::int64_t count)> event;
};

class DrawnTickByTick : public ::testing::TestWithParam<Scroll> {};

TEST_P (DrawnTickByTick, EqualsTheSameStateDrawnAtOnce)
{
    const auto& scroll = GetParam();
        DuneVisualiser kept (Palette::accent, Palette::input, Palette::output);
    kept.setSize (scroll.width, scroll.height);

    auto scale = scroll.scale;
    std::int64_t count = 20000;
    std::int64_t resetAt = INT64_MIN;
    int tilesBefore = 0, mostTilesInATick = 0;

    // 90 ticks of about three seconds: 8 or 9 new columns a tick, as 188-sample columns at
    // 48 kHz arrive at 30 ticks a second.
    for (int tick = 0; tick < 90; ++tick)
    {
        count += tick % 2 == 0 ? 8 : 9;

        if (scroll.event)
            scroll.event (tick, kept, scale, resetAt, count);

        kept.setState (visualiser_test_states::scrollingDuckState (count, resetAt));
        render (kept, scale);

        if (tick > 60)
            mostTilesInATick = juce::jmax (mostTilesInATick, kept.getLiveTilesDrawn() - tilesBefore);

        tilesBefore = kept.getLiveTilesDrawn();
    }

    DuneVisualiser atOnce (Palette::accent, Palette::input, Palette::output);
    atOnce.setSize (kept.getWidth(), kept.getHeight());
    atOnce.setState (kept.getState());

    EXPECT_EQ (testsupport::firstDifferentPixel (render (kept, scale), render (atOnce, scale)), "") << scroll.what;

    // Drawing at once fills every tile; a steady tick redraws only the few the new columns and
    // the history's oldest end touch.
    EXPECT_LT (mostTilesInATick * 3, atOnce.getLiveTilesDrawn()) << scroll.what;
}

INSTANTIATE_TEST_SUITE_P (Table, DrawnTickByTick, ::testing::Values (
    Scroll { "the editor's size", 736, 252, 1.0f, nullptr },
    Scroll { "a fitted scale, not a whole number", 736, 252, 1.51f, nullptr },
    Scroll { "the display resized half-way", 736, 252, 1.0f,
             [] (int tick, DuneVisualiser& v, float&, std::int64_t&, std::int64_t) { if (tick == 40) v.setSize (600, 240); } },
    Scroll { "the UI size changed half-way", 736, 252, 1.0f,
             [] (int tick, DuneVisualiser&, float& scale, std::int64_t&, std::int64_t) { if (tick == 40) scale = 2.0f; } },
    Scroll { "the history reset by a transport jump", 736, 252, 1.0f,
             [] (int tick, DuneVisualiser&, float&, std::int64_t& resetAt, std::int64_t count) { if (tick == 50) resetAt = count - 3; } },
    Scroll { "75 %", 736, 252, 0.75f, nullptr }),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

TEST (DrawnTickByTick, BypassAndSilenceRedrawTheKeptLayersInTheirOpacity)
{
        DuneVisualiser kept (Palette::accent, Palette::input, Palette::output);
    kept.setSize (736, 252);

    std::int64_t count = 5000;
    for (int tick = 0; tick < 20; ++tick)
    {
        count += 9;
        auto state = visualiser_test_states::scrollingDuckState (count);
        state.bypassed = tick >= 8 && tick < 14;
        state.noSignal = tick >= 14;
        kept.setState (state);
        render (kept, 1.0f);

        DuneVisualiser atOnce (Palette::accent, Palette::input, Palette::output);
        atOnce.setSize (736, 252);
        atOnce.setState (state);
        ASSERT_EQ (testsupport::firstDifferentPixel (render (kept, 1.0f), render (atOnce, 1.0f)), "") << "tick " << tick;
    }
}

} // namespace
