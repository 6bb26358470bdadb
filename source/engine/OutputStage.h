#pragma once

#include "WideVectors.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace dune
{
class LevelHistory;

/** What the output stage needs from the duck engine for one block. */
struct EngineOutputs
{
    const float* duckGains = nullptr; // mix-applied duck gain per sample
    const float* trimGains = nullptr; // output trim gain per sample
    int numGains = 0;                 // samples held by both lists
    bool focusActive = false;
    float makeupEstimate = 1.0f;
    float minimumGainEstimate = 1.0f;
};

/** The switches of the output stage for one block. */
struct OutputSwitches
{
    bool bypass = false;
    bool delta = false;
    bool autoGain = false;
    bool duckActive = true; // false while a MIDI one-shot is idle and not inverted
};

/** Everything after the duck: Auto-Gain makeup guarded by a soft clipper, Delta (what the duck
    and Mix remove), the click-free Bypass, and the level measurements taken on the way.
    Plain value-type code for the audio thread: allocates only in reset(), never locks. */
class OutputStage
{
public:
    /** Ceiling of the soft clipper: −0.1 dBFS. */
    static constexpr float clipCeiling = 0.98855309f;

    /** Rests the stage for a new sample rate and block size; Bypass and Delta start where their
        switches are (no fade at start-up). */
    void reset (double sampleRate, int maximumBlock, bool bypassOn, bool deltaOn);

    /** What the sweep over a block's input found. */
    struct InputLevels
    {
        float peak = 0.0f;      // largest absolute sample
        bool nonFinite = false; // NaN or infinite samples: nothing else is valid
    };

    /** The one sweep over the input of a block that fits the prepared size: copies it into dry
        and measures it on the way for the meters and the history, so that process() need not
        read dry again. A block with non-finite samples must be repaired and taken again. */
    InputLevels takeInput (const juce::AudioBuffer<float>& block, juce::AudioBuffer<float>& dry) noexcept;

    /** Tracks how long ago the input last had signal; call once per block before process(). */
    void updateSignalHold (float blockInputPeak, int numSamples) noexcept;
    bool isSignalPresent() const noexcept { return signalHoldRemaining > 0; }

    /** Processes the engine's output in place; dry holds the repaired input (measured here unless
        takeInput() filled it for this block). When history is not null every frame is also added
        to it. Returns the largest absolute output sample. */
    float process (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& dry,
                   const EngineOutputs& engine, const OutputSwitches& switches,
                   float blockInputPeak, LevelHistory* history) noexcept;

    /** √ of the 300 ms mean squares of input and output. */
    float getInputRms() const noexcept  { return (float) std::sqrt (inputMeanSquare); }
    float getOutputRms() const noexcept { return (float) std::sqrt (outputMeanSquare); }

    float getMakeupTarget() const noexcept  { return autoGainMakeup.getTargetValue(); }
    float getInputPeakHold() const noexcept { return inputPeakHold; }

    /** Identity up to the ceiling, then an exponential knee that approaches ±1 without reaching it. */
    static float softClip (float sample) noexcept
    {
        const float magnitude = std::abs (sample);

        if (magnitude <= clipCeiling)
            return sample;

        constexpr float knee = 1.0f - clipCeiling;
        return std::copysign (clipCeiling + knee * (1.0f - std::exp (-(magnitude - clipCeiling) / knee)), sample);
    }

    /** Whether the sweeps run their wide build (see WideVectors.h): on wherever the CPU has it. */
    void setWideVectors (bool on) noexcept { vectors.allow (on); }

private:
    // takeInput() and process() in the build the CPU runs: each body is compiled into both.
    InputLevels takeInputBody (const juce::AudioBuffer<float>& block, juce::AudioBuffer<float>& dry) noexcept;
    DUNE_WIDE_TARGET InputLevels takeInputWide (const juce::AudioBuffer<float>& block, juce::AudioBuffer<float>& dry) noexcept;
    float processBody (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& dry, const EngineOutputs& engine,
                       const OutputSwitches& switches, float blockInputPeak, LevelHistory* history) noexcept;
    DUNE_WIDE_TARGET float processWide (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& dry,
                                        const EngineOutputs& engine, const OutputSwitches& switches,
                                        float blockInputPeak, LevelHistory* history) noexcept;

    /** The stage processes at most this many channels. */
    static constexpr int maximumChannels = 64;

    /** mix() and measure() for a chunk no longer than the prepared block; returns its output peak. */
    float processChunk (float* const* out, const float* const* dry, int numChannels, int dryChannels, int length,
                        const EngineOutputs& engine, bool inputTaken, LevelHistory* history) noexcept;

    /** Makeup, clipper, Delta and Bypass, sample by sample; returns the gain the history shows
        for each sample. */
    const float* mix (float* const* out, const float* const* dry, int numChannels, int dryChannels, int numSamples,
                      const EngineOutputs& engine) noexcept;

    /** mix with Delta and Bypass at rest and the makeup settled, or still ramping: the makeup and
        the clipper on the engine's output, in place. */
    void applySteadyMakeup (float* const* out, int numChannels, int numSamples, const float* duckGains,
                            int bufferedSamples, bool focusActive) noexcept;
    void applyRampingMakeup (float* const* out, int numChannels, int numSamples, const float* duckGains,
                             int bufferedSamples, bool focusActive) noexcept;

    /** Where the Focus guard keeps the clipper on in a block. */
    enum class ClipGuard { nowhere, somewhere, everywhere };

    /** Advances the Focus guard over a block and tells where it keeps the clipper on; for
        somewhere (and nowhere) it also marks each sample in clipScratch. */
    ClipGuard markClipGuard (const float* duckGains, int bufferedSamples, int numSamples, bool focusActive) noexcept;

    /** Per-frame power and peak of dry (framePowerIn, frameDryPeak) and their weighted sum for the
        300 ms mean square, for a chunk whose input was not taken. */
    double measureInput (const float* const* dry, int dryChannels, int length) noexcept;

    /** Output levels, the 300 ms mean squares and the history for one chunk, in one sweep over the
        output (the input's levels are in framePowerIn and frameDryPeak); returns its output peak. */
    float measure (const float* const* out, int numChannels, int length, double weightedInput,
                   LevelHistory* history, const float* shownGain) noexcept;

    WideVectorChoice vectors;
    double sampleRate = 44100.0;
    juce::SmoothedValue<float> bypassMix, deltaMix, autoGainMakeup;
    float inputPeakHold = 0.0f;
    float peakHoldDecay = 1.0f; // per block of peakHoldDecayLength samples
    int peakHoldDecayLength = 0;
    int clipGuardRemaining = 0;
    int clipGuardLength = 480;
    double inputMeanSquare = 0.0, outputMeanSquare = 0.0;

    // What takeInput() measured for the next process(): frames taken (0 = none) and the
    // weighted sum of the input power.
    int takenFrames = 0;
    double takenWeightedInput = 0.0;
    int signalHoldRemaining = 0;
    int signalHoldLength = 66150; // 1.5 s at the default rate; reset() sets it for the real one

    // decayPowers[j] = (1 − α)^(M − j) for the 300 ms smoothing, j = 0 … M (M = chunk length):
    // a whole chunk of the one-pole smoother becomes one weighted sum.
    std::vector<double> decayPowers;
    // The same as floats for the per-frame sums: a chunk's sums stay in float, so the sweeps that
    // take them run four frames at a time; the running mean squares stay in double.
    std::vector<float> decayWeights;
    double smoothingAlpha = 0.0;

    // Per-frame values of the chunk being measured (the output ones only with more than two
    // channels), and the gain the history shows per sample when it is not the duck gain.
    std::vector<float> framePowerIn, framePowerOut, frameDryPeak, frameOutPeak, historyGain;

    // Per-sample values of the mixing passes: Bypass, Delta, makeup, trim undo, clipper on (0/1),
    // the made-up sample, and silence for channels without a dry signal.
    std::vector<float> bypassScratch, deltaScratch, makeupScratch, trimUndoScratch, clipScratch, madeUpScratch, zeroScratch;
};
} // namespace dune
