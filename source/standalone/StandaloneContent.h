#pragma once

#include "AppSettings.h"
#include "StandaloneAudio.h"
#include "TransportStrip.h"

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace dune::standalone
{
/** The inside of the standalone window: the transport strip on top, Dune's editor below, both
    at the editor's width and UI scale. It turns the strip's clicks, the Space and T keys and
    dropped files into requests to the audio side, and shows the transport's position, the
    device state and one-line messages in the strip 30 times a second. */
class StandaloneContent final : public juce::Component,
                                public juce::FileDragAndDropTarget,
                                private juce::ComponentListener,
                                private juce::KeyListener,
                                private juce::Timer
{
public:
    StandaloneContent (juce::StandalonePluginHolder& holder, StandaloneAudio& audio, const AppSettings& initial);
    ~StandaloneContent() override;

    /** The settings as they are now, for the settings file. */
    AppSettings getSettings() const { return settings; }

    /** Space and T from any part of the window end up here unless a text field takes them. */
    void listenToKeysOf (juce::Component& window);

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void resized() override;

    TransportStrip strip;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

private:
    juce::StandalonePluginHolder& holder;
    StandaloneAudio& audio;
    AppSettings settings;
    juce::String lastMessage;
    std::unique_ptr<juce::FileChooser> chooser;

    void togglePlay();
    void chooseSource (SourceKind kind);
    void openFile (const juce::File& file);
    void askForFile();
    bool isMidiTriggerMode() const;
    float editorScale() const;
    void fitToEditor();

    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneContent)
};
} // namespace dune::standalone
