// A second program that shares the support schedule with the test process, so that the tests
// can race separate processes for the card the way separate hosts do.
//
// Usage: support_race_helper <shared folder>
// Reads commands from standard input, one per line, and answers each with one line:
//   begin <nowMs>               -> "1" if this process now shows the card, else "0"
//   respond <nowMs> <0|1>       -> "1" if the answer was stored, else "0" (visible lock released)
//   release                     -> "ok" after dropping the store and any lock it held
// End of input ends the program, which releases everything it held.

#include "release/SupportStateStore.h"

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

int main (int argc, char** argv)
{
    using quillbourne::release::SupportStateStore;

    if (argc != 2)
    {
        std::cerr << "usage: support_race_helper <shared folder>\n";
        return 2;
    }

    const juce::File folder (juce::String::fromUTF8 (argv[1]));
    std::unique_ptr<SupportStateStore> store;
    std::string line;

    while (std::getline (std::cin, line))
    {
        std::istringstream command (line);
        std::string verb;
        long long now = 0;
        command >> verb >> now;

        if (verb == "begin")
        {
            if (store == nullptr)
                store = std::make_unique<SupportStateStore> (folder);

            std::cout << (store->tryBeginShowing (now) ? "1" : "0") << std::endl;
        }
        else if (verb == "respond")
        {
            int dontShowAgain = 0;
            command >> dontShowAgain;
            const auto stored = store != nullptr && store->recordResponse (now, dontShowAgain != 0);

            if (store != nullptr)
                store->releaseVisibleLock();

            std::cout << (stored ? "1" : "0") << std::endl;
        }
        else if (verb == "release")
        {
            store.reset();
            std::cout << "ok" << std::endl;
        }
        else
        {
            std::cout << "?" << std::endl;
        }
    }

    return 0;
}
