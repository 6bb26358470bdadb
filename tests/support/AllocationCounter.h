#pragma once

#include <cstdint>

/** Counts heap allocations made by the calling thread while counting is armed.

    Link AllocationCounter.cpp into a test executable: it replaces malloc, calloc, realloc,
    the aligned allocators and every form of operator new for the whole process, including
    code inside libraries and plug-in modules loaded into it. */
namespace allocation_counter
{
/** True when the replacement functions are in effect (false under valgrind or TSan, whose
    runtimes provide their own allocators): tests must skip rather than pass then. */
bool isActive();

/** Counts the allocations the calling thread makes until the scope ends. */
class Scope
{
public:
    Scope();
    ~Scope();
    int64_t count() const;

private:
    int64_t start;
};
} // namespace allocation_counter
