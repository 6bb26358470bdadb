// The editor's refresh tick, driven by a real processor fed audio through processBlock.

#include "EditorTestSupport.h"

#include "editor/RefreshLogic.h"

#include <cmath>

namespace
{
// Ticks are calls made by the tests themselves, so each test decides which audio falls between two
// ticks and can count them exactly.
struct EditorRefreshTest : EditorFixture
{
    void SetUp() override
    {
        // The processor has its rate, block size and play head before the editor exists, so the
        // first tick already meets a prepared processor.
        prepare();
        openEditor();
    }

    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
            editor->timerCallback();
    }

    // The buffer is built anew for each block because processBlock works in place and leaves its
    // output there.
    void feedConstant (float value, int blocks = 1, int block = blockSize)
    {
        for (int i = 0; i < blocks; ++i)
        {
            auto buffer = constantBlock (block, value);
            feed (buffer);
        }
    }

    // This refers to the display's own state, so a later tick shows through it. Copy a value first
    // if it is to be compared across ticks.
    const embervault::gui::VisualiserState& shown() const { return widget<embervault::gui::DuneVisualiser> (*editor, "visualiser").getState(); }
};

// The share of the distance to the target that remains after one tick at 30 ticks a second. For
// 900 ms it is exp(-0.0333 / 0.9), about 0.964; for 3000 ms about 0.989. Response times below 20
// ms count as 20 ms, which also keeps a zero out of the division.
float kFor (float responseMs)
{
    return (float) std::exp (-(1.0 / 30.0) / juce::jmax (responseMs * 0.001, 0.02));
}
} // namespace

TEST_F (EditorRefreshTest, DisplayIsIdleUntilTheFirstColumnArrives)
{
    tick();
    EXPECT_TRUE (shown().idle);
    EXPECT_TRUE (shown().noSignal);
    EXPECT_EQ (widget<embervault::gui::InfoReadout> (*editor, "gainReductionReadout").getValueText(), dune::refresh::absentValueText());
    EXPECT_EQ (widget<embervault::gui::InfoReadout> (*editor, "outputReadout").getValueText(), dune::refresh::absentValueText());
    // No column has been written yet, so the tick has no reason to copy the history.
    EXPECT_EQ (editor->getHistoryCopies(), 0);

    feedSine (4, 0.5f);
    tick();
    EXPECT_FALSE (shown().idle);
    EXPECT_FALSE (shown().noSignal);
    EXPECT_GT (shown().historyWriteCount, 0);
    // No audio runs between the tick and this read, so the two counts must be identical.
    EXPECT_EQ (shown().historyWriteCount, processor.getHistoryWriteCount());
}

TEST_F (EditorRefreshTest, HistoryIsCopiedOnlyWhenTheWriteCountMoves)
{
    feedSine (8, 0.5f);
    tick();
    // Eight blocks before one tick make one copy: copying goes by tick, not by block. The counts
    // below build on this.
    ASSERT_EQ (editor->getHistoryCopies(), 1);

    tick (5);
    EXPECT_EQ (editor->getHistoryCopies(), 1);

    feedSine (2, 0.5f);
    tick();
    EXPECT_EQ (editor->getHistoryCopies(), 2);

    // The display gets the history oldest first: its newest column is the processor's latest.
    const auto snapshot = processor.getHistorySnapshot();
    // The write index is the slot to be filled next, so the newest column lies one before it.
    // Adding numColumns before the modulo keeps index 0 from going negative: it gives numColumns -
    // 1.
    const int newest = (snapshot.historyWriteIndex + dune::HistorySnapshot::numColumns - 1) % dune::HistorySnapshot::numColumns;
    EXPECT_EQ (shown().historyInPeak.back(), snapshot.historyInPeak[(size_t) newest]);
    EXPECT_EQ (shown().historyGainDb.back(), snapshot.historyGainDb[(size_t) newest]);
}

TEST_F (EditorRefreshTest, FloorFollowsAmountAndMix)
{
    // With mix at 1 the floor is 20 * log10(1 - amount), so 0.9 leaves a gain of 0.1, or -20 dB.
    const struct { float amount, mix, floorDb; } cases[] = {
        { 1.0f, 1.0f, -48.0f },                       // −80 dB clamps to −48
        { 0.8f, 0.0f, 0.0f },                         // no mix, no duck
        { 0.5f, 1.0f, 20.0f * std::log10 (0.5f) },
        { 0.9f, 1.0f, -20.0f },
        { 0.0f, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        // All cases share one editor and no audio is fed, so the floor has to follow the
        // parameters alone.
        setParam ("amount", c.amount);
        setParam ("mix", c.mix);
        tick();
        EXPECT_NEAR (shown().floorDb, c.floorDb, 1.0e-4f) << c.amount << " " << c.mix;
    }
}

TEST_F (EditorRefreshTest, GainReductionJumpsToADipAndRecoversWithTheResponseTime)
{
    setParam ("amount", 0.9f);     // a floor of −20 dB
    setParam ("mix", 1.0f);
    processor.setGrResponseMs (900.0f);

    // One beat at 120 bpm is 24000 samples: enough for a full dip at 1/4.
    feedSine (60, 0.5f);
    tick();

    const float jumped = editor->getTickMemory().grHeldDb;
    // The 60 blocks hold 30720 samples, more than a beat, and are seen by a single tick. A readout
    // that glided downwards too would have reached only about -0.7 dB by now.
    EXPECT_NEAR (jumped, -20.0f, 0.5f);
    EXPECT_EQ (widget<embervault::gui::InfoReadout> (*editor, "gainReductionReadout").getValueText(), juce::String (jumped, 1) + " dB");
    // The bar covers 48 dB, so -20 dB fills about 0.417 of it.
    EXPECT_NEAR (widget<embervault::gui::InfoReadout> (*editor, "gainReductionReadout").getFraction(), -jumped / 48.0f, 1.0e-6f);

    // No new columns: the readout glides back towards 0 with a 900 ms time constant.
    const float k = kFor (900.0f);
    float expected = jumped;
    for (int i = 0; i < 10; ++i)
    {
        tick();
        // The same step as the editor's, with 0 as target: -20 dB becomes about -19.27 after one
        // tick.
        expected += (0.0f - expected) * (1.0f - k);
        EXPECT_NEAR (editor->getTickMemory().grHeldDb, expected, 1.0e-4f) << "tick " << i;
    }

    // A slower response recovers less per tick.
    const float before = editor->getTickMemory().grHeldDb;
    processor.setGrResponseMs (3000.0f);
    tick();
    EXPECT_NEAR (editor->getTickMemory().grHeldDb, before * kFor (3000.0f), 1.0e-4f);
}

TEST_F (EditorRefreshTest, OutputReadoutShowsThePeakClampedToItsScale)
{
    // Without ducking the constant input reaches the output unchanged, which makes the peak exact.
    setParam ("amount", 0.0f);

    feedConstant (0.5f, 4);
    tick();
    ASSERT_FLOAT_EQ (processor.getOutputPeak(), 0.5f);
    EXPECT_EQ (widget<embervault::gui::InfoReadout> (*editor, "outputReadout").getValueText(), "-6.0 dB");
    EXPECT_NEAR (widget<embervault::gui::InfoReadout> (*editor, "outputReadout").getFraction(), (60.0f + 20.0f * std::log10 (0.5f)) / 66.0f, 1.0e-5f);   // ≈ 54/66

    feedConstant (4.0f, 4);
    tick();
    ASSERT_FLOAT_EQ (processor.getOutputPeak(), 4.0f);
    // A peak of 4.0 is about +12 dB, while the scale ends at +6 dB, so both the text and the bar
    // stop there.
    EXPECT_EQ (widget<embervault::gui::InfoReadout> (*editor, "outputReadout").getValueText(), "6.0 dB");
    EXPECT_FLOAT_EQ (widget<embervault::gui::InfoReadout> (*editor, "outputReadout").getFraction(), 1.0f);

    // Falling again: the held value decays with the output response time instead of dropping.
    processor.setOutResponseMs (900.0f);
    feedConstant (0.5f, 1);
    tick();
    const float target = 20.0f * std::log10 (0.5f);
    // The glide starts from the unclamped +12.04 dB, not from the 6 dB shown: 12.04 - 18.06 *
    // 0.036 is about 11.4 dB.
    const float held = 20.0f * std::log10 (4.0f) + (target - 20.0f * std::log10 (4.0f)) * (1.0f - kFor (900.0f));
    EXPECT_NEAR (editor->getTickMemory().outHeldDb, held, 1.0e-3f);
}

TEST_F (EditorRefreshTest, StatusChipShowsEventsBeforeTheTriggerSource)
{
    tick();
    EXPECT_EQ (widget<embervault::gui::EmberStatusChip> (*editor, "statusChip").getText(), "SYNC READY");

    feedSine (2, 0.5f);
    tick();
    EXPECT_EQ (widget<embervault::gui::EmberStatusChip> (*editor, "statusChip").getText(), "HOST SYNC");
    EXPECT_EQ (widget<embervault::gui::EmberStatusChip> (*editor, "statusChip").getColour(), embervault::gui::Palette::accent);

    setParam ("triggerMode", 1.0f);
    // No block is processed after the mode change, so the chip must take the trigger source from
    // the parameter.
    tick();
    EXPECT_EQ (widget<embervault::gui::EmberStatusChip> (*editor, "statusChip").getText(), "MIDI TRIG");

    // An oversized block: BUFFER SAFE for 59 ticks, over MIDI TRIG.
    feedSine (1, 0.5f, blockSize * 4);
    tick();
    EXPECT_EQ (widget<embervault::gui::EmberStatusChip> (*editor, "statusChip").getText(), "BUFFER SAFE");
    EXPECT_EQ (widget<embervault::gui::EmberStatusChip> (*editor, "statusChip").getColour(), embervault::gui::Palette::caution);

    // A non-finite block on top: SIGNAL FIXED wins, for 89 ticks in all.
    auto broken = constantBlock (blockSize, 0.5f);
    broken.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    feed (broken);

    tick();
    EXPECT_EQ (widget<embervault::gui::EmberStatusChip> (*editor, "statusChip").getText(), "SIGNAL FIXED");
    EXPECT_EQ (widget<embervault::gui::EmberStatusChip> (*editor, "statusChip").getColour(), embervault::gui::Palette::alert);
    // With the tick above this makes 89. The counter stands at 1, so the next tick ends the
    // message.
    tick (88);
    EXPECT_EQ (widget<embervault::gui::EmberStatusChip> (*editor, "statusChip").getText(), "SIGNAL FIXED");
    EXPECT_EQ (editor->getTickMemory().signalFixedTicks, 1);
    tick();
    EXPECT_NE (widget<embervault::gui::EmberStatusChip> (*editor, "statusChip").getText(), "SIGNAL FIXED");
    // BUFFER SAFE started one tick before SIGNAL FIXED and kept counting down underneath it.
    EXPECT_EQ (widget<embervault::gui::EmberStatusChip> (*editor, "statusChip").getText(), "MIDI TRIG");   // BUFFER SAFE ran out meanwhile
}

TEST_F (EditorRefreshTest, BufferSafeLastsFiftyNineTicks)
{
    feedSine (1, 0.5f, blockSize * 3);
    // The tick that notices the event is the first of the 59.
    tick (59);
    EXPECT_EQ (widget<embervault::gui::EmberStatusChip> (*editor, "statusChip").getText(), "BUFFER SAFE");
    tick();
    EXPECT_EQ (widget<embervault::gui::EmberStatusChip> (*editor, "statusChip").getText(), "HOST SYNC");
}

TEST_F (EditorRefreshTest, PresetBoxFollowsHostProgramChangesWithoutApplyingThemAgain)
{
    const int program = 3;
    processor.setCurrentProgram (program);
    // Something moves after the host's program change; the editor must not re-apply the preset.
    setParam ("amount", 0.123f);

    tick();
    // Amount has moved away from the preset: the box names it as modified.
    EXPECT_EQ (widget<juce::ComboBox> (*editor, "presetBox").getText(), processor.getProgramName (program) + " *");
    EXPECT_EQ (editor->getShownPreset(), program);
    // Applying the preset again would have overwritten this value.
    EXPECT_NEAR (rawParam ("amount"), 0.123f, 1.0e-6f);
}

TEST_F (EditorRefreshTest, KnobsShowTheirParametersValueTexts)
{
    setParam ("amount", 0.5f);
    setParam ("length", 1.0f);
    setParam ("output", 0.0f);
    setParam ("feel", 1.0f);
    tick();

    int knobs = 0;
    for (const auto& row : dune::controlTable())
    {
        if (! row.isKnob())
            continue;

        ASSERT_NE (editor->findKnob (row.parameterId), nullptr) << row.parameterId;
        // The label is compared with the parameter's own text, so both must use the same
        // formatting.
        EXPECT_EQ (editor->findKnob (row.parameterId)->valueLabel.getText(),
                   processor.parameterTree.getParameter (row.parameterId)->getCurrentValueAsText()) << row.parameterId;
        ++knobs;
    }
    // This keeps the loop from passing on an empty table. A knob added to the control table
    // changes the number.
    EXPECT_EQ (knobs, 16);

    // Fixed texts catch an error that the label and the parameter would share.
    EXPECT_EQ (editor->findKnob ("length")->valueLabel.getText(), "1/16");
    EXPECT_EQ (editor->findKnob ("feel")->valueLabel.getText(), "Triplet");
}

TEST_F (EditorRefreshTest, AmountChangeLightsTheDepthLabelForElevenTicks)
{
    tick();
    EXPECT_FALSE (shown().amountRecentlyChanged);   // the first tick never lights it

    setParam ("amount", 0.7f);
    // The tick that notices the change counts as the first of the eleven.
    for (int i = 0; i < 11; ++i)
    {
        tick();
        EXPECT_TRUE (shown().amountRecentlyChanged) << i;
    }
    tick();
    EXPECT_FALSE (shown().amountRecentlyChanged);
}

TEST_F (EditorRefreshTest, CycleTimingFollowsLengthAndTempoAndHoldsWhileSilent)
{
    setParam ("length", 3.0f);     // one beat
    playHead.position.setBpm (100.0);
    feedSine (4, 0.5f);
    tick();
    // One beat at 100 bpm lasts 60 / 100 = 0.6 s.
    EXPECT_FLOAT_EQ (shown().cycleSeconds, 0.6f);
    EXPECT_EQ (shown().bpm, 100.0);
    EXPECT_EQ (shown().cyclePhase, processor.getEngineSnapshot().cyclePhase);

    // Input silent for longer than the presence hold: the display keeps the last cycle.
    const float phase = shown().cyclePhase;
    // A display that still followed the parameters would now show a shorter cycle.
    setParam ("length", 0.0f);
    // 200 blocks of 512 are 102400 samples, about 2.1 s of silence.
    feedConstant (0.0f, 200);
    tick();
    EXPECT_TRUE (shown().noSignal);
    // Idle means that no column has ever arrived, so silence after a signal sets noSignal alone.
    EXPECT_FALSE (shown().idle);
    EXPECT_FLOAT_EQ (shown().cycleSeconds, 0.6f);
    EXPECT_EQ (shown().cyclePhase, phase);
    EXPECT_EQ (widget<embervault::gui::InfoReadout> (*editor, "gainReductionReadout").getValueText(), dune::refresh::absentValueText());
}
