#include "DuckShape.h"

#include "FiniteValues.h"

#include <algorithm>
#include <cmath>

namespace dune
{
bool DuckShape::build (float attack, float hold, float curve, float minimumAttack) noexcept
{
    attack        = finiteOr (attack, 0.1f);
    hold          = finiteOr (hold, 0.0f);
    curve         = finiteOr (curve, 0.5f);
    minimumAttack = finiteOr (minimumAttack, 0.0f);

    if (attack == cachedAttack && hold == cachedHold && curve == cachedCurve && minimumAttack == cachedMinimumAttack)
        return false;

    cachedAttack = attack;
    cachedHold = hold;
    cachedCurve = curve;
    cachedMinimumAttack = minimumAttack;

    // Attack spans 0.6 % to 30 % of the cycle, but never less than the minimum that keeps
    // the dip from clicking at short cycles; Hold spans 0 to 45 %.
    float riseLength = std::max (std::clamp (minimumAttack, 0.0f, 0.4f), 0.006f + 0.294f * std::clamp (attack, 0.0f, 1.0f));
    float holdLength = 0.45f * std::clamp (hold, 0.0f, 1.0f);

    // The release always keeps at least 15 % of the cycle.
    if (riseLength + holdLength > 0.85f)
    {
        const float scale = 0.85f / (riseLength + holdLength);
        riseLength *= scale;
        holdLength *= scale;
    }

    rise = riseLength;
    holdEndFraction = riseLength + holdLength;
    const float exponent = 1.0f + 5.0f * std::clamp (curve, 0.0f, 1.0f);
    const float releaseLength = 1.0f - holdEndFraction;

    shapeSum = 0.0;
    shapeSumSquares = 0.0;
    shapeMin = 1.0f;
    shapeMax = 0.0f;

    for (int i = 0; i < tableSize; ++i)
    {
        const float x = static_cast<float> (i) / static_cast<float> (tableSize);
        float w;

        if (x < riseLength)
            w = smootherstep (x / riseLength);
        else if (x < holdEndFraction)
            w = 1.0f;
        else
            w = std::pow (1.0f - std::clamp (smootherstep ((x - holdEndFraction) / releaseLength), 0.0f, 1.0f), exponent);

        w = std::clamp (w, 0.0f, 1.0f);
        table[(size_t) i] = w;
        shapeSum += w;
        shapeSumSquares += static_cast<double> (w) * w;
        shapeMin = std::min (shapeMin, w);
        shapeMax = std::max (shapeMax, w);
    }

    return true;
}
} // namespace dune
