// A second Windows program that races the test's other contender for the support card, the way
// two hosts on one machine do.
//
// Usage: support_race_contender <shared folder> <nowMs> <go file> <result file> <done file>
// Waits until <go file> exists, asks the schedule once whether it may show the card, writes
// "1" (it shows it) or "0" to <result file>, and keeps whatever lock it won until <done file>
// exists. Gives up after a minute of waiting either way, so a failed test leaves no process.

#include "release/SupportStateStore.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
bool waitFor (const juce::File& file)
{
    for (int i = 0; i < 60000; ++i)
    {
        if (file.existsAsFile())
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return false;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 6)
        return 2;

    const auto argument = [argv] (int i) { return juce::String::fromUTF8 (argv[i]); };
    quillbourne::release::SupportStateStore store { juce::File (argument (1)) };
    const auto now = argument (2).getLargeIntValue();

    if (! waitFor (juce::File (argument (3))))
        return 3;

    const auto shows = store.tryBeginShowing (now);

    if (! juce::File (argument (4)).replaceWithText (shows ? "1" : "0"))
        return 4;

    return waitFor (juce::File (argument (5))) ? 0 : 5;
}
