#include "OutputStage.h"

#include "LevelHistory.h"

#include <algorithm>
#include <cmath>

namespace dune
{
namespace
{
    // Auto-Gain never lifts the input's recent peak above −0.3 dBFS.
    const float makeupPeakLimit = std::pow (10.0f, -0.015f);

    /** made = makeup × samples, soft-clipped where clipping is set; made may be samples. */
    inline void makeUpAndClip (float* made, const float* samples, const float* makeup, const float* clipping,
                               bool anyClip, int numSamples) noexcept
    {
        uint32_t overCeiling = 0;
        #pragma omp simd reduction(| : overCeiling)
        for (int i = 0; i < numSamples; ++i)
        {
            const float p = makeup[i] * samples[i];
            made[i] = p;
            overCeiling |= (clipping[i] > 0.0f && std::abs (p) > OutputStage::clipCeiling) ? 1u : 0u;
        }

        if (anyClip && overCeiling != 0)
            for (int i = 0; i < numSamples; ++i)
                if (clipping[i] > 0.0f)
                    made[i] = OutputStage::softClip (made[i]);
    }
} // namespace

void OutputStage::reset (double newSampleRate, int maximumBlock, bool bypassOn, bool deltaOn)
{
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 44100.0;

    bypassMix.reset (sampleRate, 0.01);
    bypassMix.setCurrentAndTargetValue (bypassOn ? 1.0f : 0.0f);
    deltaMix.reset (sampleRate, 0.01);
    deltaMix.setCurrentAndTargetValue (deltaOn ? 1.0f : 0.0f);
    autoGainMakeup.reset (sampleRate, 0.15);
    autoGainMakeup.setCurrentAndTargetValue (1.0f);

    inputPeakHold = 0.0f;
    clipGuardRemaining = 0;
    clipGuardLength = std::max (1, (int) std::floor (0.01 * sampleRate));
    signalHoldRemaining = 0;
    inputMeanSquare = outputMeanSquare = 0.0;

    const int chunk = std::max (1, maximumBlock);
    smoothingAlpha = 1.0 - std::exp (-1.0 / (0.3 * sampleRate)); // 300 ms
    decayPowers.resize ((size_t) chunk + 1);
    for (int j = 0; j <= chunk; ++j)
        decayPowers[(size_t) j] = std::pow (1.0 - smoothingAlpha, chunk - j);

    for (auto* scratch : { &framePowerIn, &framePowerOut, &frameDryPeak, &frameOutPeak, &historyGain,
                           &bypassScratch, &deltaScratch, &makeupScratch, &trimUndoScratch, &clipScratch,
                           &madeUpScratch, &zeroScratch })
        scratch->assign ((size_t) chunk, 0.0f);
}

void OutputStage::updateSignalHold (float blockInputPeak, int numSamples) noexcept
{
    if (blockInputPeak > 0.00001f)
        signalHoldRemaining = (int) std::floor (1.5 * sampleRate);
    else
        signalHoldRemaining = std::max (0, signalHoldRemaining - numSamples);
}

float OutputStage::process (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& dry,
                            const EngineOutputs& engine, const OutputSwitches& switches,
                            float blockInputPeak, LevelHistory* history) noexcept
{
    const int numSamples = block.getNumSamples();
    const int numChannels = block.getNumChannels();
    const int chunkLength = (int) historyGain.size();

    if (numSamples <= 0 || numChannels <= 0 || chunkLength == 0)
        return 0.0f;

    bypassMix.setTargetValue (switches.bypass ? 1.0f : 0.0f);
    deltaMix.setTargetValue (switches.delta ? 1.0f : 0.0f);

    float makeupTarget = 1.0f;
    if (switches.autoGain && switches.duckActive)
    {
        const float peakAtDeepest = engine.minimumGainEstimate * inputPeakHold;
        const float limit = peakAtDeepest > 1.0e-6f ? makeupPeakLimit / peakAtDeepest : engine.makeupEstimate;
        makeupTarget = std::clamp (std::min (engine.makeupEstimate, limit), 0.25f, 4.0f);
    }
    autoGainMakeup.setTargetValue (makeupTarget);

    auto* const* out = block.getArrayOfWritePointers();
    const int dryChannels = dry.getNumSamples() >= numSamples ? std::min (dry.getNumChannels(), numChannels) : 0;
    const auto* const* dryData = dry.getArrayOfReadPointers();
    float outputPeak = 0.0f;

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int length = std::min (chunkLength, numSamples - start);

        EngineOutputs chunkGains = engine;
        chunkGains.duckGains = engine.duckGains != nullptr ? engine.duckGains + std::min (start, engine.numGains) : nullptr;
        chunkGains.trimGains = engine.trimGains != nullptr ? engine.trimGains + std::min (start, engine.numGains) : nullptr;
        chunkGains.numGains = std::max (0, engine.numGains - start);

        float* chunkOut[64];
        const float* chunkDry[64];
        const int channels = std::min (numChannels, 64);
        for (int ch = 0; ch < channels; ++ch)
        {
            chunkOut[ch] = out[ch] + start;
            chunkDry[ch] = ch < dryChannels ? dryData[ch] + start : nullptr;
        }

        mix (chunkOut, chunkDry, channels, std::min (dryChannels, channels), length, chunkGains);
        outputPeak = std::max (outputPeak, measure (chunkOut, chunkDry, channels, std::min (dryChannels, channels),
                                                    length, history));
    }

    inputPeakHold = std::max (inputPeakHold * (float) std::exp (-numSamples / (0.3 * sampleRate)), blockInputPeak);
    if (! std::isfinite (inputPeakHold))
        inputPeakHold = 0.0f;

    if (! std::isfinite (inputMeanSquare))
        inputMeanSquare = 0.0;
    if (! std::isfinite (outputMeanSquare))
        outputMeanSquare = 0.0;

    return outputPeak;
}

bool OutputStage::markClipGuard (const float* duckGains, int bufferedSamples, int numSamples, bool focusActive) noexcept
{
    float* const clipping = clipScratch.data();

    if (! focusActive)
    {
        std::fill (clipping, clipping + numSamples, 0.0f);
        clipGuardRemaining = std::max (0, clipGuardRemaining - numSamples);
        return false;
    }

    // While Focus ducks, the split can raise peaks: keep the clipper on until 10 ms after.
    // Usually every sample of the block ducks, and the clipper is simply on throughout.
    if (bufferedSamples == numSamples && clipGuardLength > 0)
    {
        uint32_t notDucking = 0;
        #pragma omp simd reduction(| : notDucking)
        for (int i = 0; i < numSamples; ++i)
            notDucking |= duckGains[i] < 1.0f ? 0u : 1u;

        if (notDucking == 0 && numSamples > 0)
        {
            std::fill (clipping, clipping + numSamples, 1.0f);
            clipGuardRemaining = clipGuardLength;
            return true;
        }
    }

    int remaining = clipGuardRemaining;
    const int length = clipGuardLength;
    bool any = false;

    for (int i = 0; i < numSamples; ++i)
    {
        const bool ducking = i < bufferedSamples && duckGains[i] < 1.0f;
        remaining = ducking ? length : (remaining > 0 ? remaining - 1 : 0);
        const bool guard = remaining > 0;
        clipping[i] = guard ? 1.0f : 0.0f;
        any = any || guard;
    }

    clipGuardRemaining = remaining;
    return any;
}

void OutputStage::applySteadyMakeup (float* const* out, int numChannels, int numSamples, const float* duckGains,
                                     int bufferedSamples, bool focusActive) noexcept
{
    const float makeup = autoGainMakeup.getCurrentValue();
    if (! focusActive && makeup == 1.0f)
    {
        clipGuardRemaining = std::max (0, clipGuardRemaining - numSamples);
        return;
    }

    const bool guarded = markClipGuard (duckGains, bufferedSamples, numSamples, focusActive);
    const bool makeupClips = makeup > 1.0f;
    if (! guarded && ! makeupClips)
    {
        if (makeup != 1.0f)
            for (int ch = 0; ch < numChannels; ++ch)
                juce::FloatVectorOperations::multiply (out[ch], makeup, numSamples);
        return;
    }

    // makeUpAndClip with one makeup for every sample. Kept as its own loop: folded into that
    // helper it compiled scalar in the link-time optimised build, measurably slower.
    const float* const clipping = clipScratch.data();
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* const samples = out[ch];
        uint32_t overCeiling = 0;
        #pragma omp simd reduction(| : overCeiling)
        for (int i = 0; i < numSamples; ++i)
        {
            const float p = makeup * samples[i];
            samples[i] = p;
            overCeiling |= ((makeupClips || clipping[i] > 0.0f) && std::abs (p) > clipCeiling) ? 1u : 0u;
        }

        if (overCeiling != 0)
            for (int i = 0; i < numSamples; ++i)
                if (makeupClips || clipping[i] > 0.0f)
                    samples[i] = softClip (samples[i]);
    }
}

void OutputStage::applyRampingMakeup (float* const* out, int numChannels, int numSamples, const float* duckGains,
                                      int bufferedSamples, bool focusActive) noexcept
{
    bool anyClip = markClipGuard (duckGains, bufferedSamples, numSamples, focusActive);
    float* const makeupValues = makeupScratch.data();
    float* const clipping = clipScratch.data();
    auto makeupRamp = autoGainMakeup;

    for (int i = 0; i < numSamples; ++i)
    {
        const float h = makeupRamp.getNextValue();
        makeupValues[i] = h;
        if (h > 1.0f)
        {
            clipping[i] = 1.0f;
            anyClip = true;
        }
    }

    autoGainMakeup = makeupRamp;

    for (int ch = 0; ch < numChannels; ++ch)
        makeUpAndClip (out[ch], out[ch], makeupValues, clipping, anyClip, numSamples);
}

void OutputStage::mix (float* const* out, const float* const* dry, int numChannels, int dryChannels, int numSamples,
                       const EngineOutputs& engine) noexcept
{
    const float* duckGains = engine.duckGains;
    const float* trimGains = engine.trimGains;
    const int bufferedSamples = duckGains != nullptr && trimGains != nullptr ? std::min (engine.numGains, numSamples) : 0;
    float* const shownGain = historyGain.data();

    // The usual case, Delta and Bypass at rest: the history shows the duck gain, and only the
    // makeup and the clipper can act on the engine's output.
    if (! bypassMix.isSmoothing() && ! deltaMix.isSmoothing() && bypassMix.getCurrentValue() == 0.0f
        && deltaMix.getCurrentValue() == 0.0f)
    {
        std::copy_n (duckGains != nullptr ? duckGains : shownGain, bufferedSamples, shownGain);
        std::fill (shownGain + bufferedSamples, shownGain + numSamples, 1.0f);

        if (autoGainMakeup.isSmoothing())
            applyRampingMakeup (out, numChannels, numSamples, duckGains, bufferedSamples, engine.focusActive);
        else
            applySteadyMakeup (out, numChannels, numSamples, duckGains, bufferedSamples, engine.focusActive);
        return;
    }

    // Pass 1, sample by sample: the ramps, the clipper switch and the gain the history shows.
    // Hot state in locals: stores to the scratch lists could otherwise alias these members.
    bool anyClip = markClipGuard (duckGains, bufferedSamples, numSamples, engine.focusActive);
    auto bypassRamp = bypassMix, deltaRamp = deltaMix, makeupRamp = autoGainMakeup;
    float* const bypassValues = bypassScratch.data();
    float* const deltaValues = deltaScratch.data();
    float* const makeupValues = makeupScratch.data();
    float* const trimUndo = trimUndoScratch.data();
    float* const clipping = clipScratch.data();

    for (int i = 0; i < numSamples; ++i)
    {
        const float b = bypassRamp.getNextValue();
        const float e = deltaRamp.getNextValue();
        const float h = makeupRamp.getNextValue();
        const bool buffered = i < bufferedSamples;

        // Delta listens to the signal before the trim, so undo the trim on the engine output.
        float k = 1.0f;
        if (e > 0.0f && buffered && trimGains[i] > 1.0e-6f)
            k = 1.0f / trimGains[i];

        bypassValues[i] = b;
        deltaValues[i] = e;
        makeupValues[i] = h;
        trimUndo[i] = k;
        if (h > 1.0f)
        {
            clipping[i] = 1.0f;
            anyClip = true;
        }

        // A bypassed signal shows no gain reduction in the history.
        const float duckGain = buffered ? duckGains[i] : 1.0f;
        shownGain[i] = 1.0f - (1.0f - duckGain) * (1.0f - b);
    }

    bypassMix = bypassRamp;
    deltaMix = deltaRamp;
    autoGainMakeup = makeupRamp;

    // Pass 2, channel by channel: makeup, the clipper where it is on, then Delta and Bypass as
    // cross-fades (with e = 0 and b = 0 they leave the sample exactly as it is).
    float* const made = madeUpScratch.data();

    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* const samples = out[ch];
        const float* const d = ch < dryChannels ? dry[ch] : zeroScratch.data();

        makeUpAndClip (made, samples, makeupValues, clipping, anyClip, numSamples);

        #pragma omp simd
        for (int i = 0; i < numSamples; ++i)
        {
            const float w = samples[i];
            const float p = made[i] + (d[i] - w * trimUndo[i] - made[i]) * deltaValues[i];
            samples[i] = bypassValues[i] * d[i] + (1.0f - bypassValues[i]) * p;
        }
    }
}

float OutputStage::measure (float* const* out, const float* const* dry, int numChannels, int dryChannels,
                            int length, LevelHistory* history) noexcept
{
    float* const powerIn = framePowerIn.data();
    float* const powerOut = framePowerOut.data();
    float* const dryPeak = frameDryPeak.data();
    float* const outPeak = frameOutPeak.data();

    std::fill (powerIn, powerIn + length, 0.0f);
    std::fill (powerOut, powerOut + length, 0.0f);
    std::fill (dryPeak, dryPeak + length, 0.0f);
    std::fill (outPeak, outPeak + length, 0.0f);

    for (int ch = 0; ch < dryChannels; ++ch)
    {
        const float* d = dry[ch];
        #pragma omp simd
        for (int i = 0; i < length; ++i)
        {
            const float magnitude = std::abs (d[i]), held = dryPeak[i];
            powerIn[i] += d[i] * d[i];
            dryPeak[i] = held < magnitude ? magnitude : held; // a select, so the loop vectorises
        }
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* o = out[ch];
        #pragma omp simd
        for (int i = 0; i < length; ++i)
        {
            const float magnitude = std::abs (o[i]), held = outPeak[i];
            powerOut[i] += o[i] * o[i];
            outPeak[i] = held < magnitude ? magnitude : held;
        }
    }

    float peak = 0.0f;
    #pragma omp simd reduction(max : peak)
    for (int i = 0; i < length; ++i)
        peak = peak < outPeak[i] ? outPeak[i] : peak;

    // The one-pole smoother over the chunk as one weighted sum:
    // ms(n) = (1 − α)^n ms(0) + α Σ (1 − α)^(n − 1 − i) p(i).
    const int chunk = (int) decayPowers.size() - 1;
    const double* weights = decayPowers.data() + (chunk - length + 1);
    double weightedIn = 0.0, weightedOut = 0.0;
    #pragma omp simd reduction(+ : weightedIn, weightedOut)
    for (int i = 0; i < length; ++i)
    {
        weightedIn += weights[i] * (double) powerIn[i];
        weightedOut += weights[i] * (double) powerOut[i];
    }

    const double decay = decayPowers[(size_t) (chunk - length)];
    const double scale = smoothingAlpha / numChannels;
    inputMeanSquare = decay * inputMeanSquare + scale * weightedIn;
    outputMeanSquare = decay * outputMeanSquare + scale * weightedOut;

    if (history != nullptr)
        history->addFrames (powerIn, powerOut, dryPeak, outPeak, historyGain.data(), length, numChannels);

    return peak;
}
} // namespace dune
