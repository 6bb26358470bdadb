/*
 * Starts JUCE's standalone application and owns its two long-lived parts, the settings file and
 * the window. The constructor sets where the settings are stored before initialise() opens them
 * and hands them to the window. On the way out the window's state goes into the settings first,
 * then the settings go to disk.
 */
#include "StandaloneWindow.h"

namespace dune::standalone
{
/** The standalone application: one window, and the settings file JUCE's own standalone app
    would use (~/.config/Dune.settings on Linux), so earlier device choices carry over. */
class StandaloneApp final : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
       #if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
       #endif
        properties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override    { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override          { return true; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<StandaloneWindow> (*properties.getUserSettings());
    }

    void shutdown() override
    {
        // The window was given the settings that properties owns, so it is destroyed before them.
        window = nullptr;
        properties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        // Must come before saveIfNeeded(), or the window's last state would miss the file.
        if (window != nullptr)
            window->saveState();

        properties.saveIfNeeded();
        quit();
    }

private:
    juce::ApplicationProperties properties;
    std::unique_ptr<StandaloneWindow> window;
};
} // namespace dune::standalone

// JUCE's startup code calls this function by name and takes ownership of the application it
// returns.
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new dune::standalone::StandaloneApp();
}
