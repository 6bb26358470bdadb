// A copy to the clipboard is tried again, with its read-back, when another program held the
// clipboard for a moment: the retry rule itself, and the copy on a real X clipboard.

#include "release/ClipboardText.h"
#include "support/DesktopWindows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace release = quillbourne::release;

namespace
{
struct RetryCase
{
    const char* why;
    int succeedsOnTry;      // 0: never
    bool expected;
    int expectedAttempts;
};

class CopyRetries : public ::testing::TestWithParam<RetryCase> {};

TEST_P (CopyRetries, TriesUntilOneSucceedsAndNoMoreThanAllowed)
{
    const auto& c = GetParam();
    int attempts = 0;

    const auto result = release::tryRepeatedly (release::copyTries, 1, [&]
    {
        ++attempts;
        return attempts == c.succeedsOnTry;
    });

    EXPECT_EQ (result, c.expected) << c.why;
    EXPECT_EQ (attempts, c.expectedAttempts) << c.why;
}

INSTANTIATE_TEST_SUITE_P (Table, CopyRetries, ::testing::Values (
    RetryCase { "the clipboard was free",                 1, true,  1 },
    RetryCase { "held for a moment, free on the third",   3, true,  3 },
    RetryCase { "free only on the last try",              5, true,  5 },
    RetryCase { "held longer than the retries last",      0, false, 5 },
    RetryCase { "would be free one try too late",         6, false, 5 }));

TEST (ClipboardText, ACopyThatReadsBackReportsSuccessOnARealClipboard)
{
    ASSERT_TRUE (testsupport::hasDisplay()) << "run under Xvfb";
    juce::SystemClipboard::copyTextToClipboard ("something else");
    const auto text = juce::String::fromUTF8 ("Dune \xe2\x80\x93 support@example.com");

    EXPECT_TRUE (release::copyTextToClipboard (text));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), text);
}
} // namespace
