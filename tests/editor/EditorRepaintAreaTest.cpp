// What a refresh tick repaints while the host plays: the display's plotting area and the meters
// and readouts that moved, never the whole window. And the display's kept drawing, carried
// through a new UI size and the ADVANCED panel, equals the same state drawn at once.

#include "EditorTestSupport.h"

#include "gui/DuneVisualiser.h"

namespace
{
using embervault::gui::DuneVisualiser;

struct EditorRepaintAreas : EditorFixture, ::testing::WithParamInterface<float>
{
    void SetUp() override
    {
        processor.setUiScale (GetParam());
        prepare();
        openEditor();
        editor->setVisible (true);   // repaint requests of a hidden component go nowhere
    }

    /** One tick's worth of audio (three 512-frame blocks, 8 new history columns), then the tick. */
    void playTicks (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            feedSine (3, 0.5f);
            editor->timerCallback();
        }
    }

    juce::Rectangle<int> inEditor (const char* role) const
    {
        auto* c = editor->findWidget (role);
        return editor->getLocalArea (c, c->getLocalBounds());
    }
};

TEST_P (EditorRepaintAreas, ATickOfNewHistoryRepaintsTheLaneAndTheMetersAndReadoutsThatMoved)
{
    playTicks (60);
    auto& visualiser = widget<DuneVisualiser> (*editor, "visualiser");
    const auto historyBefore = visualiser.getState().historyWriteCount;

    auto& recorder = testsupport::recordRepaints (*editor);
    playTicks (1);
    const auto areas = recorder.areas;
    editor->setCachedComponentImage (nullptr);

    ASSERT_GT (visualiser.getState().historyWriteCount, historyBefore) << "the tick brought new columns";

    const auto lane = editor->getLocalArea (&visualiser, visualiser.getLiveBounds());
    const juce::Rectangle<int> allowed[] = { lane, inEditor ("inputMeter"), inEditor ("outputMeter"),
                                             inEditor ("gainReductionReadout"), inEditor ("outputReadout") };

    // One area each at most: the lane, two meters and two readouts.
    EXPECT_GE (areas.size(), 1u);
    EXPECT_LE (areas.size(), 5u);
    auto laneRepainted = false;
    auto repaintedPixels = 0;

    for (const auto& area : areas)
    {
        const auto inside = std::any_of (std::begin (allowed), std::end (allowed),
                                         [&] (auto r) { return r.expanded (1).contains (area); });
        EXPECT_TRUE (inside) << area.toString() << " is none of the lane, the meters and the readouts";
        laneRepainted = laneRepainted || area.expanded (1).contains (lane);
        repaintedPixels += area.getWidth() * area.getHeight();
    }

    EXPECT_TRUE (laneRepainted);

    // The lane's bounds stop short of the rail; everything repainted is well under half the window.
    const auto railTop = editor->getLocalPoint (&visualiser, juce::Point<float> (0.0f, visualiser.getLayout().rail.getCentreY())).y;
    EXPECT_LT ((float) lane.getBottom(), railTop);
    EXPECT_LT (repaintedPixels * 2, editor->getWidth() * editor->getHeight());
}

TEST_P (EditorRepaintAreas, KeptLaneThroughUiSizeAndAdvancedEqualsTheStateDrawnAtOnce)
{
    auto& visualiser = widget<DuneVisualiser> (*editor, "visualiser");
    const auto snapshot = [this] (DuneVisualiser& v) { return v.createComponentSnapshot (v.getLocalBounds(), true, editor->getUiScale()); };

    // The display draws at every tick, as the window would.
    const auto playAndDraw = [&] (int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            playTicks (1);
            snapshot (visualiser);
        }
    };

    playAndDraw (40);
    editor->applyUiScale (GetParam() == 1.0f ? 1.5f : 1.0f);
    playAndDraw (20);
    editor->setAdvancedOpen (true);
    playAndDraw (20);

    DuneVisualiser atOnce (embervault::gui::Palette::accent, embervault::gui::Palette::input, embervault::gui::Palette::output);
    atOnce.setSize (visualiser.getWidth(), visualiser.getHeight());
    atOnce.setState (visualiser.getState());

    EXPECT_EQ (testsupport::firstDifferentPixel (snapshot (visualiser), snapshot (atOnce)), "");
}

INSTANTIATE_TEST_SUITE_P (UiSizes, EditorRepaintAreas, ::testing::Values (1.0f, 2.0f),
                          [] (const auto& info) { return "percent" + std::to_string (juce::roundToInt (info.param * 100.0f)); });
} // namespace
