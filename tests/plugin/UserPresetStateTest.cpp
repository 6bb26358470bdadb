// The processor's side of user presets: the chosen preset's name in the project, the modified
// mark for both kinds of preset, and host programs that stay the ten factory presets.

#include "StateBlocks.h"

#include "plugin/UserPresetParameters.h"

namespace dune::test
{
namespace
{
    std::map<juce::String, float> sound (float amount, float invert = 0.0f)
    {
        std::map<juce::String, float> values;
        for (const auto& id : userPresetParameterIds())
            values[id] = 0.0f;
        values[ParamIds::amount] = amount;
        values[ParamIds::length] = 2.0f;
        values[ParamIds::mix] = 0.8f;
        values[ParamIds::focusFreq] = 200.0f;
        values[ParamIds::invert] = invert;
        return values;
    }

    struct ManualTime
    {
        juce::uint32 now = 100000;

        void installIn (DuneProcessor& processor)
        {
            processor.setMillisecondClock ([this] { return now; });
        }
    };
} // namespace

using UserPresetState = ::testing::Test;

TEST_F (UserPresetState, ChoosingAUserPresetAppliesItAndKeepsTheHostProgram)
{
    DuneProcessor processor;
    processor.selectPresetFromEditor (4);
    processor.selectUserPresetFromEditor ("Mine", sound (0.9f, 1.0f));

    EXPECT_EQ (processor.getUserPresetName(), "Mine");
    EXPECT_FLOAT_EQ (plainValue (processor, ParamIds::amount), 0.9f);
    EXPECT_EQ (plainValue (processor, ParamIds::invert), 1.0f);
    EXPECT_EQ (processor.getNumPrograms(), 10);
    EXPECT_EQ (processor.getCurrentProgram(), 4);
    EXPECT_EQ (processor.getProgramName (4), "Techno Tight");
    EXPECT_FALSE (processor.isPresetModified());
}

TEST_F (UserPresetState, HostProgramEchoesCannotUndoAUserPresetButALaterProgramChangeReplacesIt)
{
    DuneProcessor processor;
    ManualTime time;
    time.installIn (processor);
    processor.selectPresetFromEditor (4);
    time.now += 5000;
    processor.selectUserPresetFromEditor ("Mine", sound (0.9f));

    // Within the guard even the program the host still shows is an echo.
    time.now += 200;
    processor.setCurrentProgram (4);
    processor.setCurrentProgram (0);
    EXPECT_EQ (processor.getUserPresetName(), "Mine");
    EXPECT_FLOAT_EQ (plainValue (processor, ParamIds::amount), 0.9f);

    time.now += 600;
    processor.setCurrentProgram (2);
    EXPECT_EQ (processor.getUserPresetName(), "");
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_FLOAT_EQ (plainValue (processor, ParamIds::amount), 0.7f);
}

TEST_F (UserPresetState, ModifiedMeansAParameterThePresetSetsHasMovedAwayFromIt)
{
    DuneProcessor processor;
    EXPECT_FALSE (processor.isPresetModified()) << "a fresh instance is the Default preset";

    // Factory: the eleven shaping parameters and Feel count; Trigger, Invert, Auto-Gain and the
    // listening states do not, since the preset never sets them.
    processor.selectPresetFromEditor (5);
    setParameters (processor, { { ParamIds::invert, 1.0f }, { ParamIds::autoGain, 1.0f }, { ParamIds::bypass, 1.0f },
                                { ParamIds::delta, 1.0f }, { ParamIds::triggerMode, 1.0f } });
    EXPECT_FALSE (processor.isPresetModified());
    setParameter (processor, ParamIds::hold, 0.4f);
    EXPECT_TRUE (processor.isPresetModified());
    setParameter (processor, ParamIds::hold, 0.0f);
    EXPECT_FALSE (processor.isPresetModified()) << "back at the preset's value";

    // User: every parameter it holds counts, Invert included; Bypass and Delta never.
    const auto change = processor.getPresetChangeCount();
    processor.selectUserPresetFromEditor ("Mine", sound (0.9f));
    EXPECT_NE (processor.getPresetChangeCount(), change);
    EXPECT_FALSE (processor.isPresetModified());
    setParameters (processor, { { ParamIds::bypass, 0.0f }, { ParamIds::delta, 0.0f } });
    EXPECT_FALSE (processor.isPresetModified());
    setParameter (processor, ParamIds::invert, 1.0f);
    EXPECT_TRUE (processor.isPresetModified());
}

TEST_F (UserPresetState, TheProjectKeepsTheUserPresetNameAndWhetherItWasModified)
{
    // A name outside ASCII must survive the state's ASCII-only check on the way back in.
    const juce::String name (juce::CharPointer_UTF8 ("Sidechain Caf\xc3\xa9 \xe2\x80\x94 Feel"));
    DuneProcessor saved;
    saved.selectPresetFromEditor (3);
    saved.selectUserPresetFromEditor (name, sound (0.66f));
    const auto unmodified = saveState (saved);
    setParameter (saved, ParamIds::curve, 0.9f);
    const auto modified = saveState (saved);

    // The preset's file plays no part: the project's own values come back whatever the file
    // holds now or whether it still exists.
    DuneProcessor reopened;
    restoreState (reopened, unmodified);
    EXPECT_EQ (reopened.getUserPresetName(), name);
    EXPECT_EQ (reopened.getCurrentProgram(), 3);
    EXPECT_FLOAT_EQ (plainValue (reopened, ParamIds::amount), 0.66f);
    EXPECT_FALSE (reopened.isPresetModified());
    setParameter (reopened, ParamIds::amount, 0.1f);
    EXPECT_TRUE (reopened.isPresetModified());

    DuneProcessor reopenedModified;
    restoreState (reopenedModified, modified);
    EXPECT_EQ (reopenedModified.getUserPresetName(), name);
    EXPECT_FLOAT_EQ (plainValue (reopenedModified, ParamIds::curve), 0.9f);
    EXPECT_TRUE (reopenedModified.isPresetModified());

    // A factory choice afterwards drops the name from the next save.
    reopened.selectPresetFromEditor (1);
    DuneProcessor again;
    restoreState (again, saveState (reopened));
    EXPECT_EQ (again.getUserPresetName(), "");
    EXPECT_EQ (again.getCurrentProgram(), 1);
}

TEST_F (UserPresetState, OldStatesAndHostileNamesOpenWithoutAUserPreset)
{
    DuneProcessor source;
    source.selectPresetFromEditor (2);
    const auto plain = saveState (source);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (plain.getData(), static_cast<int> (plain.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("userPreset")) << "states without a user preset are written as before";

    const char* hostileNames[] = { "", "../../etc/passwd", "CON", "a\\b", ".hidden" };

    for (const auto* name : hostileNames)
    {
        auto edited = *xml;
        edited.setAttribute ("userPreset", name);
        edited.setAttribute ("userPresetModified", 1);

        DuneProcessor processor;
        processor.selectUserPresetFromEditor ("Before", sound (0.2f));
        restoreState (processor, wrapXml (edited));
        EXPECT_EQ (processor.getUserPresetName(), "") << name;
        EXPECT_EQ (processor.getCurrentProgram(), 2) << name;
        EXPECT_FALSE (processor.isPresetModified()) << name;
    }
}
} // namespace dune::test
