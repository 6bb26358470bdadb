/*
 * Feeds the processor's state restore with damaged, foreign and extreme data and checks what is
 * left behind. The fixture keeps a target with unusual settings and its saved bytes. Data that
 * must be rejected is judged by saving again and comparing bytes; data that may be accepted is
 * judged by the ranges of the resulting values. Where a case can change the target and another
 * follows, the original bytes are restored in between.
 */
#include "StateBlocks.h"

#include <cmath>
#include <random>
#include <string>

namespace dune::test
{
namespace
{
    /** A processor whose whole state differs from a fresh one and from every preset, so that
        any change a rejected restore made would show in its saved bytes. */
    class HostileState : public ::testing::Test
    {
    protected:
        // The order matters: selecting program 5 sets the preset's values, so the single edits
        // have to follow it or amount would go back to 0.60. The bytes are saved last, when all
        // the settings are in place.
        HostileState()
        {
            target.setCurrentProgram (5);
            setParameter (target, ParamIds::amount, 0.42f);
            setParameter (target, ParamIds::invert, 1.0f);
            setParameter (target, ParamIds::output, 3.3f);
            target.setUiScale (1.75f);
            target.setGrResponseMs (333.0f);
            target.setOutResponseMs (2222.0f);
            original = saveState (target);
        }

        void expectUnchanged (const juce::MemoryBlock& data, const juce::String& what)
        {
            restoreState (target, data);
            EXPECT_EQ (saveState (target), original) << what;
            restoreState (target, original); // keeps one failure from spilling into the next case
        }

        /** Whatever was accepted, every value the processor holds is usable. */
        void expectSane()
        {
            // Ten programs exist, so 0 to 9 are the valid ones. The other limits are the ranges of
            // the scale and of the two response times.
            EXPECT_GE (target.getCurrentProgram(), 0);
            EXPECT_LE (target.getCurrentProgram(), 9);
            EXPECT_GE (target.getUiScale(), 0.75f);
            EXPECT_LE (target.getUiScale(), 2.0f);
            EXPECT_GE (target.getGrResponseMs(), 100.0f);
            EXPECT_LE (target.getGrResponseMs(), 3000.0f);
            EXPECT_GE (target.getOutResponseMs(), 100.0f);
            EXPECT_LE (target.getOutResponseMs(), 3000.0f);

            for (const auto* id : kParameterIds)
            {
                // The limits come from the parameter itself, so this holds for each one without a
                // second table.
                const auto* parameter = target.parameterTree.getParameter (id);
                const auto& range = parameter->getNormalisableRange();
                const float value = plainValue (target, id);
                EXPECT_TRUE (std::isfinite (value)) << id;
                EXPECT_GE (value, range.start) << id;
                EXPECT_LE (value, range.end) << id;
            }
        }

        DuneProcessor target;
        // Serves both as the expected result of a rejected restore and as the data that resets the
        // target between cases.
        juce::MemoryBlock original;
    };

    // Writes two little-endian 32-bit numbers, then the text with its terminating zero. The length
    // is stored as given and not measured, so it can contradict the payload: with length 5 the
    // header announces 5 bytes although the 25 characters and the zero take 26. A length of
    // 0xffffffff becomes -1 in the cast.
    juce::MemoryBlock headerWithLength (juce::uint32 length, const char* payload)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt (static_cast<int> (length));
        out.writeString (payload);
        return out.getMemoryBlock();
    }

    // Puts all the opening tags before all the closing ones, so each element lies inside the one
    // before it. With an empty close the elements are left open: nested ("<a>", "", 3) gives
    // "<a><a><a>".
    juce::String nested (const std::string& open, const std::string& close, int depth)
    {
        std::string text; // juce::String appends rescan the whole string: quadratic here
        // At a depth of 200000 the 12 and 13 characters of the two tags add up to 5,000,000 bytes,
        // so the memory is taken once.
        text.reserve ((open.size() + close.size()) * static_cast<size_t> (depth));
        for (int i = 0; i < depth; ++i)
            text += open;
        for (int i = 0; i < depth; ++i)
            text += close;
        return juce::String (text);
    }

    // Decodes the saved bytes of a fresh processor back to XML, which gives text that is valid in
    // content but lacks the binary header.
    juce::String validStateXmlText()
    {
        DuneProcessor source;
        const auto saved = saveState (source);
        return juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()))
            ->toString();
    }
} // namespace

TEST_F (HostileState, NullOrEmptyDataIsIgnored)
{
    const char byte = 0;
    target.setStateInformation (nullptr, 100);
    target.setStateInformation (&byte, 0);
    target.setStateInformation (&byte, -8);
    // The pointer leads to a complete, valid state, so only the negative size can be the reason
    // for ignoring it. A size converted to unsigned without a check would become enormous.
    target.setStateInformation (original.getData(), -static_cast<int> (original.getSize()));

    EXPECT_EQ (saveState (target), original);
}

TEST_F (HostileState, RandomBytesAreIgnored)
{
    // A fixed seed makes each run try the same bytes, so a failing round can be repeated.
    std::mt19937 random (1234);

    for (int round = 0; round < 400; ++round)
    {
        const auto size = static_cast<size_t> (1 + random() % 2048);
        juce::MemoryBlock data (size);
        for (size_t i = 0; i < size; ++i)
            data[i] = static_cast<char> (random());

        // Half of the rounds carry a valid header, so the garbage reaches the XML parser.
        if (round % 2 == 1 && size > 8)
        {
            // The length is what remains after the 8 header bytes, so the header is consistent and
            // cannot be the reason for a rejection. The size check above guarantees that the
            // header fits and at least one byte follows it.
            const juce::uint32 header[] = { juce::ByteOrder::swapIfBigEndian (0x21324356u),
                                            juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (size - 8)) };
            data.copyFrom (header, 0, sizeof (header));
        }

        restoreState (target, data);
        // Stops at the first difference. As long as it passes, the target still equals the
        // original, so the rounds need no reset.
        ASSERT_EQ (saveState (target), original) << "round " << round;
    }
}

TEST_F (HostileState, ForeignOrMalformedXmlIsIgnored)
{
    const auto ourText = validStateXmlText();

    // Many of the payloads carry a scale of 2 or an amount of 1, both different from the target's
    // 1.75 and 0.42, so a restore that took anything from them would show. The nested entities
    // multiply: a stands for 10 characters, b for 80, c for 640 and d for 5120, so the eight uses
    // of d would expand to 40,960.
    const std::pair<juce::MemoryBlock, const char*> cases[] = {
        { juce::MemoryBlock (ourText.toRawUTF8(), ourText.getNumBytesAsUTF8()), "our XML without the binary header" },
        { wrapText (ourText.replace ("<PARAMETERS", "<Parameters").replace ("</PARAMETERS>", "</Parameters>")),
          "root tag differs in case" },
        { wrapText ("<FOO stateVersion=\"1\"><PARAM id=\"amount\" value=\"1\"/></FOO>"), "another root tag" },
        { wrapText ("<PARAM id=\"amount\" value=\"1\"/>"), "a parameter as the root" },
        { wrapText (""), "empty XML" },
        { wrapText ("not xml at all"), "text" },
        { wrapText ("<<<>>>"), "brackets" },
        { wrapText ("<PARAMETERS uiScale=\"2\"><PARAM id=\"amount\" value=\"1\"/>"), "unterminated root" },
        { wrapText ("<PARAMETERS uiScale=\"2 ><PARAM/></PARAMETERS>"), "unterminated attribute" },
        { headerWithLength (0, "<PARAMETERS uiScale=\"2\"/>"), "header with length 0" },
        { headerWithLength (0xffffffffu, "<PARAMETERS uiScale=\"2\"/>"), "header with a negative length" },
        { headerWithLength (5, "<PARAMETERS uiScale=\"2\"/>"), "header length shorter than the XML" },
        { headerWithLength (4000, "<PARAMETERS uiScale=\"2\"/>"), "header length longer than the data" },
        { wrapText (nested ("<PARAMETERS>", "</PARAMETERS>", 200000)), "200000 nested elements" },
        { wrapText ("<?xml version=\"1.0\"?><PARAMETERS uiScale=\"2\">" + nested ("<a>", "", 1022)),
          "the deepest unclosed nesting that reaches the parser" },
        { wrapText ("<PARAMETERS uiScale=\"2\" uiScale=\"0.8\"/>"), "repeated root attribute" },
        { wrapText ("<PARAMETERS><PARAM id=\"attack\" value=\"0.1\" value=\"140\"/></PARAMETERS>"),
          "repeated parameter value" },
        { wrapText ("<PARAMETERS uiScale=\"2\"><!-- a comment --></PARAMETERS>"), "comment" },
        { headerWithLength (27, "<PARAMETERS uiScale=\"2\">\xff\xff</PARAMETERS>"), "malformed UTF-8" },
        { wrapText (juce::CharPointer_UTF8 ("<PARAMETERS uiScale=\"2\" name=\"D\xc3\xbcne\"/>")), "non-ASCII text" },
        { wrapText ("<PARAMETERS uiScale=\"2\"><?pi?>text</PARAMETERS>"), "processing instruction before text" },
        { wrapText ("<!DOCTYPE PARAMETERS [<!ENTITY e \"&e;\">]><PARAMETERS uiScale=\"2\">&e;</PARAMETERS>"),
          "self-referencing entity" },
        { wrapText ("<!DOCTYPE PARAMETERS [<!ENTITY a \"xxxxxxxxxx\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                    "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                    "<PARAMETERS uiScale=\"2\">&d;&d;&d;&d;&d;&d;&d;&d;</PARAMETERS>"),
          "exponential entities" },
    };

    for (const auto& [data, what] : cases)
        expectUnchanged (data, what);
}

TEST_F (HostileState, TruncatedStateIsEitherIgnoredOrAppliedWhole)
{
    DuneProcessor source;
    // The source differs from the target in program, scale and response times, so a state that was
    // applied in part would equal neither the original nor the full one.
    source.setCurrentProgram (9);
    source.setUiScale (0.8f);
    source.setGrResponseMs (2900.0f);
    const auto full = saveState (source);

    int accepted = 0;

    for (size_t length = 0; length < full.getSize(); ++length)
    {
        // The buffer stays whole and only the stated size shrinks, so a reader that went past that
        // size would find the rest of the valid state.
        target.setStateInformation (full.getData(), static_cast<int> (length));
        const auto after = saveState (target);

        if (after != original)
        {
            ASSERT_EQ (after, full) << "partly applied at length " << length;
            ++accepted;
            // Without this reset the next rejected length would leave the accepted state in place
            // and be counted as another success.
            restoreState (target, original);
        }
    }

    // Only the cut that drops nothing but the terminating zero byte still holds the whole XML.
    EXPECT_EQ (accepted, 1);
}

TEST_F (HostileState, CorruptedStateNeverLeavesUnusableValues)
{
    DuneProcessor source;
    source.setCurrentProgram (3);
    const auto full = saveState (source);
    std::mt19937 random (99);

    for (int round = 0; round < 300; ++round)
    {
        auto data = full;
        // One to eight bytes are overwritten. The damage may hit the header, the markup or just a
        // digit, so the outcome can be a rejection or a changed value; only the ranges can be
        // checked.
        const int flips = 1 + static_cast<int> (random() % 8);

        for (int i = 0; i < flips; ++i)
            data[random() % data.getSize()] = static_cast<char> (random());

        restoreState (target, data);
        expectSane();
        // Each round starts from the same settings, so a failure depends on that round's bytes
        // alone.
        restoreState (target, original);
    }
}

TEST_F (HostileState, AbsurdAttributeValuesAreClamped)
{
    restoreState (target, editedState ([] (juce::XmlElement& xml)
    {
        xml.setAttribute ("stateVersion", "-99999999999999999999999");
        xml.setAttribute ("selectedPreset", "1e400");
        xml.setAttribute ("uiScale", "-nan");
        xml.setAttribute ("grResponseMs", "1e-400");
        // 300 digits: far beyond any range, yet parsed alike everywhere. JUCE 7.0.5 reads a
        // number of more than 999 integer digits as its first 18 digits on Linux but as
        // infinity with MinGW (which the restore then replaces by the default, not the maximum).
        xml.setAttribute ("outResponseMs", juce::String::repeatedString ("9", 300));

        for (auto* child : xml.getChildIterator())
            child->setAttribute ("value", "-1e400");
    }));

    expectSane();
    // The results tell clamping from falling back to a default. The preset number ends at the last
    // program, 9. The scale becomes 1.0, its default, since "-nan" has no nearest limit; the
    // target's own 1.75 is not kept. The value 1e-400 is too small for a double, reads as zero and
    // is raised to 100.
    EXPECT_EQ (target.getCurrentProgram(), 9);
    EXPECT_EQ (target.getUiScale(), 1.0f);
    EXPECT_EQ (target.getGrResponseMs(), 100.0f);
    EXPECT_EQ (target.getOutResponseMs(), 3000.0f);
    // The version is written afresh and not carried over from the restored data.
    EXPECT_EQ (target.parameterTree.state.getProperty ("stateVersion").toString(), "1");
}

TEST_F (HostileState, ThousandsOfDigitsGiveASettingInRange)
{
    // JUCE 7.0.5 reads a number of more than 999 integer digits as its first 18 digits on Linux
    // but as infinity with MinGW: either way the restored setting must be a sensible one.
    restoreState (target, editedState ([] (juce::XmlElement& xml)
    {
        xml.setAttribute ("outResponseMs", juce::String::repeatedString ("9", 5000));
        xml.setAttribute ("uiScale", juce::String::repeatedString ("9", 5000));
    }));

    expectSane();
    // Either reading leads to one of two values. Eighteen nines are finite and far above the
    // range, so they are clamped to 3000 and 2.0; infinity is replaced by the defaults, 900 and
    // 1.0.
    EXPECT_TRUE (target.getOutResponseMs() == 3000.0f || target.getOutResponseMs() == 900.0f) << target.getOutResponseMs();
    EXPECT_TRUE (target.getUiScale() == 2.0f || target.getUiScale() == 1.0f) << target.getUiScale();
}

TEST_F (HostileState, ExponentsTooLongForAnIntReadAsInfinityOrZero)
{
    // Eleven exponent digits: the number parser must neither overflow nor wrap the exponent
    // round to a small one. Infinity is not finite, so it gives the default; zero is clamped.
    restoreState (target, editedState ([] (juce::XmlElement& xml)
    {
        // The exponent is far above 2147483647, the largest 32-bit int, so it cannot be gathered
        // in one without a limit.
        xml.setAttribute ("uiScale", "1e99988079071");
        xml.setAttribute ("grResponseMs", "3e-99988079071");

        for (auto* child : xml.getChildIterator())
        {
            if (child->getStringAttribute ("id") == "focus")
                child->setAttribute ("value", "0.449e99988079071");
            if (child->getStringAttribute ("id") == "mix")
                child->setAttribute ("value", "5e-99988079071");
        }
    }));

    expectSane();
    EXPECT_EQ (target.getUiScale(), 1.0f);
    EXPECT_EQ (target.getGrResponseMs(), 100.0f);
    // The target held 0.30 for focus and 1.0 for mix before the restore, so neither zero is a
    // leftover. For focus it is the default that replaces infinity; for mix it is the value
    // itself, as the default there is 1.0.
    EXPECT_EQ (target.parameterTree.getRawParameterValue ("focus")->load(), 0.0f);
    EXPECT_EQ (target.parameterTree.getRawParameterValue ("mix")->load(), 0.0f);
}

TEST_F (HostileState, UnknownChildrenAndAttributesAreCarriedButDoNoHarm)
{
    restoreState (target, editedState ([] (juce::XmlElement& xml)
    {
        xml.setAttribute ("somethingElse", "x");
        // Has the shape of a real parameter entry, but its identifier belongs to none, so the
        // "nan" must not reach any parameter.
        auto* stranger = xml.createNewChildElement ("PARAM");
        stranger->setAttribute ("id", "noSuchParameter");
        stranger->setAttribute ("value", "nan");
        xml.createNewChildElement ("EXTRA")->setAttribute ("value", "1");

        // The framework reads any child whose id names a parameter, whatever its type.
        auto* otherType = xml.createNewChildElement ("OTHER");
        otherType->setAttribute ("id", "amount");
        otherType->setAttribute ("value", "nan");

        // A second entry for the same parameter: the framework uses the last one.
        auto* duplicate = xml.createNewChildElement ("PARAM");
        duplicate->setAttribute ("id", "mix");
        duplicate->setAttribute ("value", "0.5");
    }));

    expectSane();
    // The target was at program 5, so a 0 here shows that the restore was accepted and not
    // rejected because of the strangers.
    EXPECT_EQ (target.getCurrentProgram(), 0);
    // The "nan" from the differently named element gives the default of 0.5, not the 0.42 the
    // target had before.
    EXPECT_FLOAT_EQ (plainValue (target, ParamIds::amount), 0.5f);
    EXPECT_FLOAT_EQ (plainValue (target, ParamIds::mix), 0.5f);
}
} // namespace dune::test
