// Dune's window as a DAW opens it: the built Dune.vst3 loaded through JUCE's VST3 hosting, its
// editor put in a real window under Xvfb, clicked through the X server, and closed while audio
// runs on another thread.

#include "HostedAudioThread.h"
#include "support/HostedDune.h"
#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace dune::host_test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Opens the hosted editor in a window of its own and waits until the plug-in's view is in it. */
std::unique_ptr<juce::AudioProcessorEditor> openEditor (juce::AudioPluginInstance& plugin)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
        return nullptr;

    testsupport::showOnDesktop (*editor, { 20, 20 });
    testsupport::pumpMessages (300);
    return editor;
}
} // namespace

TEST (HostedEditor, OpensAtTheDesignSizeAndAdvancedGrowsIt)
{
    auto plugin = loadBuiltDune (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    auto editor = openEditor (*plugin);
    ASSERT_NE (editor, nullptr);
    // Not JUCE's generic slider editor, which would open at another size.
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 716);

    // ADVANCED sits at (3, 694, 90, 18) on the canvas; click it through the X server.
    const auto advanced = editor->getScreenPosition() + juce::Point<int> (48, 703);
    ASSERT_TRUE (testsupport::clickOnScreen (advanced)) << "no XTEST on this display";

    for (int i = 0; i < 50 && editor->getHeight() != 852; ++i)
        testsupport::pumpMessages (20);

    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 852);

    // Clicking again closes the panel.
    ASSERT_TRUE (testsupport::clickOnScreen (editor->getScreenPosition() + juce::Point<int> (48, 703 + 136)));
    for (int i = 0; i < 50 && editor->getHeight() != 716; ++i)
        testsupport::pumpMessages (20);
    EXPECT_EQ (editor->getHeight(), 716);

    editor.reset();
}

TEST (HostedEditor, ClosesWhileAudioRuns)
{
    auto plugin = loadBuiltDune (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);

    AudioThread audio (*plugin);
    auto editor = openEditor (*plugin);
    ASSERT_NE (editor, nullptr);

    // Let the editor's refresh tick run against live audio for a while.
    testsupport::pumpMessages (400);
    EXPECT_GT (audio.blocks.load(), 10);

    editor.reset();
    testsupport::pumpMessages (100);
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);
}

TEST (HostedEditor, OpensAndClosesFiftyTimesWhileAudioRuns)
{
    auto plugin = loadBuiltDune (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);

    AudioThread audio (*plugin);

    for (int round = 0; round < 50; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << "round " << round;
        testsupport::showOnDesktop (*editor, { 20, 20 });
        testsupport::pumpMessages (40);
        ASSERT_EQ (editor->getWidth(), 900) << "round " << round;
        editor.reset();
        testsupport::pumpMessages (10);
    }

    EXPECT_GT (audio.blocks.load(), 50);
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);
}
