#pragma once

#include <gtest/gtest.h>

#include <memory>

namespace juce
{
class ScopedJuceInitialiser_GUI;
}

namespace testsupport
{
/** Keeps the JUCE GUI subsystem (message manager, fonts, windows) alive for a whole test run,
    with the quiet X error handler installed first. The support library's main() registers it,
    so a suite never sets it up itself. */
class DesktopEnvironment : public ::testing::Environment
{
public:
    DesktopEnvironment();
    ~DesktopEnvironment() override;

    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};
} // namespace testsupport
