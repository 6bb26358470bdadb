/*
 * Pins the ten factory presets to a table written out here, and checks what applying one does to a
 * processor. The table is compared with createFactoryPresets first, then with the parameter values
 * after applyPreset. Before most applications the parameters are moved to values no preset uses,
 * so one that was left out would stand out. Further cases cover what a listener hears during an
 * application, identifiers the tree lacks, and indices outside the table.
 */
#include "plugin/FactoryPresets.h"
#include "StateBlocks.h"

#include <cmath>
#include <vector>

namespace dune::test
{
namespace
{
    // One row of the table, in plain parameter units. The length is a choice index kept as a
    // float, because parameter values are handled as floats throughout.
    struct ExpectedPreset
    {
        const char* name;
        float amount, length, attack, hold, curve, groove, mix, output, focus, focusFreq, offset;
    };

    // The row number is the program index, so the order matters as much as the values: applyPreset
    // (8) has to give "Utility Safe".
    const ExpectedPreset expectedPresets[] = {
        { "Default",           0.50f, 3, 0.10f, 0.00f, 0.50f,  0.00f, 1.0f,  0.0f, 0.00f, 140, 0 },
        { "Subtle Pump",       0.28f, 2, 0.15f, 0.05f, 0.40f,  0.00f, 1.0f,  0.0f, 0.20f, 120, 0 },
        { "Strong Pump",       0.70f, 3, 0.08f, 0.08f, 0.60f,  0.00f, 1.0f,  0.0f, 0.25f, 150, 0 },
        { "Hard Club Duck",    0.80f, 3, 0.05f, 0.12f, 0.90f,  0.00f, 1.0f,  0.0f, 0.30f, 160, 0 },
        { "Techno Tight",      0.72f, 2, 0.04f, 0.10f, 0.88f,  0.00f, 1.0f,  0.0f, 0.50f, 180, 0 },
        { "House Groove",      0.60f, 3, 0.12f, 0.00f, 0.42f,  0.22f, 1.0f,  0.0f, 0.30f, 130, 0 },
        { "Psy Rolling Space", 0.50f, 1, 0.10f, 0.00f, 0.62f, -0.12f, 1.0f,  0.0f, 0.45f, 150, 0 },
        { "DnB Fast Duck",     0.58f, 1, 0.04f, 0.05f, 0.92f,  0.00f, 1.0f,  0.0f, 0.60f, 200, 0 },
        { "Utility Safe",      0.40f, 3, 0.15f, 0.00f, 0.40f,  0.00f, 1.0f, -1.0f, 0.00f, 140, 0 },
        { "Creative Abuse",    1.00f, 4, 0.02f, 0.30f, 1.00f,  0.40f, 1.0f,  0.0f, 0.00f, 140, 0 },
    };

    // Pairs each column with its parameter and adds the feel, which has no column because it is
    // the same for all rows. That makes twelve values per preset; trigger and the switches are
    // left out because presets do not touch them.
    std::vector<std::pair<const char*, float>> valuesOf (const ExpectedPreset& p)
    {
        return { { ParamIds::amount, p.amount }, { ParamIds::length, p.length },   { ParamIds::attack, p.attack },
                 { ParamIds::hold, p.hold },     { ParamIds::curve, p.curve },     { ParamIds::groove, p.groove },
                 { ParamIds::mix, p.mix },       { ParamIds::output, p.output },   { ParamIds::focus, p.focus },
                 { ParamIds::focusFreq, p.focusFreq }, { ParamIds::offset, p.offset },
                 { ParamIds::feel, 0.0f } }; // every factory length is straight
    }

    /** Puts every parameter somewhere no preset goes, so that a value a preset failed to set
        would show. Trigger and the four switches are the opposite of their defaults. */
    void moveEverythingAway (DuneProcessor& processor)
    {
        setParameters (processor, { { ParamIds::amount, 0.13f }, { ParamIds::length, 0.0f }, { ParamIds::attack, 0.77f },
                                    { ParamIds::hold, 0.66f }, { ParamIds::curve, 0.11f }, { ParamIds::groove, -0.44f },
                                    { ParamIds::mix, 0.33f }, { ParamIds::output, 7.5f }, { ParamIds::focus, 0.99f },
                                    { ParamIds::focusFreq, 555.0f }, { ParamIds::offset, 23.4f }, { ParamIds::triggerMode, 1.0f },
                                    { ParamIds::invert, 1.0f }, { ParamIds::bypass, 1.0f }, { ParamIds::delta, 1.0f },
                                    { ParamIds::autoGain, 1.0f }, { ParamIds::feel, 2.0f } });
    }

    /** Records what the host is told while a preset is applied. */
    struct HostLog : juce::AudioProcessorListener
    {
        juce::StringArray events;
        // Must be set before the log is added as a listener, since idOf reads the parameter list
        // through it.
        const juce::AudioProcessor* processor = nullptr;

        // Listeners are told only an index, so it is turned into the identifier to make the log
        // independent of the parameter order. The "?" for any other kind of parameter matches no
        // expected event and so fails the comparison.
        juce::String idOf (int index) const
        {
            if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters()[index]))
                return p->paramID;
            return "?";
        }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            events.add ("set " + idOf (index));
        }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            events.add ("begin " + idOf (index));
        }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            events.add ("end " + idOf (index));
        }
        // The base class leaves this one pure, so it has to be defined; such changes are not part
        // of the log.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };
} // namespace

using FactoryPresets = ::testing::Test;

TEST_F (FactoryPresets, NamesAndValuesAreTheTableInProgramOrder)
{
    const auto presets = createFactoryPresets();
    ASSERT_EQ (presets.size(), std::size (expectedPresets));

    for (size_t i = 0; i < presets.size(); ++i)
    {
        SCOPED_TRACE (expectedPresets[i].name);
        EXPECT_EQ (presets[i].name, expectedPresets[i].name);

        const auto expected = valuesOf (expectedPresets[i]);
        // Equal sizes, together with each expected identifier being found below, mean that a
        // preset holds no extra value either.
        ASSERT_EQ (presets[i].values.size(), expected.size());

        for (const auto& [identifier, value] : expected)
        {
            ASSERT_EQ (presets[i].values.count (identifier), 1u) << identifier;
            EXPECT_EQ (presets[i].values.at (identifier), value) << identifier; // nearest float, exactly
        }
    }
}

TEST_F (FactoryPresets, ApplyingSetsTheShapeAndAStraightFeelAndLeavesTriggerAndSwitchesAlone)
{
    DuneProcessor processor;

    for (int index = 0; index < 10; ++index)
    {
        const auto& expected = expectedPresets[index];
        SCOPED_TRACE (expected.name);

        // Repeated for each preset, because neighbours share many values: mix is 1.0 in all ten,
        // so from the second one on a preset that failed to set it would go unnoticed.
        moveEverythingAway (processor);
        ASSERT_TRUE (processor.applyPreset (index));

        for (const auto& [identifier, value] : valuesOf (expected))
        {
            // Parameters snap to their step and the Focus Freq skew round-trips through a power.
            const float tolerance = 1.0e-5f * std::max (1.0f, std::abs (value));
            EXPECT_NEAR (plainValue (processor, identifier), value, tolerance) << identifier;
        }

        // "length" is a choice: the preset's index reaches the host as index / 4.
        EXPECT_FLOAT_EQ (processor.parameterTree.getParameter (ParamIds::length)->getValue(), expected.length / 4.0f);

        // These five still hold the 1.0 given to them by moveEverythingAway, which shows that
        // applying a preset did not reset them.
        EXPECT_EQ (plainValue (processor, ParamIds::triggerMode), 1.0f);
        EXPECT_EQ (plainValue (processor, ParamIds::invert), 1.0f);
        EXPECT_EQ (plainValue (processor, ParamIds::bypass), 1.0f);
        EXPECT_EQ (plainValue (processor, ParamIds::delta), 1.0f);
        EXPECT_EQ (plainValue (processor, ParamIds::autoGain), 1.0f);
    }
}

// Only the identifiers the preset holds are compared. Trigger and the switches stay moved in one
// processor and at their defaults in the other, so comparing whole states would fail.
TEST_F (FactoryPresets, DefaultPutsWhatItSetsBackToAFreshInstancesValues)
{
    DuneProcessor fresh;
    DuneProcessor moved;
    moveEverythingAway (moved);
    ASSERT_TRUE (moved.applyPreset (0));

    const auto presets = createFactoryPresets();

    for (const auto& [identifier, value] : presets.front().values)
        EXPECT_EQ (plainValue (moved, identifier.toRawUTF8()), plainValue (fresh, identifier.toRawUTF8())) << identifier;
}

TEST_F (FactoryPresets, UtilitySafeLowersOutputByOneDecibel)
{
    DuneProcessor processor;
    processor.applyPreset (8);

    EXPECT_NEAR (plainValue (processor, ParamIds::output), -1.0f, 1.0e-5f);
    EXPECT_EQ (processor.parameterTree.getParameter (ParamIds::output)->getCurrentValueAsText(), "-1.0 dB");
}

// Preset 5 differs from the moved values in all twelve parameters, so each one is a real change.
TEST_F (FactoryPresets, EachValueIsOneHostGestureInAscendingIdentifierOrder)
{
    DuneProcessor processor;
    moveEverythingAway (processor);

    HostLog log;
    log.processor = &processor;
    // The log listens only while the preset is applied, so the moves before it are not recorded.
    // It has to be removed again because it is destroyed before the processor, which would
    // otherwise keep a dangling pointer.
    processor.addListener (&log);
    processor.applyPreset (5);
    processor.removeListener (&log);

    // Twelve parameters with three events each give 36 entries. Joining them into one string
    // checks order and completeness at once: a begin without its end, or two gestures that
    // overlap, changes the text.
    juce::StringArray expected;
    for (const auto* id : { "amount", "attack", "curve", "feel", "focus", "focusFreq", "groove",
                            "hold", "length", "mix", "offset", "output" })
        expected.addArray (juce::StringArray { juce::String ("begin ") + id, juce::String ("set ") + id,
                                               juce::String ("end ") + id });

    EXPECT_EQ (log.events.joinIntoString (", "), expected.joinIntoString (", "));
}

TEST_F (FactoryPresets, IdentifiersTheTreeDoesNotKnowAreSkipped)
{
    DuneProcessor processor;
    // Built by hand and applied straight to the tree, since no factory preset holds an unknown
    // identifier. The two known values must still arrive.
    FactoryPreset preset { "Partial", { { "amount", 0.3f }, { "noSuchParameter", 1.0f }, { "mix", 0.25f } } };

    applyFactoryPreset (preset, processor.parameterTree);

    EXPECT_FLOAT_EQ (plainValue (processor, ParamIds::amount), 0.3f);
    EXPECT_FLOAT_EQ (plainValue (processor, ParamIds::mix), 0.25f);
}

TEST_F (FactoryPresets, OutOfRangeIndicesAreRefused)
{
    DuneProcessor processor;
    moveEverythingAway (processor);
    const auto before = saveState (processor);

    // Valid indices are 0 to 9, so -1 and 10 are the nearest ones outside on either side. The
    // saved bytes are compared afterwards, so a refused index may not change a setting or the
    // current program either.
    for (int index : { -1, 10, 1000, std::numeric_limits<int>::min() })
        EXPECT_FALSE (processor.applyPreset (index)) << index;

    EXPECT_EQ (saveState (processor), before);
}
} // namespace dune::test
