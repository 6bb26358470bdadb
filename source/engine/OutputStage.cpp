/*
 * Turns the engine's output into the final block and measures it: makeup gain and soft clipping,
 * cross-fades to the delta signal and to the dry input, then 300 ms mean squares, peaks and the
 * level history. takeInput runs first on a block, copying it to dry and leaving per-frame powers
 * and peaks for process, which measures dry itself when nothing matching was left. process cuts
 * long blocks into chunks of the prepared size, and each chunk is mixed before it is measured.
 * reset sizes the scratch lists and comes before both. Ramps, clip guard, peak hold and mean
 * squares carry over between blocks.
 */
#include "OutputStage.h"

#include "FiniteValues.h"
#include "LevelHistory.h"

#include <algorithm>
#include <cmath>

namespace dune
{
namespace
{
    // Auto-Gain never lifts the input's recent peak above −0.3 dBFS.
    const float makeupPeakLimit = std::pow (10.0f, -0.015f);

    /** One makeup for every sample; above 1 (or under a guard that covers the whole block) the
        clipper watches every sample. */
    struct SettledMakeup
    {
        float gain;
        bool clipsEverywhere;
        // Both makeup types offer at and clipsAt, so makeUpAndClip is one template for a constant
        // and for a list of gains.
        float at (int) const noexcept       { return gain; }
        bool clipsAt (int) const noexcept   { return clipsEverywhere; }
    };

    /** A makeup per sample, still ramping: the clipper watches the samples it lifts above 1. */
    struct RampingMakeup
    {
        const float* gains;
        bool clipsEverywhere;
        float at (int i) const noexcept     { return gains[i]; }
        // A gain of 1 or less cannot raise a sample, so during a ramp from 1.2 down to 0.9 the
        // watch ends where the gain reaches 1, unless the clip list still asks for it.
        bool clipsAt (int i) const noexcept { return clipsEverywhere || gains[i] > 1.0f; }
    };

    /** made = makeup × samples, soft-clipped where the makeup or the clip list (1 = guarded) asks;
        made may be samples. The clipper itself runs only when a watched sample is over the
        ceiling, so the common pass is one vectorised multiply. */
    template <typename Makeup>
    DUNE_INLINE_BODY void makeUpAndClip (float* made, const float* samples, Makeup makeup, const float* clipping,
                                         int numSamples) noexcept
    {
        // One flag gathered over the whole run instead of a branch per sample: the multiply loop
        // stays free of calls to the clipper and can vectorise.
        uint32_t overCeiling = 0;
        #pragma omp simd reduction(| : overCeiling)
        for (int i = 0; i < numSamples; ++i)
        {
            const float p = makeup.at (i) * samples[i];
            made[i] = p;
            overCeiling |= ((makeup.clipsAt (i) || clipping[i] > 0.0f) && std::abs (p) > OutputStage::clipCeiling) ? 1u : 0u;
        }

        // A single watched sample over the ceiling sends all watched samples through softClip.
        // This pass reads made, not samples, because the two may be the same buffer and already
        // hold the multiplied values.
        if (overCeiling != 0)
            for (int i = 0; i < numSamples; ++i)
                if (makeup.clipsAt (i) || clipping[i] > 0.0f)
                    made[i] = OutputStage::softClip (made[i]);
    }

    // Per frame, the sum over channels of the squared samples and the largest absolute sample:
    // read straight from one or two channels, or from lists summed beforehand for more.
    struct OneChannelFrames
    {
        const float* a;
        float power (int i) const noexcept { return a[i] * a[i]; }
        float peak (int i) const noexcept  { return std::abs (a[i]); }
    };

    struct TwoChannelFrames
    {
        const float *a, *b;
        float power (int i) const noexcept { return a[i] * a[i] + b[i] * b[i]; }
        float peak (int i) const noexcept
        {
            const float m = std::abs (a[i]), n = std::abs (b[i]);
            return m < n ? n : m; // a select, so the loops around it vectorise
        }
    };

    struct SummedFrames
    {
        const float *powers, *peaks;
        float power (int i) const noexcept { return powers[i]; }
        float peak (int i) const noexcept  { return peaks[i]; }
    };

    /** Per-frame power and peak of channels into the two lists, channel by channel. */
    DUNE_INLINE_BODY void sumFrames (const float* const* channels, int numChannels, int length, float* powers, float* peaks) noexcept
    {
        // Cleared first because the channels accumulate into the lists. With no channels at all
        // they stay zero, which the measuring code then treats as silence.
        std::fill (powers, powers + length, 0.0f);
        std::fill (peaks, peaks + length, 0.0f);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float* x = channels[ch];
            #pragma omp simd
            for (int i = 0; i < length; ++i)
            {
                const float magnitude = std::abs (x[i]), held = peaks[i];
                powers[i] += x[i] * x[i];
                peaks[i] = held < magnitude ? magnitude : held;
            }
        }
    }

    // The same for the input, which is also copied into dry on the way; a copy reports whether
    // the frame holds a non-finite sample.
    struct OneChannelInput : OneChannelFrames
    {
        float* copyA;
        bool copyFrame (int i) const noexcept
        {
            copyA[i] = a[i];
            return isNonFinite (a[i]);
        }
    };

    struct TwoChannelInput : TwoChannelFrames
    {
        float *copyA, *copyB;
        bool copyFrame (int i) const noexcept
        {
            copyA[i] = a[i];
            copyB[i] = b[i];
            return isNonFinite (a[i]) || isNonFinite (b[i]);
        }
    };

    /** More channels: copied, checked and summed channel by channel beforehand. */
    struct SummedInput : SummedFrames
    {
        // Reports nothing: takeInputBody has already copied and checked these channels, and puts
        // its own result into the sweep afterwards.
        bool copyFrame (int) const noexcept { return false; }
    };

    struct InputSweep
    {
        double weightedPower = 0.0;
        float peak = 0.0f;
        bool nonFinite = false;
    };

    /** The input's one sweep: copies into dry, checks for non-finite samples and keeps each frame's
        power and peak, their weighted sum for the 300 ms mean square and the block's peak (the
        levels are meaningless when a sample was not finite). */
    template <typename Frames>
    DUNE_INLINE_BODY InputSweep sweepInput (Frames frames, int length, const float* weights, float* powers, float* peaks) noexcept
    {
        float weighted = 0.0f;
        float peak = 0.0f;
        uint32_t nonFinite = 0;

        #pragma omp simd reduction(+ : weighted) reduction(max : peak) reduction(| : nonFinite)
        for (int i = 0; i < length; ++i)
        {
            nonFinite |= frames.copyFrame (i) ? 1u : 0u;
            const float power = frames.power (i), magnitude = frames.peak (i);
            // For SummedInput the source and destination are the same two lists, so each value is
            // written back where it was read. That holds only while iteration i touches nothing
            // but element i.
            powers[i] = power;
            peaks[i] = magnitude;
            weighted += weights[i] * power;
            peak = peak < magnitude ? magnitude : peak;
        }

        return { (double) weighted, peak, nonFinite != 0 };
    }

    struct OutputSweep
    {
        double weightedPower = 0.0;
        float peak = 0.0f;
    };

    /** The output's sweep: each frame's power and peak, their weighted sum for the 300 ms mean
        square, the block's peak and, with history, the columns, one column's run at a time. */
    template <bool withHistory, typename Frames>
    DUNE_INLINE_BODY OutputSweep sweepOutput (Frames frames, int numChannels, int length, const float* weights, const float* inPowers,
                                              const float* inPeaks, const float* shownGain, LevelHistory* history) noexcept
    {
        OutputSweep sweep;

        for (int first = 0; first < length;)
        {
            // With history a run ends where the column does, which keeps addColumnPart within its
            // limit. With 188 frames per column and 100 already taken, a 512-frame chunk goes in
            // runs of 88, 188, 188 and 48. The count is at least 1, because a full column is
            // written and emptied at once, so the loop advances.
            const int count = withHistory ? std::min (length - first, history->framesToColumnEnd()) : length - first;
            float weighted = 0.0f, inSquares = 0.0f, outSquares = 0.0f;
            // The chunk's peak continues from the previous run, while the column values start
            // fresh, since LevelHistory merges the runs of a column itself.
            float peak = sweep.peak, inPeak = 0.0f, outPeak = 0.0f, lowestGain = 1.0f;

            #pragma omp simd reduction(+ : weighted, inSquares, outSquares) reduction(max : peak, inPeak, outPeak) \
                             reduction(min : lowestGain)
            for (int i = first; i < first + count; ++i)
            {
                const float power = frames.power (i), magnitude = frames.peak (i);
                weighted += weights[i] * power;
                peak = peak < magnitude ? magnitude : peak;

                // Without history the input lists and shownGain are not read at all.
                if constexpr (withHistory)
                {
                    inSquares += inPowers[i];
                    outSquares += power;
                    inPeak = inPeak < inPeaks[i] ? inPeaks[i] : inPeak;
                    outPeak = outPeak < magnitude ? magnitude : outPeak;
                    lowestGain = shownGain[i] < lowestGain ? shownGain[i] : lowestGain;
                }
            }

            if constexpr (withHistory)
                history->addColumnPart ({ inSquares, outSquares, inPeak, outPeak, lowestGain }, count, numChannels);

            sweep.weightedPower += (double) weighted;
            sweep.peak = peak;
            first += count;
        }

        return sweep;
    }

    template <typename Frames>
    DUNE_INLINE_BODY OutputSweep sweepOutputFor (Frames frames, int numChannels, int length, const float* weights,
                                                 const float* inPowers, const float* inPeaks, const float* shownGain,
                                                 LevelHistory* history) noexcept
    {
        // The history test is made once per chunk and selects a compiled variant, so the inner
        // loop carries no test for it.
        return history != nullptr
            ? sweepOutput<true> (frames, numChannels, length, weights, inPowers, inPeaks, shownGain, history)
            : sweepOutput<false> (frames, numChannels, length, weights, inPowers, inPeaks, shownGain, history);
    }
} // namespace

// Prepares everything the audio path needs, including its memory: the lists are sized here and
// process only works within them. The switches start at their current state, so a stage that
// begins in bypass does not fade into it.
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
    peakHoldDecayLength = 0;
    clipGuardRemaining = 0;
    // 480 samples at 48 kHz. At least 1, so that a ducking sample guards at least itself.
    clipGuardLength = std::max (1, (int) std::floor (0.01 * sampleRate));
    signalHoldRemaining = 0;
    signalHoldLength = (int) std::floor (1.5 * sampleRate);
    inputMeanSquare = outputMeanSquare = 0.0;

    const int chunk = std::max (1, maximumBlock);
    // Coefficient of a one-pole smoother with a 300 ms time constant; at 48 kHz that is 14400
    // samples and an alpha of about 0.0000694.
    smoothingAlpha = 1.0 - std::exp (-1.0 / (0.3 * sampleRate)); // 300 ms
    decayPowers.resize ((size_t) chunk + 1);
    decayWeights.resize ((size_t) chunk + 1);
    for (int j = 0; j <= chunk; ++j)
    {
        // The powers are stored backwards: the last entry is 1 and the first is (1 - alpha)^chunk.
        // One table thus serves all shorter lengths too: the last n entries are the weights of n
        // frames, oldest to newest, and the entry just before them, (1 - alpha)^n, is the decay
        // over the whole run.
        decayPowers[(size_t) j] = std::pow (1.0 - smoothingAlpha, chunk - j);
        decayWeights[(size_t) j] = (float) decayPowers[(size_t) j];
    }

    // zeroScratch has to stay zero after this, since mix reads it as the dry signal of channels
    // that have none.
    for (auto* scratch : { &framePowerIn, &framePowerOut, &frameDryPeak, &frameOutPeak, &historyGain,
                           &bypassScratch, &deltaScratch, &makeupScratch, &trimUndoScratch, &clipScratch,
                           &madeUpScratch, &zeroScratch })
        scratch->assign ((size_t) chunk, 0.0f);
}

OutputStage::InputLevels OutputStage::takeInput (const juce::AudioBuffer<float>& block, juce::AudioBuffer<float>& dry) noexcept
{
    // Both routes run the same body; the wide one goes through a function built for the wider
    // target, so it may be entered only after this check.
    return vectors.isWide() ? takeInputWide (block, dry) : takeInputBody (block, dry);
}

DUNE_WIDE_TARGET OutputStage::InputLevels OutputStage::takeInputWide (const juce::AudioBuffer<float>& block,
                                                                      juce::AudioBuffer<float>& dry) noexcept
{
    return takeInputBody (block, dry);
}

DUNE_INLINE_BODY OutputStage::InputLevels OutputStage::takeInputBody (const juce::AudioBuffer<float>& block,
                                                                      juce::AudioBuffer<float>& dry) noexcept
{
    const int numSamples = block.getNumSamples();
    const int numChannels = block.getNumChannels();
    const int chunk = (int) decayPowers.size() - 1;
    // Cleared before the early return. For an empty block, or one longer than the prepared size,
    // nothing is copied or kept, and process then measures the input from dry.
    takenFrames = 0;

    if (numSamples <= 0 || numChannels <= 0 || numSamples > chunk)
        return {};

    // A dry buffer that is too short counts as having no channels; the block's channels then go
    // through the last loop, for peak and finiteness only.
    const int dryChannels = dry.getNumSamples() >= numSamples ? std::min (dry.getNumChannels(), numChannels) : 0;
    const auto* const* in = block.getArrayOfReadPointers();
    auto* const* copies = dry.getArrayOfWritePointers();
    // The last numSamples entries, so the newest frame has weight 1 and the one before it 1 -
    // alpha.
    const float* weights = decayWeights.data() + (chunk - numSamples + 1);
    float* const powers = framePowerIn.data();
    float* const peaks = frameDryPeak.data();

    InputSweep sweep;
    if (dryChannels == 1)
    {
        sweep = sweepInput (OneChannelInput { { in[0] }, copies[0] }, numSamples, weights, powers, peaks);
    }
    else if (dryChannels == 2)
    {
        sweep = sweepInput (TwoChannelInput { { in[0], in[1] }, copies[0], copies[1] }, numSamples, weights, powers, peaks);
    }
    else
    {
        // Zero channels, or three and more: copy and check each channel, sum the frames into the
        // lists, then sweep the lists once for the weighted sum and the peak.
        uint32_t nonFinite = 0;
        for (int ch = 0; ch < dryChannels; ++ch)
        {
            const float* const x = in[ch];
            float* const copy = copies[ch];
            #pragma omp simd reduction(| : nonFinite)
            for (int i = 0; i < numSamples; ++i)
            {
                copy[i] = x[i];
                nonFinite |= isNonFinite (x[i]) ? 1u : 0u;
            }
        }

        sumFrames (in, dryChannels, numSamples, powers, peaks);
        sweep = sweepInput (SummedInput { { powers, peaks } }, numSamples, weights, powers, peaks);
        // SummedInput reports no bad samples, so the flag found while copying has to replace the
        // sweep's own.
        sweep.nonFinite = nonFinite != 0;
    }

    // Channels beyond dry still count for the peak and the repair.
    for (int ch = dryChannels; ch < numChannels; ++ch)
    {
        const float* const x = in[ch];
        float peak = sweep.peak;
        uint32_t nonFinite = 0;
        #pragma omp simd reduction(max : peak) reduction(| : nonFinite)
        for (int i = 0; i < numSamples; ++i)
        {
            const float magnitude = std::abs (x[i]);
            peak = peak < magnitude ? magnitude : peak;
            nonFinite |= isNonFinite (x[i]) ? 1u : 0u;
        }
        sweep.peak = peak;
        sweep.nonFinite = sweep.nonFinite || nonFinite != 0;
    }

    // takenFrames is still 0 here, so a weighted sum spoiled by NaN or infinity is not handed to
    // process.
    if (sweep.nonFinite)
        return { 0.0f, true };

    takenFrames = numSamples;
    takenWeightedInput = sweep.weightedPower;
    return { sweep.peak, false };
}

// Keeps a countdown of 1.5 seconds running after the input falls to -100 dBFS or below. A louder
// block restarts it in full; quieter blocks take off their whole length, stopping at zero. At 48
// kHz it starts at 72000 samples, which 512-sample blocks use up in 141 steps. A NaN peak fails
// the comparison and counts as quiet.
void OutputStage::updateSignalHold (float blockInputPeak, int numSamples) noexcept
{
    if (blockInputPeak > 0.00001f)
        signalHoldRemaining = signalHoldLength;
    else
        signalHoldRemaining = std::max (0, signalHoldRemaining - numSamples);
}

float OutputStage::process (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& dry,
                            const EngineOutputs& engine, const OutputSwitches& switches,
                            float blockInputPeak, LevelHistory* history) noexcept
{
    return vectors.isWide() ? processWide (block, dry, engine, switches, blockInputPeak, history)
                            : processBody (block, dry, engine, switches, blockInputPeak, history);
}

DUNE_WIDE_TARGET float OutputStage::processWide (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& dry,
                                                 const EngineOutputs& engine, const OutputSwitches& switches,
                                                 float blockInputPeak, LevelHistory* history) noexcept
{
    return processBody (block, dry, engine, switches, blockInputPeak, history);
}

DUNE_INLINE_BODY float OutputStage::processBody (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& dry,
                                                 const EngineOutputs& engine, const OutputSwitches& switches,
                                                 float blockInputPeak, LevelHistory* history) noexcept
{
    const int numSamples = block.getNumSamples();
    const int numChannels = block.getNumChannels();
    const int chunkLength = (int) historyGain.size();

    // An empty history list means reset has not run; the block is then left as it is, and the
    // chunk loop below is spared a step of zero.
    if (numSamples <= 0 || numChannels <= 0 || chunkLength == 0)
        return 0.0f;

    bypassMix.setTargetValue (switches.bypass ? 1.0f : 0.0f);
    deltaMix.setTargetValue (switches.delta ? 1.0f : 0.0f);

    float makeupTarget = 1.0f;
    // The makeup is the engine's estimate, held down so that the recent input peak, scaled by the
    // lowest gain expected, stays under the limit. With a lowest gain of 0.5 and a held peak of
    // 0.8 the product is 0.4 and the limit about 0.966 / 0.4 = 2.42, so an estimate of 3 becomes
    // 2.42. A product near zero would make the division explode, so there the estimate stands
    // alone. The result stays within 0.25 to 4, about 12 dB either way.
    if (switches.autoGain && switches.duckActive)
    {
        const float peakAtDeepest = engine.minimumGainEstimate * inputPeakHold;
        const float limit = peakAtDeepest > 1.0e-6f ? makeupPeakLimit / peakAtDeepest : engine.makeupEstimate;
        makeupTarget = std::clamp (std::min (engine.makeupEstimate, limit), 0.25f, 4.0f);
    }
    // With Auto-Gain off or no duck active the target is 1, reached through the ramp instead of a
    // jump.
    autoGainMakeup.setTargetValue (makeupTarget);

    auto* const* out = block.getArrayOfWritePointers();
    const int dryChannels = dry.getNumSamples() >= numSamples ? std::min (dry.getNumChannels(), numChannels) : 0;
    const auto* const* dryData = dry.getArrayOfReadPointers();
    float outputPeak = 0.0f;
    // What takeInput kept is valid for one block of exactly this length. Clearing the count keeps
    // a later block from using it again.
    const bool inputTaken = takenFrames == numSamples;
    takenFrames = 0;

    if (numSamples <= chunkLength && numChannels <= maximumChannels)
    {
        // The usual block, no longer than the prepared size: one chunk, straight on the buffers.
        outputPeak = processChunk (out, dryData, numChannels, dryChannels, numSamples, engine, inputTaken, history);
    }
    else
    {
        // With a prepared size of 512, a block of 1200 runs as 512, 512 and 176 frames. If the
        // engine supplied 600 gains, the chunks see 600, 88 and 0 of them, and mix caps the first
        // at its own length. Limiting the offset to numGains keeps the pointers from passing the
        // end of the lists.
        for (int start = 0; start < numSamples; start += chunkLength)
        {
            const int length = std::min (chunkLength, numSamples - start);

            EngineOutputs chunkGains = engine;
            chunkGains.duckGains = engine.duckGains != nullptr ? engine.duckGains + std::min (start, engine.numGains) : nullptr;
            chunkGains.trimGains = engine.trimGains != nullptr ? engine.trimGains + std::min (start, engine.numGains) : nullptr;
            chunkGains.numGains = std::max (0, engine.numGains - start);

            float* chunkOut[maximumChannels];
            const float* chunkDry[maximumChannels];
            // The pointer arrays have a fixed size, so channels beyond maximumChannels are neither
            // mixed nor measured.
            const int channels = std::min (numChannels, maximumChannels);
            for (int ch = 0; ch < channels; ++ch)
            {
                chunkOut[ch] = out[ch] + start;
                chunkDry[ch] = ch < dryChannels ? dryData[ch] + start : nullptr;
            }

            outputPeak = std::max (outputPeak, processChunk (chunkOut, chunkDry, channels, std::min (dryChannels, channels),
                                                             length, chunkGains, inputTaken, history));
        }
    }

    // The exponential is recomputed only when the block length changes. For 512 samples at 48 kHz
    // the factor is about 0.965.
    if (numSamples != peakHoldDecayLength)
    {
        peakHoldDecayLength = numSamples;
        peakHoldDecay = (float) std::exp (-numSamples / (0.3 * sampleRate));
    }
    // Updated after the chunks, so the makeup limit above works with the peak held from earlier
    // blocks.
    inputPeakHold = std::max (inputPeakHold * peakHoldDecay, blockInputPeak);
    if (! std::isfinite (inputPeakHold))
        inputPeakHold = 0.0f;

    // The mean squares feed back into themselves, so one non-finite value would stay in them for
    // good; starting again from zero lets the meters recover.
    if (! std::isfinite (inputMeanSquare))
        inputMeanSquare = 0.0;
    if (! std::isfinite (outputMeanSquare))
        outputMeanSquare = 0.0;

    return outputPeak;
}

DUNE_INLINE_BODY float OutputStage::processChunk (float* const* out, const float* const* dry, int numChannels, int dryChannels,
                                                  int length, const EngineOutputs& engine, bool inputTaken,
                                                  LevelHistory* history) noexcept
{
    // mix comes first because measure reads the finished samples. The input's powers and peaks
    // must be in their lists before measure too: takeInput left them there, or measureInput fills
    // them now.
    const float* shownGain = mix (out, dry, numChannels, dryChannels, length, engine);
    const double weightedInput = inputTaken ? takenWeightedInput : measureInput (dry, dryChannels, length);
    return measure (out, numChannels, length, weightedInput, history, shownGain);
}

// Decides where the clipper must watch because of Focus, and moves the guard countdown on by the
// block. The clip list is filled for the results nowhere and somewhere, but not for everywhere, so
// callers have to handle that result without reading the list.
DUNE_INLINE_BODY OutputStage::ClipGuard OutputStage::markClipGuard (const float* duckGains, int bufferedSamples, int numSamples,
                                                                    bool focusActive) noexcept
{
    float* const clipping = clipScratch.data();

    if (! focusActive)
    {
        std::fill (clipping, clipping + numSamples, 0.0f);
        // Without Focus no sample is guarded, but the time still counts against a guard left from
        // before.
        clipGuardRemaining = std::max (0, clipGuardRemaining - numSamples);
        return ClipGuard::nowhere;
    }

    // While Focus ducks, the split can raise peaks: keep the clipper on until 10 ms after.
    // Usually every sample of the block ducks, and the clipper is simply on throughout.
    if (bufferedSamples == numSamples && clipGuardLength > 0)
    {
        uint32_t notDucking = 0;
        #pragma omp simd reduction(| : notDucking)
        // A gain of exactly 1 counts as not ducking; one such sample is enough to fall through to
        // the sample-by-sample pass.
        for (int i = 0; i < numSamples; ++i)
            notDucking |= duckGains[i] < 1.0f ? 0u : 1u;

        if (notDucking == 0 && numSamples > 0)
        {
            // The same state the loop below would leave after a last sample that ducks.
            clipGuardRemaining = clipGuardLength;
            return ClipGuard::everywhere;
        }
    }

    int remaining = clipGuardRemaining;
    const int length = clipGuardLength;
    bool any = false;

    for (int i = 0; i < numSamples; ++i)
    {
        const bool ducking = i < bufferedSamples && duckGains[i] < 1.0f;
        // A ducking sample reloads the countdown and the others use it up. With a length of 480,
        // the last ducking sample and the 479 after it are guarded. Samples past the supplied
        // gains count as not ducking.
        remaining = ducking ? length : (remaining > 0 ? remaining - 1 : 0);
        const bool guard = remaining > 0;
        clipping[i] = guard ? 1.0f : 0.0f;
        any = any || guard;
    }

    clipGuardRemaining = remaining;
    return any ? ClipGuard::somewhere : ClipGuard::nowhere;
}

DUNE_INLINE_BODY void OutputStage::applySteadyMakeup (float* const* out, int numChannels, int numSamples, const float* duckGains,
                                                      int bufferedSamples, bool focusActive) noexcept
{
    const float makeup = autoGainMakeup.getCurrentValue();
    // At rest with a makeup of exactly 1 there is nothing to do, so the samples keep their exact
    // bits and only the guard countdown moves.
    if (! focusActive && makeup == 1.0f)
    {
        clipGuardRemaining = std::max (0, clipGuardRemaining - numSamples);
        return;
    }

    const auto guard = markClipGuard (duckGains, bufferedSamples, numSamples, focusActive);
    const bool makeupClips = makeup > 1.0f;
    // No guard and no boost: the clipper has nothing to watch, and a plain multiply will do.
    if (guard == ClipGuard::nowhere && ! makeupClips)
    {
        if (makeup != 1.0f)
            for (int ch = 0; ch < numChannels; ++ch)
                juce::FloatVectorOperations::multiply (out[ch], makeup, numSamples);
        return;
    }

    // The flag must cover the everywhere result, because the clip list was not written in that
    // case.
    const SettledMakeup settled { makeup, makeupClips || guard == ClipGuard::everywhere };
    for (int ch = 0; ch < numChannels; ++ch)
        makeUpAndClip (out[ch], out[ch], settled, clipScratch.data(), numSamples);
}

DUNE_INLINE_BODY void OutputStage::applyRampingMakeup (float* const* out, int numChannels, int numSamples, const float* duckGains,
                                                       int bufferedSamples, bool focusActive) noexcept
{
    const auto guard = markClipGuard (duckGains, bufferedSamples, numSamples, focusActive);
    float* const makeupValues = makeupScratch.data();
    auto makeupRamp = autoGainMakeup;

    // The ramp is run once into a list, so all channels get the same gain at the same frame.
    // Drawing values inside the channel loop would advance it once per channel.
    for (int i = 0; i < numSamples; ++i)
        makeupValues[i] = makeupRamp.getNextValue();

    autoGainMakeup = makeupRamp;

    const RampingMakeup ramping { makeupValues, guard == ClipGuard::everywhere };
    for (int ch = 0; ch < numChannels; ++ch)
        makeUpAndClip (out[ch], out[ch], ramping, clipScratch.data(), numSamples);
}

// Applies makeup, clipping, Delta and Bypass in place and returns the per-sample gain the history
// should show. The result points either to the engine's own duck gains or to historyGain, so it is
// good only while those lists are unchanged.
DUNE_INLINE_BODY const float* OutputStage::mix (float* const* out, const float* const* dry, int numChannels, int dryChannels, int numSamples,
                                                const EngineOutputs& engine) noexcept
{
    const float* duckGains = engine.duckGains;
    const float* trimGains = engine.trimGains;
    // Gains are used only when both lists exist; samples past them are treated as neither ducked
    // nor trimmed.
    const int bufferedSamples = duckGains != nullptr && trimGains != nullptr ? std::min (engine.numGains, numSamples) : 0;
    float* const shownGain = historyGain.data();

    // The usual case, Delta and Bypass at rest: the history shows the duck gain, and only the
    // makeup and the clipper can act on the engine's output.
    if (! bypassMix.isSmoothing() && ! deltaMix.isSmoothing() && bypassMix.getCurrentValue() == 0.0f
        && deltaMix.getCurrentValue() == 0.0f)
    {
        if (autoGainMakeup.isSmoothing())
            applyRampingMakeup (out, numChannels, numSamples, duckGains, bufferedSamples, engine.focusActive);
        else
            applySteadyMakeup (out, numChannels, numSamples, duckGains, bufferedSamples, engine.focusActive);

        // Complete gains can be shown as they are, without a copy.
        if (bufferedSamples == numSamples)
            return duckGains;

        // If duckGains is null the count is 0, and shownGain merely stands in as a non-null
        // source. The rest of the list becomes 1, no reduction.
        std::copy_n (duckGains != nullptr ? duckGains : shownGain, bufferedSamples, shownGain);
        std::fill (shownGain + bufferedSamples, shownGain + numSamples, 1.0f);
        return shownGain;
    }

    // Pass 1, sample by sample: the ramps, the clipper switch and the gain the history shows.
    // Hot state in locals: stores to the scratch lists could otherwise alias these members.
    if (markClipGuard (duckGains, bufferedSamples, numSamples, engine.focusActive) == ClipGuard::everywhere)
        std::fill (clipScratch.data(), clipScratch.data() + numSamples, 1.0f);

    auto bypassRamp = bypassMix, deltaRamp = deltaMix, makeupRamp = autoGainMakeup;
    float* const bypassValues = bypassScratch.data();
    float* const deltaValues = deltaScratch.data();
    float* const makeupValues = makeupScratch.data();
    float* const trimUndo = trimUndoScratch.data();

    for (int i = 0; i < numSamples; ++i)
    {
        const float b = bypassRamp.getNextValue();
        const float e = deltaRamp.getNextValue();
        const float h = makeupRamp.getNextValue();
        const bool buffered = i < bufferedSamples;

        // Delta listens to the signal before the trim, so undo the trim on the engine output.
        float k = 1.0f;
        // A trim of 0.5 gives a factor of 2. A trim close to zero is left alone, since its inverse
        // would blow the signal up.
        if (e > 0.0f && buffered && trimGains[i] > 1.0e-6f)
            k = 1.0f / trimGains[i];

        bypassValues[i] = b;
        deltaValues[i] = e;
        makeupValues[i] = h;
        trimUndo[i] = k;

        // A bypassed signal shows no gain reduction in the history.
        const float duckGain = buffered ? duckGains[i] : 1.0f;
        // A duck gain of 0.5 with Bypass halfway shows as 1 - 0.5 * 0.5 = 0.75, and as 1 once
        // Bypass is fully on.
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
        // A channel without a dry counterpart fades to silence under Bypass.
        const float* const d = ch < dryChannels ? dry[ch] : zeroScratch.data();

        // No flag for everywhere is needed here, because pass 1 filled the clip list with ones in
        // that case.
        makeUpAndClip (made, samples, RampingMakeup { makeupValues, false }, clipScratch.data(), numSamples);

        #pragma omp simd
        for (int i = 0; i < numSamples; ++i)
        {
            // The engine's sample before makeup, still intact because the made-up signal went to
            // its own buffer. With d = 0.8, w = 0.2 and an undo factor of 2, full Delta gives 0.8
            // - 0.4 = 0.4, untouched by makeup and clipper. Bypass is blended last, so fully on it
            // yields the dry sample whatever Delta does.
            const float w = samples[i];
            const float p = made[i] + (d[i] - w * trimUndo[i] - made[i]) * deltaValues[i];
            samples[i] = bypassValues[i] * d[i] + (1.0f - bypassValues[i]) * p;
        }
    }

    return shownGain;
}

// Stands in for takeInput when its result does not fit this block: fills the same two lists from
// dry, which the history needs, and returns the same weighted sum. No dry channels give zero.
DUNE_INLINE_BODY double OutputStage::measureInput (const float* const* dry, int dryChannels, int length) noexcept
{
    float* const powers = framePowerIn.data();
    float* const peaks = frameDryPeak.data();
    sumFrames (dry, dryChannels, length, powers, peaks);

    const int chunk = (int) decayPowers.size() - 1;
    const float* weights = decayWeights.data() + (chunk - length + 1);
    float weighted = 0.0f;
    #pragma omp simd reduction(+ : weighted)
    for (int i = 0; i < length; ++i)
        weighted += weights[i] * powers[i];

    return (double) weighted;
}

DUNE_INLINE_BODY float OutputStage::measure (const float* const* out, int numChannels, int length, double weightedInput,
                                             LevelHistory* history, const float* shownGain) noexcept
{
    // The one-pole smoother over the chunk as one weighted sum:
    // ms(n) = (1 − α)^n ms(0) + α Σ (1 − α)^(n − 1 − i) p(i).
    const int chunk = (int) decayPowers.size() - 1;
    // For two frames the formula reads (1 - alpha)^2 ms + alpha ((1 - alpha) p0 + p1). Consecutive
    // chunks therefore give the same result as one long run, apart from rounding.
    const float* weights = decayWeights.data() + (chunk - length + 1);
    const float* const inPowers = framePowerIn.data();
    const float* const inPeaks = frameDryPeak.data();

    OutputSweep sweep;
    if (numChannels == 1)
    {
        sweep = sweepOutputFor (OneChannelFrames { out[0] }, numChannels, length, weights, inPowers, inPeaks, shownGain, history);
    }
    else if (numChannels == 2)
    {
        sweep = sweepOutputFor (TwoChannelFrames { out[0], out[1] }, numChannels, length, weights, inPowers, inPeaks,
                                shownGain, history);
    }
    else
    {
        sumFrames (out, numChannels, length, framePowerOut.data(), frameOutPeak.data());
        sweep = sweepOutputFor (SummedFrames { framePowerOut.data(), frameOutPeak.data() }, numChannels, length, weights,
                                inPowers, inPeaks, shownGain, history);
    }

    const double decay = decayPowers[(size_t) (chunk - length)];
    // Dividing by the channel count makes these means per channel. The input uses the output's
    // count as well, so channels missing from dry weigh in as silence.
    const double scale = smoothingAlpha / numChannels;
    inputMeanSquare = decay * inputMeanSquare + scale * weightedInput;
    outputMeanSquare = decay * outputMeanSquare + scale * sweep.weightedPower;

    return sweep.peak;
}
} // namespace dune
