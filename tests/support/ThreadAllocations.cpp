/*
 * Replaces the process's C and C++ allocation functions with versions that note the event and
 * forward to glibc. Counting is per thread: an open Window sets a thread-local flag, and noteEvent
 * ignores calls from threads without it. The counters only grow, so a Window takes its result as a
 * difference from its opening values, while call stacks go into one shared fixed array that the
 * next Window restarts. Stacks therefore stay readable after a Window closes, which is the time to
 * describe them, because describing allocates too.
 */
#include "ThreadAllocations.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <new>

#if defined(__has_feature)
 #if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
  // Clang answers through __has_feature, GCC through the __SANITIZE_ macros below. Should both
  // apply, the two definitions are identical, which the preprocessor accepts.
  #define DUNE_HOST_ALLOCATOR_OWNED_BY_SANITIZER 1
 #endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
 #define DUNE_HOST_ALLOCATOR_OWNED_BY_SANITIZER 1
#endif

namespace
{
// The array is static so that recording an event needs no heap memory. With 8-byte pointers an
// event takes 264 bytes, so 4096 of them take about 1 MB.
constexpr int maxRecordedEvents = 4096;
constexpr int maxDescribedEvents = 6;
constexpr int maxFrames = 32;

struct RecordedEvent
{
    bool isFree = false;
    int frames = 0;
    void* stack[maxFrames] {};
};

// Thread-locals of the executable itself use static TLS: reading them never allocates.
thread_local bool counting = false;
thread_local bool insideHook = false;
thread_local int64_t allocations = 0;
thread_local int64_t frees = 0;

// Only the thread that owns the open window writes these.
RecordedEvent recorded[maxRecordedEvents];
int recordedCount = 0;

// Runs ahead of every forwarded call. Events past the array's end still raise the counters and
// only lose their stack, so the counts stay exact when the record is full.
void noteEvent (bool isFree) noexcept
{
    if (! counting || insideHook)
        return;

    // backtrace() may allocate, which would enter this function again through the replaced malloc.
    // The flag makes such nested calls return at once, so they are neither counted nor recursed
    // into.
    insideHook = true;
    ++(isFree ? frees : allocations);

    if (recordedCount < maxRecordedEvents)
    {
        auto& event = recorded[recordedCount++];
        event.isFree = isFree;
        event.frames = backtrace (event.stack, maxFrames);
    }

    insideHook = false;
}
} // namespace

#if ! DUNE_HOST_ALLOCATOR_OWNED_BY_SANITIZER

extern "C"
{
// glibc's own entry points, which the replacements forward to.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);

void* malloc (size_t size)
{
    noteEvent (false);
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteEvent (false);
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    // One call is one event: realloc (p, 0) counts as a free, while realloc (p, 64) counts as a
    // single allocation even if the block moves and the old one is released.
    noteEvent (pointer != nullptr && size == 0);
    return __libc_realloc (pointer, size);
}

void free (void* pointer)
{
    // Freeing null does nothing, so it is not counted; deleting a null pointer comes through here
    // as well.
    if (pointer != nullptr)
        noteEvent (true);

    __libc_free (pointer);
}

void* memalign (size_t alignment, size_t size)
{
    noteEvent (false);
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteEvent (false);
    return __libc_memalign (alignment, size);
}

void* valloc (size_t size)
{
    noteEvent (false);
    return __libc_memalign (4096, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteEvent (false);
    *result = __libc_memalign (alignment, size);
    // posix_memalign reports failure by its return value, unlike the other allocators here, which
    // return null.
    return *result != nullptr ? 0 : ENOMEM;
}
} // extern "C"

namespace
{
void* allocateOrThrow (std::size_t size)
{
    // A zero-byte new must still give a non-null pointer, so it asks for one byte. Going through
    // the malloc above makes each new exactly one counted event.
    if (auto* pointer = malloc (size == 0 ? 1 : size))
        return pointer;

    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    void* pointer = nullptr;

    // posix_memalign requires an alignment of at least a pointer's size, so a request for 4
    // becomes 8 on a 64-bit system.
    if (posix_memalign (&pointer, std::max (sizeof (void*), static_cast<std::size_t> (alignment)), size == 0 ? 1 : size) == 0)
        return pointer;

    throw std::bad_alloc();
}

void* allocateAlignedOrNull (std::size_t size, std::align_val_t alignment) noexcept
{
    void* pointer = nullptr;
    return posix_memalign (&pointer, std::max (sizeof (void*), static_cast<std::size_t> (alignment)), size == 0 ? 1 : size) == 0
               ? pointer : nullptr;
}
} // namespace

void* operator new (std::size_t size)                                                    { return allocateOrThrow (size); }
void* operator new[] (std::size_t size)                                                  { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept                    { return malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept                  { return malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t a)                                { return allocateAlignedOrThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)                              { return allocateAlignedOrThrow (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept   { return allocateAlignedOrNull (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAlignedOrNull (size, a); }

// Every form of new above takes its memory from glibc's allocator, so every form of delete can use
// the same free, and the size and alignment arguments are not needed.
void operator delete (void* p) noexcept                                                  { free (p); }
void operator delete[] (void* p) noexcept                                                { free (p); }
void operator delete (void* p, std::size_t) noexcept                                     { free (p); }
void operator delete[] (void* p, std::size_t) noexcept                                   { free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept                           { free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept                         { free (p); }
void operator delete (void* p, std::align_val_t) noexcept                                { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                              { free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept                   { free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept                 { free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept         { free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept       { free (p); }

#endif

namespace thread_allocations
{
bool isActive()
{
#if DUNE_HOST_ALLOCATOR_OWNED_BY_SANITIZER
    return false;
#else
    // Through a volatile function pointer so that the compiler cannot drop the pair.
    void* (*volatile allocate) (size_t) = malloc;
    void (*volatile release) (void*) = free;

    // Makes one allocation and one free under a real window and expects exactly 1 and 1. Call this
    // with no other window open, because the probe restarts the shared record and stops this
    // thread's counting when it closes.
    Window probe;
    release (allocate (32));
    const auto counts = probe.counts();
    // Drops the probe's own two events, so that a later description does not show them.
    recordedCount = 0;
    return counts.allocations == 1 && counts.frees == 1;
#endif
}

Window::Window()
{
    // The first backtrace() loads the unwinder, which allocates: do that before counting.
    void* warmUp[2];
    backtrace (warmUp, 2);

    recordedCount = 0;
    start = { allocations, frees };
    // Switched on last, so that nothing done while opening the window is counted.
    counting = true;
}

Window::~Window()
{
    // Clears the flag of the thread that runs the destructor, so a window has to close on the
    // thread that opened it.
    counting = false;
}

Counts Window::counts() const
{
    return { allocations - start.allocations, frees - start.frees };
}

std::string Window::describeRecordedEvents()
{
    std::string text;

    for (int e = 0; e < std::min (recordedCount, maxDescribedEvents); ++e)
    {
        const auto& event = recorded[e];
        text += event.isFree ? "free from:\n" : "allocation from:\n";

        // backtrace_symbols returns one malloc'ed block holding all the strings, so a single free
        // releases it. It gives null when memory runs out, and the event then shows only its
        // heading.
        if (auto** symbols = backtrace_symbols (event.stack, event.frames))
        {
            // Frame 0 is the recording hook itself, so the listing starts at its caller.
            for (int f = 1; f < event.frames; ++f)
                text += std::string ("    ") + symbols[f] + "\n";

            free (symbols);
        }
    }

    return text;
}

int Window::recordedEventsFrom (const char* objectNameFragment)
{
    int matching = 0;

    for (int e = 0; e < recordedCount; ++e)
    {
        const auto& event = recorded[e];

        for (int f = 1; f < event.frames; ++f)
        {
            Dl_info info {};

            if (dladdr (event.stack[f], &info) != 0 && info.dli_fname != nullptr
                && std::strstr (info.dli_fname, objectNameFragment) != nullptr)
            {
                // An event counts once however many of its frames lie in the object, hence the
                // break. A stack with three frames in "Dune.so" adds 1.
                ++matching;
                break;
            }
        }
    }

    return matching;
}
} // namespace thread_allocations
