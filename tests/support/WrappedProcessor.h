#pragma once

#include "plugin/DuneProcessor.h"

#include <memory>

namespace testsupport
{
/** A real DuneProcessor made as a plug-in wrapper makes it: the framework takes the processor's
    wrapper type (and what the host type reports as "loaded as") from per-thread settings made just
    before the constructor runs, reset afterwards. Outside a wrapper, wrapper-only behaviour such
    as the support reminder stays off. */
std::unique_ptr<dune::DuneProcessor> makeProcessorAs (juce::AudioProcessor::WrapperType type);
} // namespace testsupport
