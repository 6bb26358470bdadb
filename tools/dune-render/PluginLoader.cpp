#include "PluginLoader.h"

namespace dune::render
{
juce::Array<juce::File> vst3SearchFolders()
{
   #if JUCE_WINDOWS
    // The one folder the VST3 standard names on Windows, where Dune's installer puts it.
    return { juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory).getChildFile ("Common Files/VST3") };
   #else
    // The user's own folder first, so a copy the user built wins over the system's; then the
    // administrator's, then the distribution package's.
    return { juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3"),
             juce::File ("/usr/local/lib/vst3"),
             juce::File ("/usr/lib/vst3") };
   #endif
}

juce::File duneIn (const juce::File& folder)
{
   #if JUCE_WINDOWS
    // JUCE 7.0.5's Windows VST3 hosting finds a plug-in only through the module inside the bundle.
    return folder.getChildFile ("Dune.vst3/Contents/x86_64-win/Dune.vst3");
   #else
    return folder.getChildFile ("Dune.vst3");
   #endif
}

juce::File firstInstalledDune (const juce::Array<juce::File>& folders)
{
    for (const auto& folder : folders)
        if (duneIn (folder).exists())
            return duneIn (folder);

    // Nothing installed: name the first place, where a user would put it.
    return folders.isEmpty() ? juce::File() : duneIn (folders.getFirst());
}

juce::File defaultPluginBundle()
{
    return firstInstalledDune (vst3SearchFolders());
}

LoadedPlugin loadVst3Plugin (const juce::File& bundle, double sampleRate, int blockSize)
{
    LoadedPlugin result;

    if (! bundle.exists())
    {
        result.error = "plug-in not found: " + bundle.getFullPathName();
        return result;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        result.error = "not a loadable VST3 plug-in: " + bundle.getFullPathName();
        return result;
    }

    juce::String message;
    result.instance = format.createInstanceFromDescription (*types.getFirst(), sampleRate, blockSize, message);

    if (result.instance == nullptr)
        result.error = "could not create the plug-in in " + bundle.getFullPathName()
                       + (message.isNotEmpty() ? ": " + message : juce::String());

    return result;
}
} // namespace dune::render
