#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace dune
{
/** The value, or the fallback when it is NaN or infinite. */
inline float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

/** NaN or infinite, tested on the bits so that loops around it vectorise. */
inline bool isNonFinite (float value) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return (bits & 0x7f800000u) == 0x7f800000u;
}
} // namespace dune
