// The refresh tick's plain decisions, fed with numbers.

#include "editor/RefreshLogic.h"

#include <gtest/gtest.h>

TEST (ReadoutTexts, BothReadoutsShowZeroWithoutASignForTheSmallestValues)
{
    const struct { float heldDb; const char* output; const char* gainReduction; } cases[] = {
        { 0.0f, "0.0 dB", "0.0 dB" },
        { -0.0f, "0.0 dB", "0.0 dB" },
        { -0.01f, "0.0 dB", "0.0 dB" },
        { -0.04f, "0.0 dB", "0.0 dB" },
        { -0.06f, "-0.1 dB", "0.0 dB" },
        { -0.15f, "-0.2 dB", "-0.2 dB" },
        { 0.04f, "0.0 dB", "0.0 dB" },
        { -6.0f, "-6.0 dB", "-6.0 dB" },
        { 3.0f, "3.0 dB", "0.0 dB" },
        { 10.0f, "6.0 dB", "0.0 dB" },
        { -70.0f, "-60.0 dB", "-70.0 dB" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (dune::refresh::outputReadout (c.heldDb, true).text, c.output) << c.heldDb;
        EXPECT_EQ (dune::refresh::gainReductionReadout (c.heldDb, true).text, c.gainReduction) << c.heldDb;
    }
}
