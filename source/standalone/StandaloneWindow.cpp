#include "StandaloneWindow.h"

namespace dune::standalone
{
namespace
{
/** Switches to JACK when a JACK server (or PipeWire's JACK) is running: then the app joins it
    as client "Dune" with its outputs on the system playback ports. The library is loaded at run
    time, so without it the JACK type simply finds no devices. */
void preferRunningJackServer (juce::AudioDeviceManager& devices)
{
    for (auto* type : devices.getAvailableDeviceTypes())
    {
        if (type->getTypeName() != "JACK")
            continue;

        type->scanForDevices();

        if (! type->getDeviceNames (false).isEmpty())
            devices.setCurrentAudioDeviceType (type->getTypeName(), true);

        return;
    }
}
} // namespace

StandaloneWindow::StandaloneWindow (juce::PropertySet& settingsToUse)
    : DocumentWindow ("Dune", juce::Colours::black, DocumentWindow::minimiseButton | DocumentWindow::closeButton),
      settings (settingsToUse)
{
    const auto hasSavedDevice = settings.containsKey ("audioSetup");
    holder = std::make_unique<juce::StandalonePluginHolder> (&settings, false);

    if (! hasSavedDevice)
        preferRunningJackServer (holder->deviceManager);

    // The holder's player would play Dune with the input muted and no transport. Live input is
    // a source the user picks instead, so the settings dialog's "Mute audio input" would only
    // mislead: without a feedback loop to guard, the holder leaves it out.
    holder->stopPlaying();
    holder->processorHasPotentialFeedbackLoop = false;
    audio = std::make_unique<StandaloneAudio> (*holder->processor, holder->deviceManager);
    content = std::make_unique<StandaloneContent> (*holder, *audio, AppSettings::load (settings));

    setUsingNativeTitleBar (true);
    setResizable (false, false);
    setContentNonOwned (content.get(), true);
    content->listenToKeysOf (*this);

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        centreWithSize (getWidth(), getHeight());

    setVisible (true);
    content->grabKeyboardFocus();
}

StandaloneWindow::~StandaloneWindow()
{
    saveState();
    clearContentComponent();
    content = nullptr;
    audio = nullptr;
    holder = nullptr;   // stores the device choice on its way out
}

void StandaloneWindow::saveState()
{
    holder->savePluginState();
    content->getSettings().save (settings);
}

void StandaloneWindow::closeButtonPressed()
{
    juce::JUCEApplicationBase::quit();
}
} // namespace dune::standalone
