#include "HostedLv2.h"

#include "support/HostedDune.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace dune::lv2_test
{
namespace
{
    /** The plug-in keeps its whole state in one string property, base64 of the processor's
        own state; an LV2 host saves it as a Turtle literal. */
    juce::String statePropertyUri() { return duneLv2Uri() + ":StateString"; }

    /** Where the state literal's text starts and ends in a saved state, or {-1, -1}. */
    std::pair<int, int> stateLiteralIn (const juce::String& turtle)
    {
        const auto property = turtle.indexOf ("<" + statePropertyUri() + ">");

        if (property < 0)
            return { -1, -1 };

        const auto open = turtle.indexOfChar (property, '"');
        const auto close = open < 0 ? -1 : turtle.indexOfChar (open + 1, '"');
        return close < 0 ? std::pair<int, int> { -1, -1 } : std::pair<int, int> { open + 1, close };
    }

    /** One JUCE LV2 format for the whole test process: it loads the LV2 world once. */
    juce::LV2PluginFormat& lv2Format()
    {
        host_test::initialiseJuce();
        static juce::LV2PluginFormat format;
        static const bool searched = [&]
        {
            // Only the built bundle's folder: the scanner finds Dune there by its URI.
            format.searchPathsForPlugins (juce::FileSearchPath (builtLv2Bundle().getParentDirectory().getFullPathName()), true, false);
            return true;
        }();
        juce::ignoreUnused (searched);
        return format;
    }

    /** Where this process loaded Dune's LV2 binary from, as the kernel lists its mappings; empty
        before any instance exists. */
    juce::File loadedDuneLv2Binary()
    {
        juce::StringArray mappings;
        mappings.addLines (juce::File ("/proc/self/maps").loadFileAsString());

        for (const auto& line : mappings)
        {
            const auto path = line.fromFirstOccurrenceOf ("/", true, false).trim();
            if (path.endsWith ("/libDune.so") && path.contains (".lv2/"))
                return juce::File (path);
        }

        return {};
    }

    bool isInside (const juce::File& file, const juce::File& folder)
    {
        std::error_code error;
        const auto realFile = std::filesystem::weakly_canonical (file.getFullPathName().toStdString(), error);
        const auto realFolder = std::filesystem::weakly_canonical (folder.getFullPathName().toStdString(), error);
        return ! error && juce::File (realFile.string()).isAChildOf (juce::File (realFolder.string()));
    }
} // namespace

juce::File builtLv2Bundle()
{
    // DUNE_LV2_BUNDLE points the suite at an installed or unpacked copy instead of the build's.
    const auto chosen = juce::SystemStats::getEnvironmentVariable ("DUNE_LV2_BUNDLE", {});
    return juce::File (chosen.isNotEmpty() ? chosen : juce::String (DUNE_LV2_BUNDLE_PATH));
}

juce::String duneLv2Uri()
{
    return DUNE_LV2_URI;
}

juce::File installedBundleHidingTheBuild()
{
    const auto declaration = "<" + duneLv2Uri() + ">";
    const auto folders = lv2Format().getDefaultLocationsToSearch();

    for (int i = 0; i < folders.getNumPaths(); ++i)
        for (const auto& bundle : folders[i].findChildFiles (juce::File::findDirectories, false, "*.lv2"))
        {
            std::error_code error;
            const bool isTheBuild = std::filesystem::equivalent (bundle.getFullPathName().toStdString(),
                                                                 builtLv2Bundle().getFullPathName().toStdString(), error);
            if (! isTheBuild && bundle.getChildFile ("manifest.ttl").loadFileAsString().contains (declaration))
                return bundle;
        }

    return {};
}

void HostedLv2Test::SetUp()
{
    const auto hiding = installedBundleHidingTheBuild();
    if (hiding != juce::File())
        GTEST_SKIP() << "an installed " << hiding.getFullPathName() << " hides " << builtLv2Bundle().getFullPathName()
                     << " from JUCE's LV2 host; remove it to run this test";
}

std::unique_ptr<juce::PluginDescription> describeBuiltDuneLv2()
{
    juce::OwnedArray<juce::PluginDescription> types;
    lv2Format().findAllTypesForFile (types, duneLv2Uri());

    if (types.size() != 1)
    {
        ADD_FAILURE() << "expected Dune at " << duneLv2Uri() << " in " << builtLv2Bundle().getFullPathName()
                      << ", found " << types.size() << " plug-ins";
        return nullptr;
    }

    return std::make_unique<juce::PluginDescription> (*types.getFirst());
}

std::unique_ptr<juce::AudioPluginInstance> loadBuiltDuneLv2 (double sampleRate, int blockSize)
{
    const auto description = describeBuiltDuneLv2();

    if (description == nullptr)
        return nullptr;

    juce::String error;
    auto instance = lv2Format().createInstanceFromDescription (*description, sampleRate, blockSize, error);

    if (instance == nullptr)
    {
        ADD_FAILURE() << "could not create Dune through JUCE's LV2 hosting: " << error;
        return nullptr;
    }

    // Whatever lilv chose for the URI is what runs: make sure it is the bundle under test.
    const auto binary = loadedDuneLv2Binary();
    if (! isInside (binary, builtLv2Bundle()))
    {
        ADD_FAILURE() << "Dune was loaded from " << binary.getFullPathName() << ", not from "
                      << builtLv2Bundle().getFullPathName();
        return nullptr;
    }

    return instance;
}

juce::AudioProcessorParameter* lv2Parameter (juce::AudioPluginInstance& plugin, const char* identifier)
{
    // JUCE's LV2 host identifies a parameter by its property URI, which ends in our identifier.
    const auto suffix = duneLv2Uri() + ":" + identifier;

    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID().endsWith (suffix))
                return parameter;

    return nullptr;
}

std::unique_ptr<juce::XmlElement> processorStateInLv2 (const juce::MemoryBlock& lv2State)
{
    const auto turtle = lv2State.toString();
    const auto [start, end] = stateLiteralIn (turtle);

    if (start < 0)
        return nullptr;

    juce::MemoryBlock processorState;

    if (! processorState.fromBase64Encoding (turtle.substring (start, end)))
        return nullptr;

    return juce::AudioProcessor::getXmlFromBinary (processorState.getData(), static_cast<int> (processorState.getSize()));
}

juce::MemoryBlock withProcessorState (const juce::MemoryBlock& lv2State, const juce::MemoryBlock& processorState)
{
    const auto turtle = lv2State.toString();
    const auto [start, end] = stateLiteralIn (turtle);

    if (start < 0)
    {
        ADD_FAILURE() << "the LV2 state holds no processor state:\n" << turtle;
        return {};
    }

    const auto replaced = turtle.replaceSection (start, end - start, processorState.toBase64Encoding());
    return { replaced.toRawUTF8(), replaced.getNumBytesAsUTF8() };
}

} // namespace dune::lv2_test
