/*
 * Builds a processor as a wrapper would: sets JUCE's two wrapper-type settings, constructs, then
 * puts one back to Undefined and the other to the value saved at the start, so later processors
 * are unaffected.
 */
#include "WrappedProcessor.h"

namespace testsupport
{
std::unique_ptr<dune::DuneProcessor> makeProcessorAs (juce::AudioProcessor::WrapperType type)
{
    const auto previousClientType = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);

    auto processor = std::make_unique<dune::DuneProcessor>();

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = previousClientType;
    return processor;
}
} // namespace testsupport
