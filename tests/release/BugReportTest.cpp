/*
 * Checks the release code's texts against exact expected strings: the format name for a wrapper
 * type, the bug report, the mail URL carrying that report, the info text and the product table.
 * The wrapper type is the input that links most of them: its name becomes one line of the report,
 * and the percent-encoded report becomes the body of the mail URL. The tests share no state and
 * need no order. Product name, version and architecture are spelled out here, so a release that
 * changes them must change these strings too.
 */
#include "release/BugReport.h"
#include "release/FormatName.h"
#include "release/InfoText.h"
#include "release/ProductCatalogue.h"
#include "release/ReleaseSettings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace release = quillbourne::release;
using WrapperType = juce::AudioProcessor::WrapperType;

namespace
{
// Counts matches that don't overlap: each search resumes just behind the previous match, and a
// result of -1 ends the loop.
int countOccurrences (const juce::String& text, const juce::String& part)
{
    int count = 0;

    for (auto index = text.indexOf (part); index >= 0; index = text.indexOf (index + part.length(), part))
        ++count;

    return count;
}

TEST (FormatName, NamesVst3AudioUnitLv2AndTheStandaloneAppOnly)
{
    // The older VST type and AudioUnitv3 share the fallback text with the undefined type, so a
    // wrapper type has to be named explicitly to get its own label.
    const std::pair<WrapperType, const char*> cases[] = {
        { juce::AudioProcessor::wrapperType_VST3,       "VST3" },
        { juce::AudioProcessor::wrapperType_AudioUnit,  "AUv2" },
        { juce::AudioProcessor::wrapperType_Undefined,  "Format unavailable" },
        { juce::AudioProcessor::wrapperType_Standalone, "Standalone" },
        { juce::AudioProcessor::wrapperType_VST,        "Format unavailable" },
        { juce::AudioProcessor::wrapperType_AudioUnitv3, "Format unavailable" },
        { juce::AudioProcessor::wrapperType_LV2,        "LV2" },
    };

    for (const auto& [type, expected] : cases)
        EXPECT_EQ (release::formatName (type), expected) << static_cast<int> (type);

    // The standalone app's bug report and about text say so too.
    EXPECT_TRUE (release::makeBugReport (juce::AudioProcessor::wrapperType_Standalone).contains ("\r\nPlugin format: Standalone\r\n"));
    EXPECT_TRUE (release::makeInfoText (juce::AudioProcessor::wrapperType_Standalone).startsWith ("Dune 1.1.0  |  Standalone  |  "));
}

TEST (BugReport, IsTheTemplateWithCrLfLineEnds)
{
    // The operating system line is asked from the running machine, so the test passes on any
    // system version, while the architecture is fixed to x86_64.
    const auto expected = "Plugin: Dune\r\n"
                          "Version/build: 1.1.0\r\n"
                          "Operating system: " + juce::SystemStats::getOperatingSystemName() + "\r\n"
                          "Architecture: x86_64\r\n"
                          "Plugin format: VST3\r\n"
                          "Host and version: [fill in]\r\n"
                          "Type: [Feedback / Bug report]\r\n"
                          "\r\n"
                          "Message:\r\n"
                          "\r\n"
                          "Steps to reproduce (optional):\r\n"
                          "Expected behaviour:\r\n"
                          "Actual behaviour:\r\n";

    EXPECT_EQ (release::makeBugReport (juce::AudioProcessor::wrapperType_VST3), expected);
}

TEST (BugReport, OutsideAKnownFormatSaysSo)
{
    const auto report = release::makeBugReport (juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_TRUE (report.contains ("\r\nPlugin format: Format unavailable\r\n"));

    // Every line feed belongs to a CR LF pair.
    EXPECT_EQ (countOccurrences (report, "\n"), countOccurrences (report, "\r\n"));
    // One line end for each of the template's 13 lines, the two blank ones included.
    EXPECT_EQ (countOccurrences (report, "\r\n"), 13);
}

TEST (FeedbackMail, SubjectCarriesTheMakerProductVersionAndAnEnDash)
{
    // The en dash is given as its three UTF-8 bytes, which need fromUTF8: the plain String
    // constructor is meant for ASCII only.
    EXPECT_EQ (release::makeFeedbackSubject(),
               juce::String::fromUTF8 ("[QUILLBOURNE] Dune 1.1.0 \xe2\x80\x93 Feedback / Bug report"));
}

TEST (FeedbackMail, UrlEncodesSubjectAndBody)
{
    const auto url = release::makeFeedbackMailUrl (juce::AudioProcessor::wrapperType_VST3);
    const auto prefix = "mailto:" + release::supportEmailAddress() + "?subject=";

    ASSERT_TRUE (url.startsWith (prefix)) << url;

    const auto query = url.substring (prefix.length());
    // Splitting at the first "&body=" is unambiguous because an ampersand inside the subject would
    // have been encoded as %26.
    const auto subject = query.upToFirstOccurrenceOf ("&body=", false, false);
    const auto body = query.fromFirstOccurrenceOf ("&body=", false, false);

    EXPECT_EQ (subject, "%5BQUILLBOURNE%5D%20Dune%201.1.0%20%E2%80%93%20Feedback%20%2F%20Bug%20report");
    EXPECT_TRUE (body.startsWith ("Plugin%3A%20Dune%0D%0AVersion%2Fbuild%3A%201.1.0%0D%0A")) << body;
    EXPECT_TRUE (body.contains ("%0D%0APlugin%20format%3A%20VST3%0D%0A"));
    EXPECT_EQ (countOccurrences (body, "%0D%0A"), 13);
    // The same count as for the CR LF pairs above, so no encoded line feed stands without its
    // carriage return.
    EXPECT_EQ (countOccurrences (body, "%0A"), 13);

    // Nothing in subject or body that a mail client would read as syntax or show as "+".
    for (auto text : { subject, body })
        EXPECT_FALSE (text.containsAnyOf (" +&=?#\r\n[]")) << text;

    // Decoding must give back the report unchanged. This step alone would not notice spaces
    // written as "+", because removeEscapeChars turns those into spaces as well; the loop above
    // catches them.
    EXPECT_EQ (juce::URL::removeEscapeChars (body), release::makeBugReport (juce::AudioProcessor::wrapperType_VST3));
}

TEST (InfoText, HasIdentityTaglineAndMakerLines)
{
    const auto info = release::makeInfoText (juce::AudioProcessor::wrapperType_VST3);

    // Unlike the bug report, the info text separates its three lines with a bare line feed and has
    // none at the end.
    EXPECT_EQ (info, "Dune 1.1.0  |  VST3  |  x86_64\n"
                     "Shape gain movement with envelope and MIDI control.\n"
                     "QUILLBOURNE  |  Free to create. Pay if you love it.");

    EXPECT_TRUE (release::makeInfoText (juce::AudioProcessor::wrapperType_Undefined)
                     .startsWith ("Dune 1.1.0  |  Format unavailable  |  x86_64\n"));
}

TEST (ProductCatalogue, SevenRowsSortedByNameWithDuneAmongThem)
{
    ASSERT_EQ (release::productCatalogue.size(), 7u);

    int duneRows = 0;

    for (size_t i = 0; i < release::productCatalogue.size(); ++i)
    {
        const auto& row = release::productCatalogue[i];
        SCOPED_TRACE (row.name);

        // The stored length is kept beside the name in the table, so editing a name means updating
        // both.
        EXPECT_EQ (row.nameLength, std::strlen (row.name));
        EXPECT_GT (std::strlen (row.tagline), 0u);
        EXPECT_EQ (juce::String (row.slug), juce::String (row.slug).toLowerCase());
        EXPECT_FALSE (juce::String (row.slug).containsAnyOf (" /#?"));

        // Strictly less, so two rows with the same name fail too. strcmp compares bytes, which
        // puts upper-case letters before lower-case ones.
        if (i > 0)
            EXPECT_LT (std::strcmp (release::productCatalogue[i - 1].name, row.name), 0);

        if (std::strcmp (row.name, "Dune") == 0)
            ++duneRows;
    }

    EXPECT_EQ (duneRows, 1);
}

TEST (ProductCatalogue, OwnEntryIsDune)
{
    const auto own = release::findOwnCatalogueEntry();

    EXPECT_STREQ (own.name, "Dune");
    EXPECT_EQ (own.nameLength, 4u);
    EXPECT_STREQ (own.tagline, "Shape gain movement with envelope and MIDI control.");
    EXPECT_STREQ (own.slug, "dune");
}
} // namespace
