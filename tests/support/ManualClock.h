#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace testsupport
{
/** A clock the test moves by hand, in milliseconds. Code under test reads it either as a wall
    clock (milliseconds since 1970) or as the 32-bit millisecond counter, which wraps as the
    system's does. */
struct ManualClock
{
    int64_t now = 0;

    std::function<int64_t()> wallClock() { return [this] { return now; }; }
    std::function<juce::uint32()> millisecondCounter() { return [this] { return static_cast<juce::uint32> (now); }; }
};
} // namespace testsupport
