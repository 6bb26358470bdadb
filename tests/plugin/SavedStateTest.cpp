/*
 * Checks what a saved state contains and what a DuneProcessor makes of one when it is loaded. Most
 * tests save a source instance, edit the XML by removing entries, changing the version or writing
 * bad numbers, and restore it into a second instance. That target usually starts with settings
 * unlike the expected ones, so a value that was merely left alone cannot pass for a restored one.
 * Several tests then save the target again, because loading must also leave it able to write the
 * current format.
 */
#include "StateBlocks.h"

#include <cmath>
#include <limits>

namespace dune::test
{
namespace
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    /** Every parameter away from its default, and from every preset. */
    void setUnusualValues (DuneProcessor& processor)
    {
        // The values are in plain units: length and triggerMode take a choice index, switches take
        // 1 for on, and offset is in milliseconds.
        setParameters (processor, { { ParamIds::amount, 0.37f }, { ParamIds::length, 1.0f }, { ParamIds::attack, 0.61f },
                                    { ParamIds::hold, 0.23f }, { ParamIds::curve, 0.81f }, { ParamIds::groove, -0.31f },
                                    { ParamIds::mix, 0.44f }, { ParamIds::output, -6.3f }, { ParamIds::focus, 0.72f },
                                    { ParamIds::focusFreq, 333.0f }, { ParamIds::offset, -17.5f }, { ParamIds::triggerMode, 1.0f },
                                    { ParamIds::invert, 1.0f }, { ParamIds::bypass, 1.0f }, { ParamIds::delta, 1.0f },
                                    { ParamIds::autoGain, 1.0f } });
    }

    /** The saved state of `source` after setUnusualValues, as XML to edit. */
    std::unique_ptr<juce::XmlElement> unusualStateXml (DuneProcessor& source)
    {
        // The source itself keeps these values, so a test can compare the restored instance with
        // it directly.
        setUnusualValues (source);
        const auto saved = saveState (source);
        return juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    }
} // namespace

using SavedState = ::testing::Test;

TEST_F (SavedState, FreshInstanceSavesBinaryXmlWithTheFiveSettingsAndEveryParameter)
{
    DuneProcessor processor;
    const auto saved = saveState (processor);

    // JUCE puts a magic number and a length, four bytes each, ahead of the XML text. More than 8
    // bytes therefore means there is text, and that the header can be read.
    ASSERT_GT (saved.getSize(), 8u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (saved.getData()), 0x21324356u); // binary XML header

    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    // Null means the data was not recognised as binary XML; every check below needs the parsed
    // element.
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMETERS"));
    EXPECT_EQ (xml->getStringAttribute ("stateVersion"), "2");
    EXPECT_EQ (xml->getStringAttribute ("selectedPreset"), "0");
    EXPECT_EQ (xml->getDoubleAttribute ("uiScale"), 1.0);
    EXPECT_EQ (xml->getDoubleAttribute ("grResponseMs"), 900.0);
    EXPECT_EQ (xml->getDoubleAttribute ("outResponseMs"), 900.0);

    juce::StringArray ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_TRUE (child->hasTagName ("PARAM"));
        EXPECT_TRUE (child->hasAttribute ("value"));
        ids.add (child->getStringAttribute ("id"));
    }

    // The count and the lookups work together: with the right number of entries and every known ID
    // present, there is no room for a duplicate or an unknown one.
    EXPECT_EQ (ids.size(), (int) kNumParameters);
    for (const auto* id : kParameterIds)
        EXPECT_TRUE (ids.contains (id)) << id;
}

TEST_F (SavedState, SavingDoesNotTouchTheLiveTree)
{
    DuneProcessor processor;
    processor.setUiScale (1.5f);
    saveState (processor);

    // The five settings belong in the saved copy only. A fresh instance's live parameter tree must
    // be free of them even after a save.
    for (const auto* attribute : { "stateVersion", "selectedPreset", "uiScale", "grResponseMs", "outResponseMs" })
        EXPECT_FALSE (processor.parameterTree.state.hasProperty (attribute)) << attribute;
}

TEST_F (SavedState, RoundTripBetweenTwoInstancesRestoresEverything)
{
    DuneProcessor source;
    // The preset has to be selected first, because it sets parameters that setUnusualValues() then
    // overrides. The state thus holds index 7 with values that are not preset 7's, and a restore
    // that applied the preset again would fail below.
    source.selectPresetFromEditor (7);
    setUnusualValues (source);
    source.setUiScale (1.5f);
    source.setGrResponseMs (250.0f);
    source.setOutResponseMs (2000.0f);

    DuneProcessor target;
    restoreState (target, saveState (source));

    // Values are compared exactly, so saving them as text and reading them back must not lose any
    // precision.
    for (const auto* id : kParameterIds)
        EXPECT_EQ (plainValue (target, id), plainValue (source, id)) << id;

    EXPECT_EQ (target.getCurrentProgram(), 7);
    EXPECT_EQ (target.getUiScale(), 1.5f);
    EXPECT_EQ (target.getGrResponseMs(), 250.0f);
    EXPECT_EQ (target.getOutResponseMs(), 2000.0f);

    // The restored instance saves the same bytes, so a second save/load cycle changes nothing.
    EXPECT_EQ (saveState (target), saveState (source));
}

TEST_F (SavedState, SettersClampAndReplaceNonFiniteValues)
{
    DuneProcessor processor;

    // Finite values are limited to 0.75 to 2. NaN and both infinities give the default of 1, so
    // +inf does not end up at the upper limit.
    const std::pair<float, float> scales[] = {
        { 1.25f, 1.25f }, { 0.1f, 0.75f }, { 5.0f, 2.0f }, { nan, 1.0f }, { inf, 1.0f }, { -inf, 1.0f },
    };

    for (const auto& [input, expected] : scales)
    {
        // Starting each case from 1.5 shows that a bad input replaces the old value instead of
        // being ignored.
        processor.setUiScale (1.5f);
        processor.setUiScale (input);
        EXPECT_EQ (processor.getUiScale(), expected) << input;
    }

    // Both response times share the limits 100 to 3000 ms and the default 900. A huge finite
    // number is clamped, so -1.0e9 gives 100, while -inf gives 900.
    const std::pair<float, float> responseTimes[] = {
        { 250.0f, 250.0f }, { 10.0f, 100.0f }, { 1.0e9f, 3000.0f }, { -1.0e9f, 100.0f },
        { nan, 900.0f },    { inf, 900.0f },   { -inf, 900.0f },
    };

    for (const auto& [input, expected] : responseTimes)
    {
        // 2000 is valid but is no expected result, so a setter that ignored its input would be
        // noticed.
        processor.setGrResponseMs (2000.0f);
        processor.setOutResponseMs (2000.0f);
        processor.setGrResponseMs (input);
        processor.setOutResponseMs (input);
        EXPECT_EQ (processor.getGrResponseMs(), expected) << input;
        EXPECT_EQ (processor.getOutResponseMs(), expected) << input;
    }
}

/** One saved attribute edited (or removed with a null text) in an otherwise default state,
    restored into an instance whose settings are all away from the defaults. */
struct AttributeCase
{
    const char* attribute;
    // Text rather than a number, so that a case can hold content such as "five" or a value too
    // large for an int.
    const char* text;
    // The expected settings after the restore. All four are checked in each case, so damage to one
    // attribute must not spread to the others.
    int selectedPreset;
    float uiScale, grResponseMs, outResponseMs;
};

class SavedSettingsRestore : public ::testing::Test, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P (SavedSettingsRestore, IsClampedOrReplaced)
{
    const auto& c = GetParam();

    DuneProcessor target;
    // These starting values differ from those in the source state, so each result shows where it
    // came from: preset 3 can only mean that the current one was kept.
    target.setCurrentProgram (3);
    target.setUiScale (1.25f);
    target.setGrResponseMs (500.0f);
    target.setOutResponseMs (1500.0f);

    restoreState (target, editedState ([&] (juce::XmlElement& xml)
    {
        // A null text stands for an attribute that is absent, which is not the same as an empty
        // one.
        if (c.text == nullptr)
            xml.removeAttribute (c.attribute);
        else
            xml.setAttribute (c.attribute, c.text);
    }));

    // A number is truncated and held to 0 to 9: 4.7 gives 4, -3 gives 0, and both 42 and inf give
    // 9. NaN keeps the current preset, while text without a number, such as "five", reads as 0.
    EXPECT_EQ (target.getCurrentProgram(), c.selectedPreset);
    // Unlike the preset index, an infinite scale gives the default. 1e300 is finite as a double
    // but too large for a float, so it has to be limited before it is narrowed; otherwise it would
    // turn infinite and give 1 instead of 2.
    EXPECT_EQ (target.getUiScale(), c.uiScale);
    // The response times follow the same rule as the scale: 1e6 is clamped to 3000, whereas inf
    // falls back to 900.
    EXPECT_EQ (target.getGrResponseMs(), c.grResponseMs);
    EXPECT_EQ (target.getOutResponseMs(), c.outResponseMs);
}

// The source state is a fresh instance's: preset 0, scale 1, both response times 900 ms.
// A missing "selectedPreset" keeps the current preset (3); the other settings fall back to
// their defaults.
INSTANTIATE_TEST_SUITE_P (Cases, SavedSettingsRestore, ::testing::Values (
    AttributeCase { "selectedPreset", "42",                   9, 1.0f,  900.0f,  900.0f },
    AttributeCase { "selectedPreset", "-3",                   0, 1.0f,  900.0f,  900.0f },
    AttributeCase { "selectedPreset", "9",                    9, 1.0f,  900.0f,  900.0f },
    AttributeCase { "selectedPreset", "4.7",                  4, 1.0f,  900.0f,  900.0f },
    AttributeCase { "selectedPreset", "99999999999999999999", 9, 1.0f,  900.0f,  900.0f },
    AttributeCase { "selectedPreset", "-2147483648",          0, 1.0f,  900.0f,  900.0f },
    AttributeCase { "selectedPreset", "inf",                  9, 1.0f,  900.0f,  900.0f },
    AttributeCase { "selectedPreset", "nan",                  3, 1.0f,  900.0f,  900.0f },
    AttributeCase { "selectedPreset", "five",                 0, 1.0f,  900.0f,  900.0f },
    AttributeCase { "selectedPreset", nullptr,                3, 1.0f,  900.0f,  900.0f },
    AttributeCase { "uiScale",        "5",                    0, 2.0f,  900.0f,  900.0f },
    AttributeCase { "uiScale",        "0.1",                  0, 0.75f, 900.0f,  900.0f },
    AttributeCase { "uiScale",        "1.5",                  0, 1.5f,  900.0f,  900.0f },
    AttributeCase { "uiScale",        "1e300",                0, 2.0f,  900.0f,  900.0f },
    AttributeCase { "uiScale",        "nan",                  0, 1.0f,  900.0f,  900.0f },
    AttributeCase { "uiScale",        "-inf",                 0, 1.0f,  900.0f,  900.0f },
    AttributeCase { "uiScale",        nullptr,                0, 1.0f,  900.0f,  900.0f },
    AttributeCase { "grResponseMs",   "10",                   0, 1.0f,  100.0f,  900.0f },
    AttributeCase { "grResponseMs",   "250",                  0, 1.0f,  250.0f,  900.0f },
    AttributeCase { "grResponseMs",   "1e6",                  0, 1.0f,  3000.0f, 900.0f },
    AttributeCase { "grResponseMs",   "inf",                  0, 1.0f,  900.0f,  900.0f },
    AttributeCase { "grResponseMs",   nullptr,                0, 1.0f,  900.0f,  900.0f },
    AttributeCase { "outResponseMs",  nullptr,                0, 1.0f,  900.0f,  900.0f },
    AttributeCase { "outResponseMs",  "3001",                 0, 1.0f,  900.0f,  3000.0f },
    AttributeCase { "outResponseMs",  "-5",                   0, 1.0f,  900.0f,  100.0f },
    AttributeCase { "outResponseMs",  "NaN",                  0, 1.0f,  900.0f,  900.0f }));

TEST_F (SavedState, MissingOrOldVersionLoadsAsVersionOne)
{
    // A null text removes the version from the saved XML; a null restoredVersion means the live
    // tree must not have the property after loading.
    struct Case { const char* text; const char* restoredVersion; };
    const Case cases[] = {
        { nullptr, nullptr }, // unmarked: loads, nothing added
        { "0",     "1" },
        { "-5",    "1" },
        { "nan",   "1" },
        { "1",     "1" },
    };

    for (const auto& c : cases)
    {
        // Names the case in any failure message; a null text needs a substitute because it cannot
        // be printed as a string.
        SCOPED_TRACE (c.text == nullptr ? "missing" : c.text);

        DuneProcessor source;
        setUnusualValues (source);
        const auto saved = saveState (source);
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
        if (c.text == nullptr)
            xml->removeAttribute ("stateVersion");
        else
            xml->setAttribute ("stateVersion", c.text);

        DuneProcessor target;
        restoreState (target, wrapXml (*xml));

        // Whatever the version mark says, the parameter values have to arrive unchanged.
        for (const auto* id : kParameterIds)
            EXPECT_EQ (plainValue (target, id), plainValue (source, id)) << id;

        // A version that is present stays in the live tree after the restore, with 0, -5 and nan
        // all corrected to 1. An absent one is not invented.
        const auto& state = target.parameterTree.state;
        if (c.restoredVersion == nullptr)
            EXPECT_FALSE (state.hasProperty ("stateVersion"));
        else
            EXPECT_EQ (state.getProperty ("stateVersion").toString(), c.restoredVersion);

        // Whatever was loaded, the next save is in today's format.
        const auto resaved = saveState (target);
        EXPECT_EQ (juce::AudioProcessor::getXmlFromBinary (resaved.getData(), static_cast<int> (resaved.getSize()))
                       ->getStringAttribute ("stateVersion"),
                   "2");
    }
}

TEST_F (SavedState, ANewerStateOpensWhatItKnowsAndKeepsTheRestForTheNextSave)
{
    DuneProcessor source;
    auto xml = unusualStateXml (source);
    // A version above the current 2 must not make the loader reject the state.
    xml->setAttribute ("stateVersion", "7");
    // Two kinds of unknown content are added: an attribute on the root, and further down a whole
    // parameter entry.
    xml->setAttribute ("futureSetting", "wide");
    auto* future = xml->createNewChildElement ("PARAM");
    future->setAttribute ("id", "futureKnob");
    future->setAttribute ("value", 0.25);

    DuneProcessor target;
    restoreState (target, wrapXml (*xml));

    for (const auto* id : kParameterIds)
        EXPECT_EQ (plainValue (target, id), plainValue (source, id)) << id;

    const auto resaved = saveState (target);
    const auto again = juce::AudioProcessor::getXmlFromBinary (resaved.getData(), static_cast<int> (resaved.getSize()));
    ASSERT_NE (again, nullptr);
    // The mark goes back to 2 because the file is now written in this format, even though the
    // unknown parts travel along.
    EXPECT_EQ (again->getStringAttribute ("stateVersion"), "2");
    EXPECT_EQ (again->getStringAttribute ("futureSetting"), "wide");
    const auto* kept = again->getChildByAttribute ("id", "futureKnob");
    // The check after this one dereferences the entry, so a lost one has to end the test here.
    ASSERT_NE (kept, nullptr) << "what this Dune does not know is saved again";
    EXPECT_EQ (kept->getDoubleAttribute ("value"), 0.25);
}

TEST_F (SavedState, AVersionOneStateSetsTheNewerParametersToTheirDefaults)
{
    DuneProcessor source;
    auto xml = unusualStateXml (source);
    xml->setAttribute ("stateVersion", "1");
    // Entries are found by ID, but which ones count as newer is decided by position in
    // kParameterIds. This split holds only while later parameters are added after the first
    // kDune10ParameterCount.
    for (size_t i = kDune10ParameterCount; i < kNumParameters; ++i)
        xml->removeChildElement (xml->getChildByAttribute ("id", kParameterIds[i]), true);

    DuneProcessor target;
    // Without this step the newer parameters would already be at their defaults, and the final
    // loop would pass even if the restore did nothing to them.
    for (size_t i = kDune10ParameterCount; i < kNumParameters; ++i)
    {
        const auto* parameter = target.parameterTree.getParameter (kParameterIds[i]);
        // Picks the end of the range farther from the default: a normalised default of 0 becomes
        // 1, and one of 0.5 or above becomes 0. The result is converted because setParameter()
        // takes plain units.
        setParameter (target, kParameterIds[i], parameter->convertFrom0to1 (parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f));
    }

    restoreState (target, wrapXml (*xml));

    // The older parameters are still in the state, so they have to come from it and not from the
    // defaults.
    for (size_t i = 0; i < kDune10ParameterCount; ++i)
        EXPECT_EQ (plainValue (target, kParameterIds[i]), plainValue (source, kParameterIds[i])) << kParameterIds[i];

    for (size_t i = kDune10ParameterCount; i < kNumParameters; ++i)
    {
        const auto* parameter = target.parameterTree.getParameter (kParameterIds[i]);
        // Both sides come from the same conversion of a normalised value, so they can be compared
        // exactly.
        EXPECT_EQ (plainValue (target, kParameterIds[i]), parameter->convertFrom0to1 (parameter->getDefaultValue())) << kParameterIds[i];
    }
}

TEST_F (SavedState, SavedParameterValuesAreRepairedBeforeTheyReachTheParameters)
{
    // expected is in plain units, so a length of 4 is the index of the last choice, 1/2.
    struct Case { const char* id; const char* text; float expected; };
    const Case cases[] = {
        { "amount",    "nan",    0.5f },   // not finite: the default
        { "focusFreq", "inf",    140.0f },
        { "output",    "-inf",   0.0f },
        { "groove",    "1e30",   0.5f },   // finite: clamped to the range
        { "offset",    "-1e30",  -50.0f },
        { "length",    "77",     4.0f },
        { "bypass",    "nan",    0.0f },
        { "mix",       "0.25",   0.25f },  // a valid value passes unchanged
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        DuneProcessor target;
        // Moves the target off its defaults first: amount starts at 0.37 and bypass at on, so 0.5
        // and off can only come from the restore.
        setUnusualValues (target);

        restoreState (target, editedState ([&] (juce::XmlElement& xml)
        {
            // Only the entry under test is changed; the rest of the state stays valid.
            for (auto* child : xml.getChildIterator())
                if (child->getStringAttribute ("id") == c.id)
                    child->setAttribute ("value", c.text);
        }));

        // The tolerance allows for rounding when a value passes through the parameter's normalised
        // range and back.
        EXPECT_NEAR (plainValue (target, c.id), c.expected, 1.0e-4f);
        // getValue() is the normalised value that the host sees, so it is checked separately from
        // the plain one.
        EXPECT_TRUE (std::isfinite (target.parameterTree.getParameter (c.id)->getValue()));
    }
}

TEST_F (SavedState, ParameterMissingFromTheStateReturnsToItsDefault)
{
    DuneProcessor target;
    // Sets amount to 0.37, so an entry that was simply skipped would leave that value behind
    // instead of 0.5.
    setUnusualValues (target);

    restoreState (target, editedState ([] (juce::XmlElement& xml)
    {
        // The second argument also deletes the removed element, which would otherwise be left
        // without an owner.
        xml.removeChildElement (xml.getChildByAttribute ("id", "amount"), true);
    }));

    // The framework gives a parameter that has no entry in a replaced state its default.
    EXPECT_FLOAT_EQ (plainValue (target, ParamIds::amount), 0.5f);
    EXPECT_FLOAT_EQ (plainValue (target, ParamIds::mix), 1.0f); // the others come from the state
}
} // namespace dune::test
