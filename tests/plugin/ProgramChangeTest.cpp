/*
 * Checks how program changes from the host and preset choices from the editor compete. A choice in
 * the editor is protected for 750 ms: within that time the host may only select the same preset
 * again. Time comes from a manual clock that the tests step forward, and the amount parameter
 * shows whether a preset was really applied or only its index changed.
 */
#include "StateBlocks.h"

#include "support/ManualClock.h"

namespace dune::test
{
namespace
{
    /** Processor with a hand-driven clock; amount tells which preset was applied last. */
    class ProgramChange : public ::testing::Test
    {
    protected:
        // The manual clock has to be in place before the first preset choice, otherwise the
        // protected time would depend on how fast the test runs.
        ProgramChange() { processor.setMillisecondClock (clock.millisecondCounter()); }

        /** Disturbs a value every preset sets, so a re-application is visible. */
        void disturb() { setParameter (processor, ParamIds::amount, 0.01f); }

        float amount() { return plainValue (processor, ParamIds::amount); }

        DuneProcessor processor;
        testsupport::ManualClock clock { 100000 };
    };

    // Preset 6 also has an amount of 0.50, so amount alone cannot tell it from preset 0; the
    // program index has to be checked as well.
    constexpr float defaultAmount = 0.50f;      // preset 0 "Default"
    constexpr float techno = 0.72f;             // preset 4 "Techno Tight"
    constexpr float dnb = 0.58f;                // preset 7 "DnB Fast Duck"
} // namespace

TEST_F (ProgramChange, ProgramListIsTheTenFactoryPresets)
{
    EXPECT_EQ (processor.getNumPrograms(), 10);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (6), "Psy Rolling Space");
    EXPECT_EQ (processor.getProgramName (9), "Creative Abuse");
    EXPECT_EQ (processor.getProgramName (10), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST_F (ProgramChange, HostProgramChangeSelectsAndApplies)
{
    processor.setCurrentProgram (7);

    EXPECT_EQ (processor.getCurrentProgram(), 7);
    EXPECT_FLOAT_EQ (amount(), dnb);
}

TEST_F (ProgramChange, OutOfRangeProgramsAreIgnored)
{
    processor.setCurrentProgram (7);
    // Amount now differs from preset 7, so a rejected index that applied the current preset again
    // would show up.
    disturb();

    // The values just outside 0 to 9 on both sides, and one far beyond.
    for (int index : { -1, 10, 1 << 30 })
    {
        processor.setCurrentProgram (index);
        processor.selectPresetFromEditor (index);
    }

    EXPECT_EQ (processor.getCurrentProgram(), 7);
    EXPECT_FLOAT_EQ (amount(), 0.01f);
}

TEST_F (ProgramChange, EditorChoiceIsProtectedFromHostEchoesFor750Ms)
{
    processor.selectPresetFromEditor (4);
    EXPECT_EQ (processor.getCurrentProgram(), 4);
    EXPECT_FLOAT_EQ (amount(), techno);

    clock.now += 200;
    processor.setCurrentProgram (0);
    EXPECT_EQ (processor.getCurrentProgram(), 4) << "a host echo 200 ms later changes nothing";
    EXPECT_FLOAT_EQ (amount(), techno);

    clock.now += 549; // 749 ms after the choice: still guarded
    processor.setCurrentProgram (0);
    EXPECT_EQ (processor.getCurrentProgram(), 4);

    clock.now += 1; // 750 ms: the guard has ended
    // The refused calls at 200 and 749 ms did not extend the protection; it still ends 750 ms
    // after the editor's choice.
    processor.setCurrentProgram (0);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_FLOAT_EQ (amount(), defaultAmount);
}

TEST_F (ProgramChange, HostChangeAfter800MsAppliesDefault)
{
    processor.selectPresetFromEditor (4);
    clock.now += 800;
    processor.setCurrentProgram (0);

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_FLOAT_EQ (amount(), defaultAmount);
}

TEST_F (ProgramChange, SamePresetInsideTheWindowIsAppliedAgain)
{
    processor.selectPresetFromEditor (4);
    disturb();

    clock.now += 100;
    // Only a different preset is refused. The protected one goes through and puts amount back from
    // 0.01 to 0.72.
    processor.setCurrentProgram (4);

    EXPECT_EQ (processor.getCurrentProgram(), 4);
    EXPECT_FLOAT_EQ (amount(), techno);
}

TEST_F (ProgramChange, GuardSurvivesTheCounterWrappingAround)
{
    clock.now = 0xffffff00u; // 256 ms before the 32-bit counter wraps
    processor.selectPresetFromEditor (4);

    // Elapsed time has to be an unsigned 32-bit difference: 0x00000100 minus 0xffffff00 wraps to
    // 0x200, which is 512 ms and still below 750.
    clock.now = 0x00000100u; // 512 ms later, after the wrap
    processor.setCurrentProgram (0);
    EXPECT_EQ (processor.getCurrentProgram(), 4);

    clock.now = 0x00000300u; // 1024 ms later
    processor.setCurrentProgram (0);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST_F (ProgramChange, EachEditorChoiceRestartsTheWindow)
{
    processor.selectPresetFromEditor (4);
    clock.now += 700;
    processor.selectPresetFromEditor (7);
    clock.now += 700; // 1400 ms after the first choice, 700 ms after the second

    // Measured from the first choice the protection would be over, and preset 4 would be accepted.
    processor.setCurrentProgram (4);
    EXPECT_EQ (processor.getCurrentProgram(), 7);
    EXPECT_FLOAT_EQ (amount(), dnb);
}

TEST_F (ProgramChange, RefusedEditorChoiceDoesNotStartTheWindow)
{
    clock.now += 10000;
    // 12 is no valid preset, so the host's change 10 ms later has nothing to be protected against.
    processor.selectPresetFromEditor (12);
    clock.now += 10;
    processor.setCurrentProgram (7);

    EXPECT_EQ (processor.getCurrentProgram(), 7);
}

TEST_F (ProgramChange, RestoredPresetCountsAsTheEditorsChoiceInsideTheWindow)
{
    DuneProcessor source;
    source.setCurrentProgram (6);
    const auto saved = saveState (source);

    processor.selectPresetFromEditor (2);
    clock.now += 100;
    // Restoring inside the protected time makes the restored preset 6 the protected one in place
    // of 2.
    restoreState (processor, saved);
    ASSERT_EQ (processor.getCurrentProgram(), 6);

    clock.now += 100;
    processor.setCurrentProgram (2); // the pre-restore choice is no longer the protected one
    EXPECT_EQ (processor.getCurrentProgram(), 6);

    disturb();
    // Only 200 ms have passed since the editor's choice, yet 6 is accepted because it is now the
    // protected preset.
    processor.setCurrentProgram (6);
    EXPECT_EQ (processor.getCurrentProgram(), 6);
    EXPECT_FLOAT_EQ (amount(), 0.50f); // "Psy Rolling Space" applied again
}
} // namespace dune::test
