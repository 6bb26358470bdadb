// A/B compare on a real processor's parameter tree.

#include "editor/AbCompare.h"

#include "plugin/DuneProcessor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
struct AbCompareTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    dune::DuneProcessor processor;

    void set (const char* id, float value) { setParameter (processor, id, value); }
    float raw (const char* id) const { return processor.parameterTree.getRawParameterValue (id)->load(); }
};
} // namespace

TEST_F (AbCompareTest, SwitchingKeepsEachSlotsWholeSettings)
{
    set ("amount", 0.3f);
    set ("length", 1.0f);
    dune::AbCompare ab (processor.parameterTree);
    EXPECT_EQ (ab.getActiveName(), "A");

    ab.switchSlot();                       // B starts as a copy of A
    EXPECT_EQ (ab.getActiveSlot(), 1);
    EXPECT_EQ (ab.getActiveName(), "B");
    EXPECT_NEAR (raw ("amount"), 0.3f, 1.0e-6f);

    set ("amount", 0.8f);
    set ("length", 4.0f);
    ab.switchSlot();                       // back to A
    EXPECT_NEAR (raw ("amount"), 0.3f, 1.0e-6f);
    EXPECT_EQ (raw ("length"), 1.0f);

    ab.switchSlot();                       // B kept what was live when we left it
    EXPECT_NEAR (raw ("amount"), 0.8f, 1.0e-6f);
    EXPECT_EQ (raw ("length"), 4.0f);
}

TEST_F (AbCompareTest, CopyFillsTheOtherSlotAndLaterChangesNeverReachIt)
{
    dune::AbCompare ab (processor.parameterTree);
    set ("mix", 0.25f);
    ab.copyToOther();
    const auto copied = ab.getSlot (1).toXmlString();

    set ("mix", 0.75f);                    // live changes after the copy
    EXPECT_EQ (ab.getSlot (1).toXmlString(), copied);
    EXPECT_EQ (ab.getActiveSlot(), 0);

    ab.switchSlot();
    EXPECT_NEAR (raw ("mix"), 0.25f, 1.0e-6f);
    set ("mix", 0.5f);
    EXPECT_EQ (ab.getSlot (1).toXmlString(), copied);   // the slot holds its own copy
}
