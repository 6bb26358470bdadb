#include "PresetFiles.h"

#include "plugin/UserPresetFormat.h"

#include <cmath>

namespace dune::render
{
namespace
{
    /** Dune's own saved state inside what the host keeps. JUCE's VST3 host wraps the plug-in's
        state in a "VST3PluginState" element whose "IComponent" child holds, in base 64, the bytes
        Dune's getStateInformation wrote (binary XML) followed by the wrapper's private data; those
        trailing bytes are kept as they are when the state goes back in. */
    struct HostedState
    {
        std::unique_ptr<juce::XmlElement> outer;    // what the host saves
        juce::XmlElement* component = nullptr;      // the "IComponent" child, or null
        juce::MemoryBlock trailing;                 // the wrapper's bytes after Dune's state
        std::unique_ptr<juce::XmlElement> xml;      // Dune's PARAMETERS element
        juce::StringArray presetIds;
        int stateVersion = 1;
    };

    HostedState readHostedState (juce::AudioProcessor& plugin)
    {
        juce::MemoryBlock block;
        plugin.getStateInformation (block);

        HostedState state;
        state.outer = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));

        if (state.outer == nullptr)
            return state;

        if (state.outer->hasTagName ("VST3PluginState"))
        {
            state.component = state.outer->getChildByName ("IComponent");
            juce::MemoryBlock componentBytes;

            if (state.component == nullptr || ! componentBytes.fromBase64Encoding (state.component->getAllSubText().trim())
                || componentBytes.getSize() < 8)
                return state;

            const auto xmlBytes = 8 + static_cast<size_t> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (componentBytes.getData(), 4)));

            if (xmlBytes > componentBytes.getSize())
                return state;

            state.trailing = juce::MemoryBlock (juce::addBytesToPointer (componentBytes.getData(), xmlBytes), componentBytes.getSize() - xmlBytes);
            state.xml = juce::AudioProcessor::getXmlFromBinary (componentBytes.getData(), static_cast<int> (xmlBytes));
        }
        else
        {
            state.xml = std::make_unique<juce::XmlElement> (*state.outer);
        }

        if (state.xml == nullptr || ! state.xml->hasTagName ("PARAMETERS"))
        {
            state.xml.reset();
            return state;
        }

        state.stateVersion = state.xml->getIntAttribute ("stateVersion", 1);

        for (const auto* param : state.xml->getChildWithTagNameIterator ("PARAM"))
            if (const auto id = param->getStringAttribute ("id"); presets::presetHoldsParameter (id))
                state.presetIds.add (id);

        return state;
    }

    void writeHostedState (juce::AudioProcessor& plugin, HostedState& state)
    {
        juce::MemoryBlock dune;
        juce::AudioProcessor::copyXmlToBinary (*state.xml, dune);

        if (state.component == nullptr)
        {
            plugin.setStateInformation (dune.getData(), static_cast<int> (dune.getSize()));
            return;
        }

        dune.append (state.trailing.getData(), state.trailing.getSize());
        state.component->deleteAllTextElements();
        state.component->addTextElement (dune.toBase64Encoding());

        juce::MemoryBlock outer;
        juce::AudioProcessor::copyXmlToBinary (*state.outer, outer);
        plugin.setStateInformation (outer.getData(), static_cast<int> (outer.getSize()));
    }
} // namespace

PresetOutcome applyPresetFile (juce::AudioProcessor& plugin, const juce::File& file)
{
    const auto name = file.getFullPathName();

    if (! file.existsAsFile())
        return { "preset file not found: " + name, {} };

    if (file.getSize() > static_cast<juce::int64> (presets::maxFileBytes))
        return { name + ": the file is too large to be a Dune preset.", {} };

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return { name + ": the file could not be read.", {} };

    auto state = readHostedState (plugin);

    if (state.xml == nullptr)
        return { "the plug-in's state cannot be read, so no preset can be applied to it", {} };

    const auto read = presets::readPresetText (bytes.getData(), bytes.getSize(), state.presetIds, state.stateVersion);

    if (! read.preset.has_value())
        return { name + ": " + read.error, {} };

    // A value that is not finite is left out: the fresh instance's own value is the default.
    for (const auto& [id, value] : read.preset->values)
        if (std::isfinite (value))
            if (auto* param = state.xml->getChildByAttribute ("id", id))
                param->setAttribute ("value", value);

    writeHostedState (plugin, state);

    const auto warning = read.preset->warning();
    return { {}, warning.isEmpty() ? juce::String() : name + ": " + warning };
}

juce::String savePresetFile (juce::AudioPluginInstance& plugin, const juce::File& file)
{
    const auto state = readHostedState (plugin);

    if (state.xml == nullptr)
        return "the plug-in's state cannot be read, so no preset can be saved";

    std::vector<presets::PresetValue> values;

    for (const auto& id : state.presetIds)
        if (const auto* param = state.xml->getChildByAttribute ("id", id))
            values.push_back ({ id, param->getStringAttribute ("value") });

    const auto text = presets::writePresetText (values, plugin.getPluginDescription().version, state.stateVersion);

    // The temporary file sits beside the target and is renamed over it, so an interrupted run
    // never leaves half a preset where a whole one was.
    juce::TemporaryFile temporary (file);

    if (! temporary.getFile().replaceWithText (text, false, false, "\n") || ! temporary.overwriteTargetFileWithTemporary())
        return "could not write the preset " + file.getFullPathName();

    return {};
}
} // namespace dune::render
