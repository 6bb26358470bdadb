// Dune's window in an LV2 host that gives its UI instance access (JUCE's LV2 host does, as
// Ardour, Carla and Qtractor do): the plug-in's own editor opens in the host's window, answers
// a click through the X server, and closes while audio runs.

#include "HostedLv2.h"
#include "host/HostedAudioThread.h"
#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

using namespace dune::lv2_test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

template <typename Condition>
void pumpUntil (Condition&& condition)
{
    for (int i = 0; i < 100 && ! condition(); ++i)
        testsupport::pumpMessages (20);
}

// Hosted through JUCE: see HostedLv2Test.
struct Lv2Editor : HostedLv2Test {};
} // namespace

TEST_F (Lv2Editor, dunesEditorOpensAnswersAClickAndClosesWhileAudioRuns)
{
    testsupport::installQuietXErrorHandler();
    auto plugin = loadBuiltDuneLv2 (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    plugin->prepareToPlay (sampleRate, blockSize);
    dune::host_test::AudioThread audio (*plugin, blockSize);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    testsupport::showOnDesktop (*editor, { 20, 20 });

    // Dune's editor at its design size, not a generic one: the host's window takes the size
    // the plug-in's UI asks for.
    pumpUntil ([&] { return editor->getWidth() == 900 && editor->getHeight() == 716; });
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 716);

    // ADVANCED sits at (3, 694, 90, 18) on the canvas: a click through the X server opens the
    // panel, and the host's window grows with the plug-in's.
    testsupport::pumpMessages (200);
    ASSERT_TRUE (testsupport::clickOnScreen (editor->getScreenPosition() + juce::Point<int> (48, 703))) << "no XTEST";
    pumpUntil ([&] { return editor->getHeight() == 852; });
    EXPECT_EQ (editor->getHeight(), 852);

    EXPECT_GT (audio.blocks.load(), 10);
    editor.reset();
    testsupport::pumpMessages (100);
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);
}
