/*
 * Starts JUCE's GUI before the tests and shuts it down after them.
 */
#include "DesktopEnvironment.h"

#include "DesktopWindows.h"

namespace testsupport
{
// Defined here because the header only forward-declares the JUCE type that the unique_ptr must
// destroy.
DesktopEnvironment::DesktopEnvironment() = default;
DesktopEnvironment::~DesktopEnvironment() = default;

void DesktopEnvironment::SetUp()
{
    installQuietXErrorHandler();
    juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
}

void DesktopEnvironment::TearDown()
{
    juce.reset();
}
} // namespace testsupport
