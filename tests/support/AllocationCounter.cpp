/*
 * Puts counting wrappers in front of the C allocator and sends every C++ new and delete through
 * them. Each wrapper reports to noteAllocation() and then hands the request to glibc's own
 * allocator. The count and the arming depth are thread-local, so a Scope sees only the work of the
 * thread it lives on. Under a sanitizer the wrappers are left out, and isActive() tells a test
 * whether a count means anything.
 */
#include "AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
 #if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
  #define DUNE_SANITIZER_ALLOCATOR 1
 #endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
 #define DUNE_SANITIZER_ALLOCATOR 1
#endif

namespace
{
// A depth rather than a flag, so that an inner Scope ending does not disarm the outer one.
thread_local int armedDepth = 0;
// Never reset: each Scope remembers the value at its start and reports the difference.
thread_local int64_t allocations = 0;

inline void noteAllocation() noexcept
{
    if (armedDepth > 0)
        ++allocations;
}
} // namespace

#if ! DUNE_SANITIZER_ALLOCATOR

// glibc's internal entry points. Calling malloc by its usual name from the replacement would call
// the replacement again without end.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);

void* malloc (size_t size)                 { noteAllocation(); return __libc_malloc (size); }
void* calloc (size_t count, size_t size)   { noteAllocation(); return __libc_calloc (count, size); }
// Each call counts once, even when the block shrinks or grows in place.
void* realloc (void* p, size_t size)       { noteAllocation(); return __libc_realloc (p, size); }
// Not counted: only requests for memory are.
void free (void* p)                        { __libc_free (p); }
void* memalign (size_t alignment, size_t size) { noteAllocation(); return __libc_memalign (alignment, size); }
void* aligned_alloc (size_t alignment, size_t size) { noteAllocation(); return __libc_memalign (alignment, size); }

// Reports failure through its return value, as POSIX asks, not through errno.
int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12; // ENOMEM
}
}

namespace
{
// A request for zero bytes becomes one byte, since operator new must return a non-null pointer,
// while malloc (0) may return null. The count is raised once, inside malloc.
void* allocate (std::size_t size)
{
    if (auto* p = malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    void* p = nullptr;
    if (posix_memalign (&p, static_cast<std::size_t> (alignment), size == 0 ? 1 : size) == 0)
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size)                                          { return allocate (size); }
void* operator new[] (std::size_t size)                                        { return allocate (size); }
// The nothrow forms skip allocate() and pass a null result on to the caller.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept          { return malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept        { return malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t a)                      { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)                    { return allocateAligned (size, a); }
// Every form of delete can end in free() because every form of new above gets its block from the
// same glibc heap; size and alignment are not needed.
void operator delete (void* p) noexcept                                        { free (p); }
void operator delete[] (void* p) noexcept                                      { free (p); }
void operator delete (void* p, std::size_t) noexcept                           { free (p); }
void operator delete[] (void* p, std::size_t) noexcept                         { free (p); }
void operator delete (void* p, std::align_val_t) noexcept                      { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                    { free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept         { free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept       { free (p); }

#endif

namespace allocation_counter
{
bool isActive()
{
#if DUNE_SANITIZER_ALLOCATOR
    return false;
#else
    // Under valgrind (or any runtime that replaces the allocator) our functions never run.
    Scope probe;
    // The volatile pointer keeps the compiler from removing the new and delete pair. Without it
    // the probe could count nothing and report working wrappers as inactive.
    auto* volatile p = new int (1);
    delete p;
    return probe.count() > 0;
#endif
}

// Scopes nest: an allocation inside an inner scope also counts for the outer one.
Scope::Scope() : start (allocations) { ++armedDepth; }
// Must run on the thread that built the scope, because armedDepth belongs to that thread.
Scope::~Scope() { --armedDepth; }
int64_t Scope::count() const { return allocations - start; }
} // namespace allocation_counter
