// The preset file: what it holds, the round trip through a fresh instance, and a table of
// files a user may be handed, each either usable (with defaults, clamping and a warning) or
// refused with a one-line reason.

#include "PresetHome.h"
#include "StateBlocks.h"

#include "plugin/UserPresetParameters.h"
#include "plugin/UserPresetValues.h"
#include "release/ReleaseSettings.h"

#include <limits>

namespace dune::test
{
namespace
{
    /** Every preset parameter away from its default; Bypass and Delta on, which a preset must
        neither save nor change. */
    void setEverythingAwayFromDefaults (DuneProcessor& processor)
    {
        // These are plain values, not normalised ones: output is -6.3, focusFreq is 333, and the
        // choice parameter length takes the index 2. The tests depend on them being off their
        // defaults, so that a load which resets, skips or leaves a setting can be told apart.
        setParameters (processor, { { ParamIds::amount, 0.37f }, { ParamIds::length, 2.0f }, { ParamIds::attack, 0.61f },
                                    { ParamIds::hold, 0.23f }, { ParamIds::curve, 0.81f }, { ParamIds::groove, -0.31f },
                                    { ParamIds::mix, 0.44f }, { ParamIds::output, -6.3f }, { ParamIds::focus, 0.72f },
                                    { ParamIds::focusFreq, 333.0f }, { ParamIds::offset, -17.5f }, { ParamIds::triggerMode, 1.0f },
                                    { ParamIds::invert, 1.0f }, { ParamIds::bypass, 1.0f }, { ParamIds::delta, 1.0f },
                                    { ParamIds::autoGain, 1.0f } });
    }

    // The text goes in as raw bytes with an explicit length and no juce::String in between, so a
    // stray byte such as 0xff in the table below reaches the reader unchanged.
    presets::PresetReadResult read (const std::string& text)
    {
        return readUserPresetText (text.data(), text.size());
    }

    /** Reads and, when usable, chooses the preset in the editor's way. */
    presets::PresetReadResult load (DuneProcessor& processor, const std::string& text)
    {
        auto result = read (text);

        // A refused file has no preset, so the processor is never touched for it. The result is
        // returned either way, which lets the caller check the error or the warning as well as the
        // processor.
        if (result.preset.has_value())
            processor.selectUserPresetFromEditor ("Loaded", resolveUserPresetValues (*result.preset, processor.parameterTree));

        return result;
    }

    // Puts the given elements inside a root that says it was written by version 1.0.0. That
    // version matters: settings added later are then not reported as missing, which the expected
    // counts of 13 rely on. Passing rootAttributes replaces the default stateVersion, so "" yields
    // a file that gives no format at all.
    std::string presetWith (const std::string& params, const std::string& rootAttributes = "stateVersion=\"1\"")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DunePreset product=\"Dune\" version=\"1.0.0\" "
             + rootAttributes + ">\n" + params + "</DunePreset>\n";
    }

    // getDefaultValue is normalised to 0..1, so it is converted back here before it can be
    // compared with plainValue.
    float defaultOf (DuneProcessor& processor, const char* id)
    {
        const auto* parameter = processor.parameterTree.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    }
} // namespace

using UserPresetFile = ::testing::Test;

// Builds the preset text and the project state from the same processor, then looks up each PARAM
// of the preset by id in the state. Bypass and Delta are switched on beforehand, so their absence
// cannot come from being at their defaults.
TEST_F (UserPresetFile, HoldsEveryParameterButBypassAndDeltaAsTheSavedStateWritesThem)
{
    DuneProcessor processor;
    setEverythingAwayFromDefaults (processor);

    const auto text = makeUserPresetText (processor.parameterTree);
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr) << text;
    EXPECT_EQ (xml->getTagName(), "DunePreset");
    EXPECT_EQ (xml->getStringAttribute ("product"), "Dune");
    EXPECT_EQ (xml->getStringAttribute ("version"), quillbourne::release::productVersion());
    EXPECT_EQ (xml->getStringAttribute ("stateVersion"), "1");

    // The saved state's own text for each value: the file is what a project would hold.
    const auto state = juce::AudioProcessor::getXmlFromBinary (saveState (processor).getData(),
                                                                 static_cast<int> (saveState (processor).getSize()));
    // The block whose data was parsed above is a temporary that lives until the end of that
    // statement. The returned XML holds its own copy, so it can be used from here on.
    ASSERT_NE (state, nullptr);

    juce::StringArray ids;
    for (const auto* param : xml->getChildIterator())
    {
        const auto id = param->getStringAttribute ("id");
        ids.add (id);
        const auto* saved = state->getChildByAttribute ("id", id);
        ASSERT_NE (saved, nullptr) << id;
        // Compares text, not numbers: "2" against "2.0" would fail although both mean the same
        // value.
        EXPECT_EQ (param->getStringAttribute ("value"), saved->getStringAttribute ("value")) << id;
    }

    // StringArray equality depends on order, so this also fixes the order of the elements in the
    // file and catches an id written twice.
    EXPECT_EQ (ids, userPresetParameterIds());
    EXPECT_EQ (ids.size(), (int) kNumParameters - 2);
    // Stated separately from the comparison with userPresetParameterIds, which would still pass if
    // that list and the file both wrongly held these two.
    EXPECT_FALSE (ids.contains ("bypass") || ids.contains ("delta"));
    EXPECT_TRUE (text.contains ("<PARAM id=\"length\" value=\"2.0\"/>")) << text;
}

// The second instance starts at its defaults, so a setting moved in the original but lost on the
// way would show up as a difference.
TEST_F (UserPresetFile, RoundTripThroughAFreshInstanceGivesTheSamePlainValues)
{
    DuneProcessor original;
    setEverythingAwayFromDefaults (original);
    const auto text = makeUserPresetText (original.parameterTree).toStdString();

    DuneProcessor fresh;
    const auto result = load (fresh, text);
    ASSERT_TRUE (result.preset.has_value()) << result.error;
    EXPECT_TRUE (result.preset->warning().isEmpty()) << result.preset->warning();

    // The comparison is exact, without a tolerance, so the text must carry enough digits to give
    // back the same float.
    for (const auto& id : userPresetParameterIds())
        EXPECT_EQ (plainValue (fresh, id.toRawUTF8()), plainValue (original, id.toRawUTF8())) << id;

    // Listening states stay as the user had them.
    EXPECT_EQ (plainValue (fresh, ParamIds::bypass), 0.0f);
    // Delta was 1 in the original when its text was made, so 0 here shows that the file did not
    // carry it over.
    EXPECT_EQ (plainValue (fresh, ParamIds::delta), 0.0f);
}

TEST_F (UserPresetFile, HostileFilesAreRefusedWithAReasonAndChangeNothing)
{
    // A genuine preset text that the two truncation cases cut. The second loses only its final
    // closing tag and still holds every PARAM, yet it must be refused too.
    std::string ours;
    {
        DuneProcessor processor;
        setEverythingAwayFromDefaults (processor);
        ours = makeUserPresetText (processor.parameterTree).toStdString();
    }

    // The opening and closing tags are right, so the file does not look cut short; only the 5000
    // brackets between them give a reason to refuse it.
    const std::string deepNesting = "<DunePreset>" + std::string (5000, '<') + "</DunePreset>";

    // Each row pairs the bytes with the reason expected for them, so a file refused for a
    // different reason fails as well. The last row pads with exactly maxFileBytes spaces, and the
    // surrounding root element takes it over the limit.
    const struct
    {
        const char* what;
        std::string bytes;
        const char* reason;     // a word the one-line message must contain
    } cases[] = {
        { "empty", "", "empty" },
        { "not XML", "just some words\n", "not a Dune preset" },
        { "truncated in the middle", ours.substr (0, ours.size() / 2), "cut short" },
        { "truncated before the last closing tag", ours.substr (0, ours.rfind ("</")), "cut short" },
        { "another plug-in's preset", "<?xml version=\"1.0\"?>\n<OtherSynthPreset><PARAM id=\"amount\" value=\"1\"/></OtherSynthPreset>", "not a Dune preset" },
        { "root in other case", "<dunepreset stateVersion=\"1\"><PARAM id=\"amount\" value=\"1\"/></dunepreset>", "not a Dune preset" },
        { "saved state instead", "<PARAMETERS stateVersion=\"1\"><PARAM id=\"amount\" value=\"1\"/></PARAMETERS>", "not a Dune preset" },
        { "newer Dune", presetWith ("<PARAM id=\"amount\" value=\"1\"/>", "stateVersion=\"2\""), "newer Dune" },
        { "format not a number", presetWith ("", "stateVersion=\"soon\""), "format" },
        { "format not finite", presetWith ("", "stateVersion=\"nan\""), "format" },
        // Found by the preset fuzzer: the format number was quoted with its line breaks.
        { "newer format with a line break", presetWith ("", "stateVersion=\"2&#10;\""), "newer Dune" },
        { "unknown format with a line break", presetWith ("", "stateVersion=\"so\non\""), "format" },
        { "one id twice", presetWith ("<PARAM id=\"amount\" value=\"1\"/><PARAM id=\"amount\" value=\"0\"/>"), "twice" },
        { "bytes outside ASCII", presetWith ("<PARAM id=\"amount\" value=\"1\"/><X a=\"\xc3\xa9\xff\"/>"), "not plain XML" },
        { "inner processing instruction (would loop the parser)", presetWith ("<PARAM id=\"amount\" value=\"1\"><?pi x?>text</PARAM>"), "not plain XML" },
        { "entity expansion", "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><DunePreset>&b;</DunePreset>", "not plain XML" },
        { "deep nesting", deepNesting, "not plain XML" },
        { "broken XML with the right ending", "<DunePreset stateVersion=\"1\"><PARAM id=\"amount\" value=\"1\"</DunePreset>", "XML is broken" },
        { "too large", presetWith (std::string (presets::maxFileBytes, ' ')), "too large" },
    };

    for (const auto& c : cases)
    {
        DuneProcessor processor;
        // Away from the defaults, a refused load that reset the parameters would change the saved
        // state; on a fresh instance it would go unnoticed.
        setEverythingAwayFromDefaults (processor);
        const auto before = saveState (processor);

        const auto result = load (processor, c.bytes);

        EXPECT_FALSE (result.preset.has_value()) << c.what;
        EXPECT_TRUE (result.error.containsIgnoreCase (c.reason)) << c.what << ": " << result.error;
        EXPECT_FALSE (result.error.containsChar ('\n')) << c.what;
        // Compares the whole saved block, which covers Bypass, Delta and the chosen preset's name
        // as well as the sound.
        EXPECT_EQ (saveState (processor), before) << c.what;
    }
}

TEST_F (UserPresetFile, UsableFilesTakeDefaultsAndClampAndSayWhatWasSkipped)
{
    // The value before each load is the one from setEverythingAwayFromDefaults, so the "missing
    // id" row expects focusFreq to go from 333 to its default, not to stay put. Text that merely
    // starts with a number, "0.3 or so", also gives the default and not 0.3, while length 17 is
    // clamped to the last choice, 4.
    const struct
    {
        const char* what;
        std::string params;
        const char* id;
        float expected;         // NaN: the parameter's default
        const char* warning;    // a word the warning must contain; empty: no warning beyond missing ids
    } cases[] = {
        { "unknown id", "<PARAM id=\"wobble\" value=\"3\"/><PARAM id=\"amount\" value=\"0.25\"/>", ParamIds::amount, 0.25f, "wobble" },
        { "unknown element", "<Comment text=\"mine\"/><PARAM id=\"amount\" value=\"0.25\"/>", ParamIds::amount, 0.25f, "" },
        { "missing id", "<PARAM id=\"amount\" value=\"0.25\"/>", ParamIds::focusFreq, std::numeric_limits<float>::quiet_NaN(), "13 missing settings" },
        { "NaN", "<PARAM id=\"amount\" value=\"nan\"/>", ParamIds::amount, std::numeric_limits<float>::quiet_NaN(), "" },
        { "infinity", "<PARAM id=\"output\" value=\"-inf\"/>", ParamIds::output, std::numeric_limits<float>::quiet_NaN(), "" },
        { "not a number", "<PARAM id=\"curve\" value=\"0.3 or so\"/>", ParamIds::curve, std::numeric_limits<float>::quiet_NaN(), "" },
        { "above the range", "<PARAM id=\"focusFreq\" value=\"1e9\"/>", ParamIds::focusFreq, 0.0f, "" },
        { "below the range", "<PARAM id=\"offset\" value=\"-5000\"/>", ParamIds::offset, 0.0f, "" },
        { "choice beyond its list", "<PARAM id=\"length\" value=\"17\"/>", ParamIds::length, 4.0f, "" },
        { "no format given", "<PARAM id=\"amount\" value=\"0.75\"/>", ParamIds::amount, 0.75f, "" },
    };

    for (const auto& c : cases)
    {
        DuneProcessor processor;
        setEverythingAwayFromDefaults (processor);

        // Only this row drops stateVersion from the root; a file without it must still be usable,
        // unlike one whose format cannot be read.
        const auto text = std::string (c.what) == "no format given" ? presetWith (c.params, "") : presetWith (c.params);
        const auto result = load (processor, text);
        ASSERT_TRUE (result.preset.has_value()) << c.what << ": " << result.error;

        auto expected = c.expected;
        // NaN compares unequal even to itself, so the marker has to be found with isnan.
        if (std::isnan (expected))
            expected = defaultOf (processor, c.id);
        else if (std::string (c.what) == "above the range" || std::string (c.what) == "below the range")
        {
            // The two range rows carry 0 only as a filler. The real limit is read from the
            // parameter, so the test keeps working when a range is changed.
            const auto& range = processor.parameterTree.getParameter (c.id)->getNormalisableRange();
            expected = std::string (c.what) == "above the range" ? range.end : range.start;
        }

        EXPECT_NEAR (plainValue (processor, c.id), expected, 1.0e-4f) << c.what;
        EXPECT_TRUE (std::isfinite (plainValue (processor, c.id))) << c.what;
        EXPECT_TRUE (result.preset->warning().contains (c.warning)) << c.what << ": " << result.preset->warning();
        // Bypass was switched on before the load and must still be on after it.
        EXPECT_EQ (plainValue (processor, ParamIds::bypass), 1.0f) << c.what;
    }
}

// Needs no processor, since the warning comes from reading alone.
TEST_F (UserPresetFile, WarningsStayOnOneLineAndNameTheSettings)
{
    const auto result = read (presetWith ("<PARAM id=\"a1\" value=\"1\"/><PARAM id=\"a2\" value=\"1\"/><PARAM id=\"a3\" value=\"1\"/>"
                                          "<PARAM id=\"a4\" value=\"1\"/><PARAM id=\"a5\" value=\"1\"/><PARAM id=\"amount\" value=\"1\"/>"));
    ASSERT_TRUE (result.preset.has_value());

    const auto warning = result.preset->warning();
    // All five ids are kept in the result, though the warning text names the first four and then
    // writes "...".
    EXPECT_EQ (result.preset->unknownIds.size(), 5);
    // A 1.0.0 file is expected to hold 14 settings; amount is the only one given, which leaves 13.
    EXPECT_EQ (result.preset->missingIds.size(), 13);
    EXPECT_TRUE (warning.startsWith ("Skipped 5 unknown settings (a1, a2, a3, a4, ...)")) << warning;
    EXPECT_TRUE (warning.contains ("13 missing settings took their defaults")) << warning;
    EXPECT_FALSE (warning.containsChar ('\n'));
}

TEST_F (UserPresetFile, ADune10PresetTakesTheLaterSettingsDefaultsWithoutAWarning)
{
    std::string all;
    // Takes the first kDune10ParameterCount ids, so parameters added later must come after these
    // in kParameterIds. Bypass and Delta are filtered out because presets do not hold them.
    for (size_t i = 0; i < kDune10ParameterCount; ++i)
        if (presets::presetHoldsParameter (kParameterIds[i]))
            all += "<PARAM id=\"" + std::string (kParameterIds[i]) + "\" value=\"0\"/>";

    DuneProcessor processor;
    // Moved first, so that a load which left Feel alone would keep 2 and fail the last check on
    // this processor.
    setParameter (processor, ParamIds::feel, 2.0f);
    const auto fromDune10 = load (processor, presetWith (all));
    ASSERT_TRUE (fromDune10.preset.has_value()) << fromDune10.error;
    EXPECT_EQ (fromDune10.preset->warning(), "");
    EXPECT_EQ (plainValue (processor, ParamIds::feel), defaultOf (processor, ParamIds::feel));

    // A file that does not say which Dune wrote it is told what it lacks.
    const auto unsigned_ = read ("<DunePreset stateVersion=\"1\">" + all + "</DunePreset>");
    ASSERT_TRUE (unsigned_.preset.has_value()) << unsigned_.error;
    // The opening bracket in the searched text means feel must be the first missing setting named.
    EXPECT_TRUE (unsigned_.preset->warning().contains ("(feel")) << unsigned_.preset->warning();
}

TEST_F (UserPresetFile, AnUnknownIdWithLineBreaksStillGivesAOneLineWarning)
{
    // Found by the preset fuzzer: an id broken over lines, in the file's own bytes or as a
    // character reference, was quoted as it stood.
    const auto result = read (presetWith ("<PARAM id=\"g\r\n  x\" value=\"1\"/><PARAM id=\"t&#10;&#9;y\" value=\"1\"/>"));
    ASSERT_TRUE (result.preset.has_value()) << result.error;

    const auto warning = result.preset->warning();
    EXPECT_EQ (result.preset->unknownIds.size(), 2) << warning;

    // Checks every character against 0x20 and not just for line feeds, since the ids also bring in
    // a carriage return and a tab.
    for (const auto c : warning)
        EXPECT_GE ((int) c, 0x20) << warning;
}
} // namespace dune::test
