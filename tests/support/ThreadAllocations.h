#pragma once

// Counts heap allocations and frees made by one thread while a window is open.
//
// ThreadAllocations.cpp replaces malloc, calloc, realloc, free, the aligned
// allocators and every form of operator new and delete for the whole test executable.
// The executable's definitions interpose those of the C and C++ runtimes, so calls made
// inside a plug-in module loaded with dlopen() arrive here too.
//
// Under ThreadSanitizer or AddressSanitizer the sanitizer runtime owns the allocator and
// the replacement is compiled out; under valgrind the replacement is never called.
// isActive() reports both cases so that a test can skip instead of passing vacuously.

#include <cstdint>
#include <string>

namespace thread_allocations
{
/** True when allocations of this process really pass through the counter. */
bool isActive();

struct Counts
{
    int64_t allocations = 0;
    int64_t frees = 0;
};

/** Counts what the calling thread allocates and frees until the window closes, and keeps
    the call stacks of the first events for the failure message. Windows do not nest. */
class Window
{
public:
    Window();
    ~Window();

    Counts counts() const;

    /** The recorded call stacks, symbolised, one frame per line (empty if nothing was counted). */
    static std::string describeRecordedEvents();

    /** How many recorded events (of the first 4096) were made from code in a shared object
        whose file name contains `objectNameFragment`, e.g. "Dune.so". */
    static int recordedEventsFrom (const char* objectNameFragment);

private:
    Counts start;
};

/** Adds up what a series of measured calls on one thread allocate and free, and keeps the
    call stacks of the first call that did, labelled, for the failure message. */
class Tally
{
public:
    template <typename Call>
    void measure (const std::string& label, Call&& call)
    {
        Counts counts;
        {
            Window window;
            call();
            counts = window.counts();
        }

        if ((counts.allocations > 0 || counts.frees > 0) && firstEvents.empty())
            firstEvents = label + ":\n" + Window::describeRecordedEvents();

        total.allocations += counts.allocations;
        total.frees += counts.frees;
        ++calls;
    }

    Counts total;
    std::string firstEvents;    // empty while nothing was counted
    int calls = 0;
};
} // namespace thread_allocations
