// Bad input reaching the editor: odd stored settings, a processor that never ran, extreme values.

#include "EditorTestSupport.h"

#include "editor/RefreshLogic.h"

#include <cmath>

namespace
{
struct EditorBadInputTest : EditorFixture
{
};
} // namespace

TEST_F (EditorBadInputTest, StoredScalesOutsideTheRangeOpenAtSensibleSizes)
{
    // NaN falls back to 1, while numbers are clamped to the nearer limit. The upper limit is the
    // scale at which the 716-high canvas becomes 1200 high, about 1.676, so 7.0 ends there.
    const struct { float stored, expected; } cases[] = {
        { std::numeric_limits<float>::quiet_NaN(), 1.0f }, { 0.0f, 0.75f }, { 7.0f, 1200.0f / 716.0f }, { -3.0f, 0.75f },
    };

    for (const auto& c : cases)
    {
        // Has to come before openEditor, because the test is about the scale an editor finds
        // stored when it opens.
        processor.setUiScale (c.stored);
        openEditor();
        EXPECT_NEAR (editor->getUiScale(), c.expected, 1.0e-5f) << c.stored;
        EXPECT_TRUE (std::isfinite (processor.getUiScale()));
        EXPECT_EQ (editor->getWidth(), juce::roundToInt (900.0f * editor->getUiScale()));
        // Drops this editor so that the next case opens a new one with its own stored scale.
        editor.reset();
    }
}

TEST_F (EditorBadInputTest, UnpreparedProcessorShowsAnIdleEditor)
{
    // prepare() is left out on purpose: the ticks below run against a processor that has no sample
    // rate yet.
    auto& e = openEditor();
    for (int i = 0; i < 5; ++i)
        e.timerCallback();

    EXPECT_TRUE (widget<embervault::gui::DuneVisualiser> (e, "visualiser").getState().idle);
    EXPECT_EQ (widget<embervault::gui::EmberStatusChip> (e, "statusChip").getText(), "SYNC READY");
    EXPECT_EQ (widget<embervault::gui::InfoReadout> (e, "outputReadout").getValueText(), dune::refresh::absentValueText());
    EXPECT_TRUE (juce::StringArray::fromLines (e.makeSupportInfo()).contains ("Sample rate: n/a"));

    // Painting it is fine too.
    const auto image = testsupport::render (e, juce::Colours::black);
    EXPECT_EQ (image.getWidth(), e.getWidth());
}

TEST_F (EditorBadInputTest, ResponseTimesAtAndBeyondTheirLimitsStayFinite)
{
    prepare();
    auto& e = openEditor();

    // Both limits come first, then values below, far above and not comparable with the range.
    for (float ms : { 100.0f, 3000.0f, 0.0f, -5.0f, 1.0e9f, std::numeric_limits<float>::quiet_NaN() })
    {
        processor.setGrResponseMs (ms);
        processor.setOutResponseMs (ms);
        // A loud run and then a quiet one give the held values a change to follow in both
        // directions, so a bad smoothing factor would show in them.
        feedSine (4, 0.9f);
        e.timerCallback();
        feedSine (4, 0.01f);
        e.timerCallback();
        EXPECT_TRUE (std::isfinite (e.getTickMemory().grHeldDb)) << ms;
        EXPECT_TRUE (std::isfinite (e.getTickMemory().outHeldDb)) << ms;
        // Comparisons with NaN are false, so these two checks also demand that a stored NaN reads
        // back as a real number within the limits.
        EXPECT_GE (processor.getGrResponseMs(), 100.0f);
        EXPECT_LE (processor.getGrResponseMs(), 3000.0f);
    }

    // The plain rules themselves with hostile numbers.
    EXPECT_TRUE (std::isfinite (dune::refresh::responseCoefficient (std::numeric_limits<float>::quiet_NaN())));
    // NaN is shown as the bottom of the scale, -60, and infinity is held at its top, 6.
    EXPECT_EQ (dune::refresh::outputTargetDb (std::numeric_limits<float>::quiet_NaN(), true), -60.0f);
    EXPECT_EQ (dune::refresh::outputTargetDb (std::numeric_limits<float>::infinity(), true), 6.0f);
    EXPECT_EQ (dune::refresh::computeFloorDb (std::numeric_limits<float>::quiet_NaN(), 1.0f), 0.0f);
    EXPECT_EQ (dune::refresh::computeFloorDb (5.0f, 5.0f), -48.0f);
}

TEST_F (EditorBadInputTest, VisualiserDragsAreClampedToTheirParameters)
{
    auto& e = openEditor();

    // The first argument picks the parameter (0 amount, 1 length, 2 offset) and the second is a
    // plain value, not a normalised one.
    e.setVisualiserValue (0, 7.0f);
    EXPECT_EQ (rawParam ("amount"), 1.0f);
    e.setVisualiserValue (0, -1.0f);
    EXPECT_EQ (rawParam ("amount"), 0.0f);
    // Length moves in whole steps: 2.6 lands on 3, and 99 is first held to the last step, 4.
    e.setVisualiserValue (1, 2.6f);
    EXPECT_EQ (rawParam ("length"), 3.0f);
    e.setVisualiserValue (1, 99.0f);
    EXPECT_EQ (rawParam ("length"), 4.0f);
    e.setVisualiserValue (2, -1000.0f);
    EXPECT_EQ (rawParam ("offset"), processor.parameterTree.getParameter ("offset")->getNormalisableRange().start);
    // Offset snaps to tenths, so 12.34 becomes 12.3; the tolerance is there because 12.3 has no
    // exact float.
    e.setVisualiserValue (2, 12.34f);
    EXPECT_NEAR (rawParam ("offset"), 12.3f, 1.0e-4f);

    const float amount = rawParam ("amount");
    e.setVisualiserValue (0, std::numeric_limits<float>::quiet_NaN());
    e.setVisualiserValue (3, 0.5f);
    e.setVisualiserValue (-1, 0.5f);
    EXPECT_EQ (rawParam ("amount"), amount);

    // The display's gestures reach the host as begin/end pairs on the right parameter.
    struct GestureWatch : juce::AudioProcessorParameter::Listener
    {
        int begins = 0, ends = 0;
        void parameterValueChanged (int, float) override {}
        // The conditional yields the counter itself, not a copy, so the increment lands on begins
        // or ends.
        void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
    } watch;

    auto* amountParameter = processor.parameterTree.getParameter ("amount");
    amountParameter->addListener (&watch);
    widget<embervault::gui::DuneVisualiser> (e, "visualiser").onGestureStart (0);
    widget<embervault::gui::DuneVisualiser> (e, "visualiser").onValueChange (0, 0.25f);
    widget<embervault::gui::DuneVisualiser> (e, "visualiser").onGestureEnd (0);
    widget<embervault::gui::DuneVisualiser> (e, "visualiser").onGestureStart (9);     // unknown targets are ignored
    // The parameter keeps a plain pointer to the listener, so the local watch must be taken off
    // before it goes out of scope.
    amountParameter->removeListener (&watch);

    EXPECT_EQ (watch.begins, 1);
    EXPECT_EQ (watch.ends, 1);
    EXPECT_EQ (rawParam ("amount"), 0.25f);
}
