#pragma once

// The engine's hottest loops come in two builds from one source: the baseline every x86-64 CPU runs
// (SSE2), and a wide one for CPUs with AVX2 and FMA, picked at run time. A wide function is a thin
// wrapper marked DUNE_WIDE_TARGET around a body marked DUNE_INLINE_BODY: the body is inlined into
// both the baseline caller and the wrapper, and each copy is compiled for its own instruction set.
// Nothing compiled for AVX2 can end up shared with the baseline code, so a CPU without it never
// meets an instruction it lacks. Fused multiply-adds round once where the baseline rounds twice,
// so the two builds agree to float rounding, not to the bit; each build agrees with itself.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    #define DUNE_WIDE_VECTORS 1
    #define DUNE_WIDE_TARGET __attribute__ ((target ("avx2,fma")))
    #define DUNE_INLINE_BODY inline __attribute__ ((always_inline))
#else
    #define DUNE_WIDE_VECTORS 0
    #define DUNE_WIDE_TARGET
    #define DUNE_INLINE_BODY inline
#endif

namespace dune
{
/** Whether this CPU, and the system's saving of its registers, supports the wide build. */
inline bool cpuHasWideVectors() noexcept
{
#if DUNE_WIDE_VECTORS
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}

/** Which build a part of the audio path runs: the wide one wherever the CPU has it, unless
    turned off (to run the baseline build, as a CPU without AVX2 does). */
class WideVectorChoice
{
public:
    void allow (bool on) noexcept { wide = on && cpuHasWideVectors(); }
    bool isWide() const noexcept  { return wide; }

private:
    bool wide = cpuHasWideVectors();
};
} // namespace dune
