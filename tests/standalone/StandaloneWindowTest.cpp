// The standalone app's window as the app builds it: JUCE's plug-in holder, the transport strip
// and Dune's editor, on a real display, driven with real clicks and key presses.
#include "StandaloneWindow.h"
#include "editor/DuneEditor.h"
#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

using namespace dune::standalone;

namespace
{
/** A settings file in a folder of the test's own, opened as the app opens its own. It starts
    with a saved device choice of no device at all, so the window opens no audio device: the
    suite runs alike on a desktop with a sound card or a JACK server (and plays nothing through
    them) and on a machine with neither. The app's own choice of device is the JACK suite's. */
struct SettingsFile
{
    juce::File folder = juce::File::createTempFile ("dune-standalone-settings");
    // Built from the folder's path, so it has to be declared after it.
    juce::File file = folder.getChildFile ("Dune.settings");

    SettingsFile()
    {
        // The folder must exist before the first save, since createTempFile only chose its name.
        folder.createDirectory();
        const juce::XmlElement noDevice ("DEVICESETUP");
        // The properties object is a temporary. It is destroyed at the end of this statement and
        // saves the value to disk as it goes, so a later open finds it. JUCE's plug-in holder
        // looks up its device choice under this key.
        open()->setValue ("audioSetup", &noDevice);
    }

    ~SettingsFile() { folder.deleteRecursively(); }

    // Each call builds a separate object that reads the file anew. A test that opens it twice sees
    // only what the first one saved, as after a real restart.
    std::unique_ptr<juce::PropertiesFile> open() const
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Dune";
        return std::make_unique<juce::PropertiesFile> (file, options);
    }
};

class StandaloneWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { testsupport::installQuietXErrorHandler(); }

    // Declared before the settings so that it outlives them. Objects local to a test go earlier
    // still, so no window is open when the folder is deleted.
    const juce::ScopedJuceInitialiser_GUI juce;
    SettingsFile settings;
};

dune::DuneProcessor& processorOf (StandaloneWindow& window)
{
    // The window's holder owns the processor, so the reference is good only while that window
    // lives.
    auto* processor = dynamic_cast<dune::DuneProcessor*> (window.getHolder().processor.get());
    EXPECT_NE (processor, nullptr);
    return *processor;
}

dune::DuneEditor& duneEditorOf (StandaloneWindow& window)
{
    // The window's content owns the editor, so this reference too must not be kept beyond the
    // window.
    auto* editor = dynamic_cast<dune::DuneEditor*> (window.getContent().editor.get());
    EXPECT_NE (editor, nullptr);
    return *editor;
}

void writeTestWav (const juce::File& file)
{
    // A tenth of a second at 48 kHz, silent but for one sample, so the file counts as holding
    // audio.
    juce::AudioBuffer<float> audio (2, 4800);
    audio.clear();
    audio.setSample (0, 10, 0.5f);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 48000.0, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
} // namespace

TEST_F (StandaloneWindowTest, TempoSourceFileLoopAndPluginStateSurviveARestart)
{
    const auto loop = settings.folder.getChildFile ("loop one.wav");
    writeTestWav (loop);

    {
        // Declared before the window, so it is destroyed after it. The window can still write its
        // settings on the way out, and the file is saved last.
        auto properties = settings.open();
        StandaloneWindow window (*properties);
        auto& strip = window.getContent().strip;

        // The synchronous notification runs the slider's listeners before the next line, so the
        // tempo has already been handed on when the file is dropped.
        strip.tempoSlider.setValue (93.0, juce::sendNotificationSync);
        // Calls the drop handler directly, as a drag from a file manager would. The file name
        // contains a space, so the path must survive saving and loading whole.
        window.getContent().filesDropped ({ loop.getFullPathName() }, 10, 10);
        // Looping is on at first, so one click turns it off. The restart has to bring back that
        // choice and not the default.
        testsupport::click (strip.loopButton);
        processorOf (window).parameterTree.getParameter ("amount")->setValueNotifyingHost (0.8f);
        // Lets pending messages run before the state is checked and the window closes.
        testsupport::pumpMessages();

        EXPECT_EQ (window.getAudio().getSourcePlayer().getSource(), SourceKind::file);
        EXPECT_FALSE (window.getAudio().getSourcePlayer().getFileSource().isLooping());
    }   // the app quits: the window writes its settings and the file is saved

    auto properties = settings.open();
    StandaloneWindow window (*properties);
    auto& strip = window.getContent().strip;
    auto& sources = window.getAudio().getSourcePlayer();

    EXPECT_EQ (strip.tempoSlider.getValue(), 93.0);
    // The slider and the player are checked separately, because a restored control could still
    // leave the player at another tempo.
    EXPECT_EQ (sources.getTempo(), 93.0);
    EXPECT_EQ (sources.getSource(), SourceKind::file);
    EXPECT_TRUE (sources.getFileSource().hasAudio()) << "the file is opened again";
    // A JUCE combo box uses the id 0 for no selection, so the ids are the source kinds shifted up
    // by one.
    EXPECT_EQ (strip.sourceBox.getSelectedId(), (int) SourceKind::file + 1);
    EXPECT_FALSE (strip.loopButton.getToggleState());
    EXPECT_FALSE (sources.getFileSource().isLooping());
    EXPECT_EQ (window.getContent().getSettings().filePath, loop.getFullPathName());
    EXPECT_NEAR (processorOf (window).parameterTree.getRawParameterValue ("amount")->load(), 0.8f, 1.0e-6f);
    EXPECT_FALSE (sources.isPlaying()) << "the app never starts playing by itself";
}

TEST_F (StandaloneWindowTest, AFileGoneSinceTheLastRunFallsBackToTheChordWithAMessage)
{
    {
        // The inner block destroys this object, which saves the remembered choice before the file
        // is opened again for the window.
        auto properties = settings.open();
        AppSettings remembered;
        remembered.source = SourceKind::file;
        // Nothing creates this file, so the path is remembered but leads nowhere.
        remembered.filePath = settings.folder.getChildFile ("gone.wav").getFullPathName();
        remembered.save (*properties);
    }

    auto properties = settings.open();
    StandaloneWindow window (*properties);
    testsupport::pumpMessages (100);

    EXPECT_EQ (window.getAudio().getSourcePlayer().getSource(), SourceKind::chord);
    // The box has to follow the fallback too, or it would show the file while the chord is
    // selected.
    EXPECT_EQ (window.getContent().strip.sourceBox.getSelectedId(), (int) SourceKind::chord + 1);
    EXPECT_EQ (window.getContent().strip.getMessage(), "Could not open gone.wav: the file is missing.");
}

TEST_F (StandaloneWindowTest, WithNoAudioDeviceTheWindowOpensAndSaysSo)
{
    auto properties = settings.open();
    StandaloneWindow window (*properties);
    // The saved choice already opens no device; closing it here makes the test's condition hold
    // whatever the window did at its start.
    window.getHolder().deviceManager.closeAudioDevice();
    testsupport::pumpMessages (100);

    EXPECT_TRUE (window.isShowing());
    EXPECT_EQ (window.getContent().strip.getMessage(), "No audio device: choose one in Audio/MIDI settings.");
}

TEST_F (StandaloneWindowTest, SpaceTogglesPlayFromAnywhereInTheWindowAndTheButtonsFollow)
{
    auto properties = settings.open();
    StandaloneWindow window (*properties);
    auto& content = window.getContent();
    auto& sources = window.getAudio().getSourcePlayer();
    window.toFront (true);
    // Keyboard focus arrives through the window system's events, so the loop must run before it
    // can be checked.
    testsupport::pumpMessages (100);
    ASSERT_FALSE (sources.isPlaying());
    ASSERT_EQ (window.getHolder().deviceManager.getCurrentAudioDevice(), nullptr) << "nothing plays through the machine's speakers";
    ASSERT_TRUE (window.getPeer()->isFocused()) << "the window has the keyboard, as after a user's click";

    // From the strip, and after a click on one of the editor's own buttons, which must not keep
    // the keyboard and turn Space into a second click on itself.
    testsupport::pressKey (content.strip, juce::KeyPress (juce::KeyPress::spaceKey));
    testsupport::pumpMessages (60);
    EXPECT_TRUE (sources.isPlaying());
    EXPECT_EQ (content.strip.playButton.getButtonText(), "Stop");

    auto& editor = duneEditorOf (window);
    auto& invertButton = *editor.findSwitch ("invert");
    testsupport::click (invertButton);
    // The click's result is kept for comparison, so the check below holds whichever state the
    // switch started in.
    const auto invertAfterClick = invertButton.getToggleState();
    EXPECT_FALSE (invertButton.hasKeyboardFocus (false));
    // This second Space goes to the editor and not to the strip, and has to stop what the first
    // one started.
    testsupport::pressKey (editor, juce::KeyPress (juce::KeyPress::spaceKey));
    testsupport::pumpMessages (60);
    EXPECT_FALSE (sources.isPlaying());
    EXPECT_EQ (invertButton.getToggleState(), invertAfterClick) << "Space went to the transport, not to Invert";
    EXPECT_EQ (content.strip.playButton.getButtonText(), "Play");

    testsupport::click (content.strip.playButton);
    EXPECT_TRUE (sources.isPlaying()) << "the Play button does the same";
}

TEST_F (StandaloneWindowTest, TheStripSitsAboveTheEditorAtItsWidthAndScale)
{
    auto properties = settings.open();
    StandaloneWindow window (*properties);
    auto& content = window.getContent();
    auto& editor = duneEditorOf (window);

    // The scale goes up and then down to half of that, so the layout has to shrink as well as grow
    // from its previous size.
    for (const auto scale : { 1.0f, 1.5f, 0.75f })
    {
        editor.applyUiScale (scale);
        testsupport::pumpMessages (60);

        // Rounded to whole pixels once, and this one value is then expected for the strip's
        // height, the editor's top and the total.
        const auto stripHeight = juce::roundToInt (TransportStrip::logicalHeight * scale);
        EXPECT_EQ (content.getWidth(), editor.getWidth()) << scale;
        EXPECT_EQ (content.getHeight(), stripHeight + editor.getHeight()) << scale;
        EXPECT_EQ (editor.getY(), stripHeight) << scale;
        // The bounds in the parent include any transform on the strip, so they are in the
        // content's pixels whichever way the strip is scaled.
        EXPECT_EQ (content.strip.getBoundsInParent().getHeight(), stripHeight) << scale;
        EXPECT_NEAR (content.strip.getBoundsInParent().getWidth(), editor.getWidth(), 1) << scale;
        // The window follows: it holds strip and editor and nothing else.
        const auto border = window.getContentComponentBorder();
        // The window's own size includes its border and title bar, which are taken off before
        // comparing.
        EXPECT_EQ (window.getWidth() - border.getLeftAndRight(), content.getWidth()) << scale;
        EXPECT_EQ (window.getHeight() - border.getTopAndBottom(), content.getHeight()) << scale;
    }
}

TEST_F (StandaloneWindowTest, TheTriggerButtonShowsInMidiModeOnly)
{
    auto properties = settings.open();
    StandaloneWindow window (*properties);
    auto& strip = window.getContent().strip;
    auto* mode = processorOf (window).parameterTree.getParameter ("triggerMode");

    testsupport::pumpMessages (60);
    EXPECT_FALSE (strip.triggerButton.isVisible());

    // The parameter takes a value from 0 to 1, and 1 selects the last choice, which is MIDI.
    mode->setValueNotifyingHost (1.0f);
    testsupport::pumpMessages (100);
    EXPECT_TRUE (strip.triggerButton.isVisible());
    // Being visible isn't enough: the strip must also be laid out again, or the button could
    // appear with no width to click.
    EXPECT_GT (strip.triggerButton.getWidth(), 0);

    // Going back checks that the button follows the mode in both directions and isn't merely shown
    // once.
    mode->setValueNotifyingHost (0.0f);
    testsupport::pumpMessages (100);
    EXPECT_FALSE (strip.triggerButton.isVisible());
}
