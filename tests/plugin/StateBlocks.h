#pragma once

#include "support/ProcessorHarness.h"

#include "plugin/Parameters.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The saved-state suites' own pieces: parameter values, saved blocks, and hand-made or edited
// state blocks for restores.
namespace dune::test
{
inline float plainValue (DuneProcessor& processor, const char* identifier)
{
    return processor.parameterTree.getRawParameterValue (identifier)->load();
}

inline juce::MemoryBlock saveState (DuneProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restoreState (DuneProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

inline juce::MemoryBlock wrapXml (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

/** The binary header with an arbitrary payload, so that the payload reaches the XML parser. */
inline juce::MemoryBlock wrapText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.getNumBytesAsUTF8() + 1));
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    return out.getMemoryBlock();
}

/** A fresh instance's saved state as XML, edited by the caller and wrapped again. */
inline juce::MemoryBlock editedState (const std::function<void (juce::XmlElement&)>& edit)
{
    DuneProcessor source;
    const auto saved = saveState (source);
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    edit (*xml);
    return wrapXml (*xml);
}
} // namespace dune::test
