/*
 * Turns the engine's output into the final signal, sample by sample: makeup gain, soft clipper,
 * delta monitor and bypass crossfade, in that order. reset sets the sample rate that the ramps and
 * time constants depend on, so it comes before process. The ramps, the peak hold, the clip guard
 * and the mean squares carry over from one block to the next.
 */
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
} // namespace

void OutputStage::reset (double newSampleRate, bool bypassOn, bool deltaOn) noexcept
{
    // A zero, negative, infinite or NaN rate becomes 44100, because the lengths and decay factors
    // below are computed from it.
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 44100.0;

    bypassMix.reset (sampleRate, 0.01);
    bypassMix.setCurrentAndTargetValue (bypassOn ? 1.0f : 0.0f); // no fade at start-up
    deltaMix.reset (sampleRate, 0.01);
    deltaMix.setCurrentAndTargetValue (deltaOn ? 1.0f : 0.0f);
    autoGainMakeup.reset (sampleRate, 0.15);
    autoGainMakeup.setCurrentAndTargetValue (1.0f);

    inputPeakHold = 0.0f;
    clipGuardRemaining = 0;
    // 10 ms in samples, 480 at 48 kHz, and at least 1 at very low rates.
    clipGuardLength = std::max (1, (int) std::floor (0.01 * sampleRate));
    signalHoldRemaining = 0;
    inputMeanSquare = outputMeanSquare = 0.0;
}

// A block peaking above −100 dBFS restarts a countdown of 1.5 s, 72000 samples at 48 kHz. Quieter
// blocks run it down to 0, so a shorter gap never lets it expire.
void OutputStage::updateSignalHold (float blockInputPeak, int numSamples) noexcept
{
    if (blockInputPeak > 0.00001f)
        signalHoldRemaining = (int) std::floor (1.5 * sampleRate);
    else
        signalHoldRemaining = std::max (0, signalHoldRemaining - numSamples);
}

// On entry block holds the engine's output, on return the final signal. A dry buffer that is too
// short, or has no such channel, is read as silence. The result is the highest output sample
// magnitude of the block.
float OutputStage::process (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& dry,
                            const EngineOutputs& engine, const OutputSwitches& switches,
                            float blockInputPeak, LevelHistory* history) noexcept
{
    const int numSamples = block.getNumSamples();
    const int numChannels = block.getNumChannels();

    if (numSamples <= 0 || numChannels <= 0)
        return 0.0f;

    bypassMix.setTargetValue (switches.bypass ? 1.0f : 0.0f);
    deltaMix.setTargetValue (switches.delta ? 1.0f : 0.0f);

    float makeupTarget = 1.0f;
    if (switches.autoGain && switches.duckActive)
    {
        // Estimates the peak left at the deepest point of the duck. With a hold of 0.8 and a
        // minimum gain of 0.5 it is 0.4, so the limit is 0.966 / 0.4, about 2.4, and a makeup
        // estimate of 3 is cut to that. Near silence the estimate itself serves as the limit,
        // which avoids a division by almost zero.
        const float peakAtDeepest = engine.minimumGainEstimate * inputPeakHold;
        const float limit = peakAtDeepest > 1.0e-6f ? makeupPeakLimit / peakAtDeepest : engine.makeupEstimate;
        makeupTarget = std::clamp (std::min (engine.makeupEstimate, limit), 0.25f, 4.0f);
    }
    autoGainMakeup.setTargetValue (makeupTarget);

    const float* duckGains = engine.duckGains;
    const float* trimGains = engine.trimGains;
    // Samples beyond the engine's gain arrays, or the whole block if either array is missing,
    // count as unducked with a trim of 1.
    const int bufferedSamples = duckGains != nullptr && trimGains != nullptr ? engine.numGains : 0;
    const int dryChannels = std::min (dry.getNumChannels(), numChannels);
    const bool drySized = dry.getNumSamples() >= numSamples;
    const double alpha = 1.0 - std::exp (-1.0 / (0.3 * sampleRate)); // 300 ms
    const double channelScale = 1.0 / numChannels;

    auto* const* out = block.getArrayOfWritePointers();
    const auto* const* dryData = dry.getArrayOfReadPointers();
    float outputPeak = 0.0f;

    // Hot state in locals: stores to the audio channels could otherwise alias these members.
    auto bypassRamp = bypassMix, deltaRamp = deltaMix, makeupRamp = autoGainMakeup;
    int guardRemaining = clipGuardRemaining;
    double inputMs = inputMeanSquare, outputMs = outputMeanSquare;
    const bool focusActive = engine.focusActive;

    for (int i = 0; i < numSamples; ++i)
    {
        const float b = bypassRamp.getNextValue();
        const float e = deltaRamp.getNextValue();
        const float h = makeupRamp.getNextValue();
        const bool buffered = i < bufferedSamples;

        // Delta listens to the signal before the trim, so undo the trim on the engine output.
        float k = 1.0f;
        // A trim of 0.5 gives k = 2. A trim near zero keeps k at 1, since its inverse would be
        // enormous.
        if (e > 0.0f && buffered && trimGains[i] > 1.0e-6f)
            k = 1.0f / trimGains[i];

        // While Focus ducks, the split can raise peaks: keep the clipper on until 10 ms after.
        const float duckGain = buffered ? duckGains[i] : 1.0f;
        const bool ducking = buffered && duckGain < 1.0f;
        bool guard;
        if (focusActive && ducking)
        {
            // Each ducking sample reloads the counter, so the 10 ms run from the last one.
            guardRemaining = clipGuardLength;
            guard = true;
        }
        else
        {
            // Counts down even while Focus is off, so an old guard does not wait for Focus to
            // return.
            if (guardRemaining > 0)
                --guardRemaining;
            guard = focusActive && guardRemaining > 0;
        }
        // Makeup above 1 can also push peaks past full scale; without either reason the sample
        // stays linear.
        const bool clip = h > 1.0f || guard;

        double drySquares = 0.0, outSquares = 0.0;
        float dryFramePeak = 0.0f, outFramePeak = 0.0f;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float d = ch < dryChannels && drySized ? dryData[ch][i] : 0.0f;
            const float w = out[ch][i];
            float p = h * w;

            if (clip)
                p = softClip (p);

            // At e = 1 this leaves d − w × k, dry minus the untrimmed engine output, free of
            // makeup and clipping; smaller values crossfade from p.
            if (e > 0.0f)
                p += (d - w * k - p) * e;

            // Bypass comes last, so at b = 1 a finite p drops out and the output is exactly d.
            const float o = b * d + (1.0f - b) * p;
            out[ch][i] = o;

            drySquares += (double) d * d;
            outSquares += (double) o * o;
            dryFramePeak = std::max (dryFramePeak, std::abs (d));
            outFramePeak = std::max (outFramePeak, std::abs (o));
        }

        inputMs += (drySquares * channelScale - inputMs) * alpha;
        outputMs += (outSquares * channelScale - outputMs) * alpha;
        outputPeak = std::max (outputPeak, outFramePeak);

        // A bypassed signal shows no gain reduction in the history.
        if (history != nullptr)
            history->addFrame (drySquares, outSquares, dryFramePeak, outFramePeak, numChannels,
                               1.0f - (1.0f - duckGain) * (1.0f - b));
    }

    // The loop advanced local copies; without storing them back, fades and guard would start over
    // in each block.
    bypassMix = bypassRamp;
    deltaMix = deltaRamp;
    autoGainMakeup = makeupRamp;
    clipGuardRemaining = guardRemaining;
    inputMeanSquare = inputMs;
    outputMeanSquare = outputMs;

    // Updated after the loop, so the makeup limit above uses the hold from earlier blocks. It
    // decays with a 300 ms time constant: 512 samples at 48 kHz scale it by about 0.965.
    inputPeakHold = std::max (inputPeakHold * (float) std::exp (-numSamples / (0.3 * sampleRate)), blockInputPeak);
    // A NaN or infinity would otherwise feed back through the decay for good.
    if (! std::isfinite (inputPeakHold))
        inputPeakHold = 0.0f;

    if (! std::isfinite (inputMeanSquare))
        inputMeanSquare = 0.0;
    if (! std::isfinite (outputMeanSquare))
        outputMeanSquare = 0.0;

    return outputPeak;
}
} // namespace dune
