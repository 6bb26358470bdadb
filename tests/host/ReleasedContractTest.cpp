// Every released version's contract with hosts, as the built Dune.vst3 shows it: a project saved
// with that version, and every automation lane recorded for it, must mean the same today.

#include "support/HostedDune.h"
#include "ReleasedContract.h"

#include <gtest/gtest.h>

using namespace dune::host_test;

namespace
{
struct ReleasedVst3Contract : ::testing::TestWithParam<const char*> {};
} // namespace

TEST_P (ReleasedVst3Contract, parametersBypassAndProgramsComeFirstUnchanged)
{
    const auto fixture = releasedContractFile (GetParam());
    ASSERT_TRUE (fixture.existsAsFile()) << fixture.getFullPathName();
    auto released = readContract (fixture);

    auto plugin = loadBuiltDune();
    ASSERT_NE (plugin, nullptr);

    expectReleasedLinesComeFirst (released["vst3"], vst3ParameterLines (*plugin), "vst3");
    expectReleasedLinesComeFirst (released["vst3-bypass"], vst3BypassLines (*plugin), "vst3-bypass");
    expectReleasedLinesComeFirst (released["program"], programLines (*plugin), "program");
}

INSTANTIATE_TEST_SUITE_P (Releases, ReleasedVst3Contract, ::testing::Values ("1.0.0"),
                          [] (const auto& info) { return "Dune" + juce::String (info.param).removeCharacters (".").toStdString(); });
