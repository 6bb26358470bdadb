/*
 * Joins the transport strip, the plugin editor and the audio side on the message thread. Strip
 * callbacks, keys and dropped files become requests to the source player, and the outcome is read
 * back into the settings and the strip, so both show what was really accepted. A timer polls the
 * values that change by themselves. Layout follows the editor: when it resizes, fitToEditor()
 * resizes this component around it, and resized() places the strip and the editor.
 */
#include "StandaloneContent.h"

#include "AudioFileLoading.h"
#include "editor/DuneEditor.h"

namespace dune::standalone
{
namespace
{
const juce::String noDeviceMessage = "No audio device: choose one in Audio/MIDI settings.";
const juce::String liveInputWarning = "Live input: use headphones, or speakers may feed back into the microphone.";

/** Buttons that keep the keyboard after a click would eat the Space meant for the transport. */
void letButtonsLeaveTheKeyboard (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setWantsKeyboardFocus (false);

        // Goes into every child, as buttons may sit at any depth.
        letButtonsLeaveTheKeyboard (*child);
    }
}
} // namespace

StandaloneContent::StandaloneContent (juce::StandalonePluginHolder& holderToUse, StandaloneAudio& audioToUse,
                                      const AppSettings& initial)
    : holder (holderToUse), audio (audioToUse), settings (initial)
{
    auto& sources = audio.getSourcePlayer();
    sources.setTempo (settings.tempo);
    sources.getFileSource().setLooping (settings.loop);
    // The chord is the fallback: if the stored file doesn't open, this is the source that stays
    // selected.
    sources.setSource (SourceKind::chord);

    // Opens the stored path directly. chooseSource() would find no audio loaded yet and put up a
    // file dialog at startup.
    if (settings.source == SourceKind::file)
        openFile (juce::File (settings.filePath));
    else
        chooseSource (settings.source);

    strip.showTempo (settings.tempo);
    strip.showLooping (settings.loop);
    strip.onPlayToggled = [this] { togglePlay(); };
    strip.onReturnToStart = [this] { audio.getSourcePlayer().returnToStart(); };
    strip.onTempoChanged = [this] (double bpm)
    {
        audio.getSourcePlayer().setTempo (bpm);
        // Read back rather than stored as given, because the player limits the tempo and ignores
        // values that aren't finite.
        settings.tempo = audio.getSourcePlayer().getTempo();
    };
    strip.onSourceChosen = [this] (SourceKind kind) { chooseSource (kind); };
    strip.onOpenFile = [this] { askForFile(); };
    strip.onLoopChanged = [this] (bool loop)
    {
        settings.loop = loop;
        audio.getSourcePlayer().getFileSource().setLooping (loop);
    };
    strip.onTrigger = [this] { audio.fireTriggerNote(); };
    strip.onShowSettings = [this] { holder.showAudioSettingsDialog(); };
    addAndMakeVisible (strip);

    editor.reset (holder.processor->createEditorIfNeeded());

    if (editor != nullptr)
    {
        // The strip sits above the editor at the editor's scale: the fit to the display counts it.
        if (auto* dune = dynamic_cast<DuneEditor*> (editor.get()))
            dune->setExtraCanvasHeight (TransportStrip::logicalHeight);

        addAndMakeVisible (*editor);
        letButtonsLeaveTheKeyboard (*editor);
        editor->addComponentListener (this);
    }

    // The editor exists by now, so the first fit can use its size. Its listener only reports later
    // changes, which is why the fit is called by hand.
    setWantsKeyboardFocus (true);
    fitToEditor();
    // Fills in the strip at once instead of waiting for the first tick.
    timerCallback();
    startTimerHz (30);
}

StandaloneContent::~StandaloneContent()
{
    // No tick may arrive while the editor is being taken down.
    stopTimer();

    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        // The processor keeps a pointer to its active editor and has to drop it before the editor
        // is deleted.
        holder.processor->editorBeingDeleted (editor.get());
        editor = nullptr;
    }
}

void StandaloneContent::listenToKeysOf (juce::Component& window)
{
    window.addKeyListener (this);
}

void StandaloneContent::togglePlay()
{
    auto& sources = audio.getSourcePlayer();
    sources.setPlaying (! sources.isPlaying());
    strip.showPlaying (sources.isPlaying());
}

void StandaloneContent::chooseSource (SourceKind kind)
{
    if (kind == SourceKind::file)
    {
        // Back to the file already open, or ask for one; the previous source plays meanwhile.
        if (audio.getSourcePlayer().getFileSource().hasAudio())
            audio.getSourcePlayer().setSource (SourceKind::file);
        else
            askForFile();
    }
    else
    {
        audio.getSourcePlayer().setSource (kind);
        lastMessage = kind == SourceKind::liveInput ? liveInputWarning : juce::String();
    }

    // Choosing the file source with nothing open leaves the player's source as it was. Reading it
    // back puts the menu on what still plays: coming from the chord, it shows the chord until a
    // file has opened.
    settings.source = audio.getSourcePlayer().getSource();
    strip.showSource (settings.source);
}

void StandaloneContent::openFile (const juce::File& file)
{
    // An empty result means success and also clears the previous message. On failure the stored
    // path and the playing source stay as they were.
    const auto problem = audio.openFile (file);
    lastMessage = problem;

    if (problem.isEmpty())
        settings.filePath = file.getFullPathName();

    settings.source = audio.getSourcePlayer().getSource();
    strip.showSource (settings.source);
}

void StandaloneContent::askForFile()
{
    // Held in a member because the dialog runs asynchronously and closes if its chooser is
    // destroyed. It starts from the last file opened.
    chooser = std::make_unique<juce::FileChooser> ("Open an audio file", juce::File (settings.filePath),
                                                   readableFilePatterns());
    // The window may be closed while the dialog is still up; the pointer then turns null and the
    // callback does nothing.
    juce::Component::SafePointer<StandaloneContent> safeThis (this);

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safeThis] (const juce::FileChooser& fc)
                          {
                              if (safeThis == nullptr)
                                  return;

                              // A cancelled dialog returns an empty File. The menu may already
                              // show the file entry, so it is set back to the current source.
                              if (fc.getResult() != juce::File())
                                  safeThis->openFile (fc.getResult());
                              else
                                  safeThis->strip.showSource (safeThis->settings.source);
                          });
}

bool StandaloneContent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One file at a time, of whatever type: one that can't be decoded ends in a message from
    // openFile().
    return files.size() == 1;
}

void StandaloneContent::filesDropped (const juce::StringArray& files, int, int)
{
    if (! files.isEmpty())
        openFile (juce::File (files[0]));
}

bool StandaloneContent::isMidiTriggerMode() const
{
    // The raw parameter value is a float, so 0.5 and above counts as on. Another kind of
    // processor, or one without this parameter, counts as off.
    if (auto* dune = dynamic_cast<DuneProcessor*> (holder.processor.get()))
        if (auto* mode = dune->parameterTree.getRawParameterValue ("triggerMode"))
            return mode->load() >= 0.5f;

    return false;
}

bool StandaloneContent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key == juce::KeyPress::spaceKey)
    {
        // Returning true marks the key as used, so it isn't passed on to other components.
        togglePlay();
        return true;
    }

    if (key.getTextCharacter() == 't' || key.getTextCharacter() == 'T')
    {
        audio.fireTriggerNote();
        return true;
    }

    return false;
}

float StandaloneContent::editorScale() const
{
    if (auto* dune = dynamic_cast<DuneEditor*> (editor.get()))
        return dune->getUiScale();

    return 1.0f;
}

void StandaloneContent::fitToEditor()
{
    // Without an editor the strip stands alone at a width of 900.
    const auto width = editor != nullptr ? editor->getWidth() : 900;
    const auto height = editor != nullptr ? editor->getHeight() : 0;
    const auto stripHeight = juce::roundToInt ((float) TransportStrip::logicalHeight * editorScale());
    setSize (width, stripHeight + height);
    // setSize() calls resized() only when the size changes, but the scale may have changed alone,
    // so the layout is always redone.
    resized();
}

void StandaloneContent::resized()
{
    const auto scale = editorScale();
    // The strip is laid out in unscaled units and then enlarged by the transform: at scale 1.5 a
    // width of 900 gives it 600 units, drawn 900 wide.
    strip.setBounds (0, 0, juce::roundToInt ((float) getWidth() / scale), TransportStrip::logicalHeight);
    strip.setTransform (juce::AffineTransform::scale (scale));

    if (editor != nullptr)
        editor->setTopLeftPosition (0, juce::roundToInt ((float) TransportStrip::logicalHeight * scale));
}

void StandaloneContent::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // resized() moves the editor itself, so moves are ignored here; only a new size calls for
    // another fit.
    if (wasResized)
        fitToEditor();
}

void StandaloneContent::timerCallback()
{
    auto& sources = audio.getSourcePlayer();
    // Old clips are freed here on the message thread, keeping deallocation off the audio thread.
    sources.getFileSource().collectGarbage();
    strip.showPlaying (sources.isPlaying());
    strip.showPosition (sources.getShownPpq());
    strip.showTriggerButton (isMidiTriggerMode());

    // The latest thing the user did speaks first; otherwise a missing device is worth saying.
    const auto hasDevice = holder.deviceManager.getCurrentAudioDevice() != nullptr;
    // The || is evaluated before the ?:, so the device notice appears only with no message and no
    // device. With a device and no message the line is empty.
    strip.showMessage (lastMessage.isNotEmpty() || hasDevice ? lastMessage : noDeviceMessage);
}
} // namespace dune::standalone
