#include "PluginLoader.h"

namespace dune::render
{
juce::File defaultPluginBundle()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Dune.vst3");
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
