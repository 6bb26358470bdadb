/*
 * Checks that launchUrl passes its URL to the replacement currently installed and returns that
 * replacement's answer. Replacements are tied to scope: the innermost one takes the calls, and
 * leaving its block brings the outer one back.
 */
#include "AboutPanelFixture.h"

namespace release = quillbourne::release;

namespace
{
TEST (UrlLauncher, ReplacementSeesTheUrlAndAnswersForTheSystem)
{
    abouttest::RecordingLauncher recorder (false);

    EXPECT_FALSE (release::launchUrl (juce::URL ("https://example.org/a")));
    recorder.result = true;
    // createWithoutParsing keeps the text as given, so %20 must reach the launcher unchanged.
    EXPECT_TRUE (release::launchUrl (juce::URL::createWithoutParsing ("mailto:x@example.org?subject=a%20b")));

    EXPECT_EQ (recorder.urls, juce::StringArray ({ "https://example.org/a", "mailto:x@example.org?subject=a%20b" }));
}

TEST (UrlLauncher, ReplacementsNestAndRestore)
{
    abouttest::RecordingLauncher outer;

    {
        abouttest::RecordingLauncher inner (false);
        EXPECT_FALSE (release::launchUrl (juce::URL ("https://example.org/inner")));
        EXPECT_EQ (inner.urls.size(), 1);
    }

    EXPECT_TRUE (release::launchUrl (juce::URL ("https://example.org/outer")));
    EXPECT_EQ (outer.urls, juce::StringArray ({ "https://example.org/outer" }));
}

TEST (UrlLauncher, EmptyReplacementOpensNothing)
{
    abouttest::RecordingLauncher outer;

    {
        // An empty replacement still hides the outer one; the call fails instead of falling
        // through to it.
        release::ScopedUrlLauncher nothing ({});
        EXPECT_FALSE (release::launchUrl (juce::URL ("https://example.org/")));
    }

    EXPECT_TRUE (outer.urls.isEmpty());
}
} // namespace
