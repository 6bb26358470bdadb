#pragma once

#include "Float4.h"

#if ! DUNE_FLOAT4_SSE
    #include <juce_audio_basics/juce_audio_basics.h>
#endif

namespace dune
{
/** Flushes denormals to zero (FTZ and DAZ) for its lifetime, and leaves the control register alone
    when both are already on, as hosts usually set them and as an outer guard of ours has: reading
    the register is cheap, writing it is not. Elsewhere than x86 it is the framework's guard. */
class NoDenormals
{
public:
#if DUNE_FLOAT4_SSE
    NoDenormals() noexcept : saved (_mm_getcsr())
    {
        if ((saved & flushBits) != flushBits)
            _mm_setcsr (saved | flushBits);
    }

    ~NoDenormals()
    {
        if ((saved & flushBits) != flushBits)
            _mm_setcsr (saved);
    }

private:
    static constexpr unsigned int flushBits = 0x8040; // FTZ (bit 15) and DAZ (bit 6)
    const unsigned int saved;
#else
private:
    juce::ScopedNoDenormals guard;
#endif

    NoDenormals (const NoDenormals&) = delete;
    NoDenormals& operator= (const NoDenormals&) = delete;
};
} // namespace dune
