#pragma once

#include "StandaloneContent.h"

namespace dune::standalone
{
/** Dune's standalone window. JUCE's plug-in holder keeps the processor, the audio and MIDI
    devices and the plug-in state; the holder's own player is set aside and Dune is played by
    the app's audio path instead, so it hears the chosen source with the transport as its play
    head. With no saved device choice, a running JACK server is preferred to ALSA. */
class StandaloneWindow final : public juce::DocumentWindow
{
public:
    explicit StandaloneWindow (juce::PropertySet& settings);
    ~StandaloneWindow() override;

    void closeButtonPressed() override;

    /** Writes the plug-in state and the app's settings to the settings file. */
    void saveState();

    juce::StandalonePluginHolder& getHolder() noexcept { return *holder; }
    StandaloneAudio& getAudio() noexcept               { return *audio; }
    StandaloneContent& getContent() noexcept           { return *content; }

private:
    juce::PropertySet& settings;
    std::unique_ptr<juce::StandalonePluginHolder> holder;
    std::unique_ptr<StandaloneAudio> audio;
    std::unique_ptr<StandaloneContent> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneWindow)
};
} // namespace dune::standalone
