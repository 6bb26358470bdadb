#pragma once

#include "plugin/DuneProcessor.h"
#include "plugin/Parameters.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace dune::test
{
/** A processor needs the framework's message manager for its parameter tree's timer. */
class ProcessorTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
};

/** A millisecond counter the test moves by hand. */
struct ManualClock
{
    juce::uint32 now = 100000;

    void install (DuneProcessor& processor)
    {
        processor.setMillisecondClock ([this] { return now; });
    }
};

inline float plainValue (DuneProcessor& processor, const char* identifier)
{
    return processor.parameterTree.getRawParameterValue (identifier)->load();
}

/** Sets a parameter the way a host or an attachment does. */
inline void setPlainValue (DuneProcessor& processor, const char* identifier, float value)
{
    auto* parameter = processor.parameterTree.getParameter (identifier);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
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
