#pragma once

#include "DuckShape.h"
#include "HitDetector.h"
#include "ParamSnapshot.h"
#include "WideVectors.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace dune
{
/** The host transport as the engine sees it for one block. */
struct TransportState
{
    double bpm = 120.0;
    double ppqPosition = 0.0;
    bool playing = false;
};

/** What the editor copies from the engine each frame. */
struct EngineSnapshot
{
    float cyclePhase = 0.0f;
    int32_t cycleIndex = 0;
    bool transportPlaying = false;
    int32_t keySource = 0;      // DuckEngine::KeySource
    bool keySilent = false;     // the sidechain is the chosen key and has been silent for a second
    float keyLevel = 0.0f;      // the key's level (linear peak) at the end of the last block
};

/** Turns the host's beat grid (or MIDI note-ons) into a per-sample duck gain and applies it,
    with the Focus band split, the wet/dry mix and the output trim, to a block in place.

    Plain value-type code: it allocates only in prepare() and never locks. The four published
    values are atomics so that the editor can read them while the audio thread runs; only the
    audio thread writes them, so plain stores are enough. */
class DuckEngine
{
public:
    /** The state of one of the Focus filters of one channel. */
    struct FilterState
    {
        float z1 = 0.0f, z2 = 0.0f;
    };

    /** Energy of the input and of its part below the split, for the low-band share. */
    struct SplitEnergy
    {
        double input = 0.0, low = 0.0;
    };

    DuckEngine() = default;

    /** The tempo the engine runs at for the host's: 120 bpm for a missing, non-finite or
        ≤ 1 bpm tempo, at most 999 bpm. The editor shows cycles with the same rule. */
    static double tempoFor (double hostBpm) noexcept
    {
        return std::isfinite (hostBpm) && hostBpm > 1.0 ? std::min (hostBpm, 999.0) : 120.0;
    }

    /** Sizes every buffer for the given block maximum and channel count, then resets. */
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);

    /** Returns timing, crossfade, smoothers and published values to rest for the current parameters. */
    void reset() noexcept;

    void setParameters (const ParamSnapshot& snapshot) noexcept { params = snapshot; }
    void setTransport (const TransportState& state) noexcept    { transport = state; }

    /** The host's MIDI buffer for this block and where this sub-block starts inside it.
        Consumed (and cleared) by the next process() call. */
    void setMidiInput (const juce::MidiBuffer* midiBuffer, int subBlockStart) noexcept
    {
        pendingMidi = midiBuffer;
        pendingMidiOffset = subBlockStart;
    }

    /** The sidechain's channels for the next process() call, from `subBlockStart` on; none (a
        null pointer or no channels) when the host does not feed it. Consumed by that call. */
    void setSidechainInput (const float* const* channels, int numChannels, int subBlockStart) noexcept
    {
        pendingSidechain = numChannels > 0 ? channels : nullptr;
        pendingSidechainChannels = pendingSidechain != nullptr ? std::min (numChannels, 2) : 0;
        pendingSidechainOffset = subBlockStart;
    }

    /** What the audio trigger listened to in the last block. */
    enum class KeySource : int32_t
    {
        none,             // the audio trigger is off
        input,
        sidechain,
        missingSidechain  // Sidechain chosen, but the host does not feed it
    };

    KeySource getKeySource() const noexcept { return (KeySource) keySource.load (std::memory_order_relaxed); }
    /** The key's level (linear peak) at the end of the last block. */
    float getKeyLevel() const noexcept { return keyLevel.load (std::memory_order_relaxed); }

    /** Processes every channel and sample of the block in place. */
    void process (juce::AudioBuffer<float>& block) noexcept;

    EngineSnapshot getEngineSnapshot() const noexcept;

    // Values the output stage reads on the audio thread after process().
    bool isFocusActive() const noexcept            { return focusActive; }
    /** Whether a one-shot trigger (MIDI or audio) has finished its duck and waits. */
    bool isMidiIdle() const noexcept               { return midiIdle.load(); }
    float getMakeupEstimate() const noexcept       { return makeupEstimate; }
    float getMinimumGainEstimate() const noexcept  { return minimumGainEstimate; }
    /** Mix-applied duck gain and trim gain of each sample of the last block. */
    const std::vector<float>& getDuckGains() const noexcept { return duckGainBuffer; }
    const std::vector<float>& getTrimGains() const noexcept { return trimGainBuffer; }

    /** The energy sums the Focus split measured in the last block (zero without Focus), which
        steer the low-band share the Auto-Gain estimate uses. */
    SplitEnergy getSplitEnergy() const noexcept    { return splitEnergy; }

    const DuckShape& getShape() const noexcept     { return shape; }
    double getPhase() const noexcept               { return phase; }

    /** 10^(clamp(dB, −12, 12) / 20): the gain of the Output trim. */
    static float trimGainFor (float outputDb) noexcept;

    /** Whether the hottest loops run their wide build (see WideVectors.h): on wherever the CPU has
        it. Turning it off runs the baseline build, as on a CPU without AVX2. */
    void setWideVectors (bool on) noexcept { vectors.allow (on); }

private:
    struct TriggerCursor;

    /** What every sample of a block needs to know about the cycle. */
    struct CycleTiming
    {
        double increment = 0.0;   // cycles per sample
        double normalShift = 0.0; // Offset and a quarter of Groove, in cycles
        double invertStart = 0.0; // holdEnd plus the invert shift, in cycles
        bool invert = false;
        bool midiMode = false; // one duck per trigger (a MIDI note-on or an audio hit), then idle
    };

    /** The block's cycle as planned from the parameters and the transport, before any sample. */
    struct CyclePlan
    {
        CycleTiming timing;
        double startPhase = 0.0; // where the block starts in the cycle
        bool playing = false, syncedToHost = false;
        bool shapeChanged = false;
        float groove = 0.0f, offsetMs = 0.0f, lengthBeats = 1.0f;
    };

    /** What the parameters and the tempo fix about the cycle, until one of them moves. */
    struct CycleSettings
    {
        double bpm = 0.0, cycleBeats = 1.0, increment = 0.0;
        float lengthBeats = 1.0f, minimumAttack = 0.0f;
        float attack = 0.0f, hold = 0.0f, curve = 0.0f; // the shape's inputs, rounded
        float groove = 0.0f, offsetMs = 0.0f, offsetCycles = 0.0f, grooveShift = 0.0f;
    };

    CycleSettings deriveCycleSettings (double bpm) noexcept;

    /** Smoother targets, tempo, shape, Focus, the Auto-Gain statistics and where the block starts. */
    CyclePlan planCycle (int numSamples) noexcept;
    /** Starts the crossfade when the plan would make the gain jump, and remembers the plan's
        settings for the next block. */
    void decideCrossfade (const CyclePlan& plan) noexcept;
    /** Both passes over the block, chunk by chunk; returns the phase the block ends at. */
    double runChunks (juce::AudioBuffer<float>& block, const CyclePlan& plan,
                      const juce::MidiBuffer* midiBuffer, int midiOffset) noexcept;
    /** Moves the low-band share towards what the Focus split just measured. */
    void updateLowBandRatio (int numSamples) noexcept;
    /** Block end: the phase, and the values the editor reads. */
    void publish (double endPhase, bool playing) noexcept;

    /** The per-sample lists pass 1 fills, from one sample on, as plain pointers for the hot loops. */
    struct SampleLists
    {
        float *gains, *mixes, *mixedGains, *trims, *depths, *levels;

        /** One sample's values. The mixed gain and the trim are always kept (they are published);
            the rest only for the pass that reads them: the level (mixed gain × trim) for a later
            whole-band pass, the plain gain for the Focus split, and Mix and the focus depth for a
            Focus split whose parameters move within the chunk. */
        template <bool withFocusValues, bool steadyParameters, int appliedChannels>
        void store (int i, float gain, float mixedGain, float mix, float trim, float depth) const noexcept
        {
            mixedGains[i] = mixedGain;
            trims[i] = trim;

            if constexpr (! withFocusValues && appliedChannels == 0)
                levels[i] = mixedGain * trim;

            if constexpr (withFocusValues)
                gains[i] = gain;

            if constexpr (withFocusValues && ! steadyParameters)
            {
                mixes[i] = mix;
                depths[i] = depth;
            }
        }
    };

    SampleLists sampleLists (int first) noexcept
    {
        return { gainScratch.data() + first, mixScratch.data() + first, mixedGains + first,
                 trims + first, depthScratch.data() + first, levelScratch.data() + first };
    }

    /** Pass 1: the mixed gain and trim of each sample into the scratch lists, and with Focus also
        the plain duck gain, the mix and the focus depth. With appliedChannels (1 or 2) it also
        applies each sample's level to the whole band of the chunk's channels in wholeBand, so that
        no second pass is needed. */
    template <bool withFocusValues, bool steadyParameters, int appliedChannels = 0>
    void computeGains (int start, int length, TriggerCursor& triggers, const CycleTiming& timing, double& phase) noexcept;
    /** Takes the pending sidechain and decides which key this block listens to; returns the
        sidechain's channels when it is the key. */
    const float* const* chooseKey() noexcept;
    /** The audio trigger's events in a chunk of the block, from the key chosen for this block. */
    int scanKey (const juce::AudioBuffer<float>& block, int start, int length, const float* const* sidechain) noexcept;
    /** The fast part of pass 1: n samples from index first in Host Sync with steady parameters and
        no crossfade, starting at cycle position p0, none of them reaching the cycle's end. Every
        sample is independent of the others here, so the loop vectorises. Returns the last duck gain. */
    template <bool withFocusValues, int appliedChannels>
    float computeSteadyRun (int first, int n, double p0, const CycleTiming& timing,
                            float amount, float mix, float trim, float depth) noexcept;
    /** Pass 2 without Focus: every channel times (mixed gain × trim). */
    void applyWholeBand (float* const* channels, int numChannels, int start, int length) noexcept;
    /** Replaces the non-finite samples of a chunk of the channels by silence. */
    static void silenceNonFinite (float* const* channels, int numChannels, int start, int length) noexcept;
    /** Pass 2 with Focus: the shelf coefficients of each sample, then the low shelf per channel,
        mix and trim. With steady parameters Mix, the trim and the focus depth are the smoothers'
        targets; otherwise pass 1 kept them per sample. */
    template <bool steadyParameters>
    void applyFocusSplit (float* const* channels, int numChannels, int start, int length, SplitEnergy& energy) noexcept;
    template <bool steadyParameters>
    void focusSplitBody (float* const* channels, int numChannels, int start, int length, SplitEnergy& energy) noexcept;
    template <bool steadyParameters>
    DUNE_WIDE_TARGET void focusSplitWide (float* const* channels, int numChannels, int start, int length,
                                          SplitEnergy& energy) noexcept;

    /** The Output trim's gain, worked out again only when the Output setting moves. */
    float trimGainForOutput() noexcept;

    /** The once-per-block smoothing factors for a block length (25 ms for the split frequency,
        1.5 s for the low-band share), worked out again only when the length changes. */
    struct BlockSmoothing
    {
        int numSamples = -1;
        double split = 0.0, lowBandRatio = 0.0;
    };
    const BlockSmoothing& blockSmoothing (int numSamples) noexcept;

    void startCrossfade() noexcept;
    void updateFocus (int numSamples) noexcept;
    void updateAutoGainStatistics() noexcept;
    void clearFocusStates() noexcept;

    /** The fraction of the duck depth applied at this point of the cycle. */
    float reductionAt (double cyclePosition, const CycleTiming& timing) const noexcept
    {
        if (timing.invert)
        {
            auto x = timing.invertStart - cyclePosition;
            if (timing.midiMode && x < 0.0)
                x = 0.0;
            return 1.0f - shape.lookupCycle (x); // the fraction of the gate that is closed
        }

        return shape.lookupCycle (cyclePosition - timing.normalShift);
    }

    // Setup
    double sampleRate = 44100.0;
    int maximumBlock = 1;
    int channelCount = 1;

    ParamSnapshot params;
    TransportState transport;
    DuckShape shape;

    // Focus split
    std::vector<FilterState> shelfStates;
    std::vector<FilterState> lowPassStates;
    float smoothedSplitFrequency = 140.0f;
    float filterCoefficient = 0.02f;
    float coefficientFrequency = -1.0f; // the split frequency filterCoefficient was worked out for
    BlockSmoothing smoothing;
    float trimOutputDb = 0.0f, trimGain = 1.0f;
    bool focusWasActive = false;
    bool focusActive = false;

    // Timing
    CycleSettings settings;
    ParamSnapshot settingsParams; // the parameters settings was derived from
    bool settingsValid = false;
    double phase = 0.0;
    int64_t cycleCounter = 0;
    bool previousPlaying = false;
    bool previousMidiMode = false;
    bool previousInvert = false;
    float previousGroove = 0.0f;
    float previousOffsetMs = 0.0f;
    float previousLengthBeats = 1.0f;

    // Auto-Gain statistics
    float lowBandRatio = 0.5f;
    float makeupEstimate = 1.0f;
    float minimumGainEstimate = 1.0f;

    // MIDI
    const juce::MidiBuffer* pendingMidi = nullptr;
    int pendingMidiOffset = 0;

    // Audio trigger
    HitDetector hitDetector;
    std::vector<KeyEvent> keyEvents;
    const float* const* pendingSidechain = nullptr;
    int pendingSidechainChannels = 0, pendingSidechainOffset = 0;
    int sidechainOffset = 0, keyChannels = 0;
    KeySource blockKey = KeySource::none; // this block's key, as chooseKey decided it
    std::atomic<int32_t> keySource { 0 };
    std::atomic<bool> keySilent { false };
    std::atomic<float> keyLevel { 0.0f };
    bool idle = false;
    float lastNoteShare = 1.0f; // the share of Amount the last note's velocity gave its duck

    // Crossfade
    float lastDuckGain = 1.0f;
    float crossfadeStart = 1.0f;
    int crossfadeLength = 1;
    int crossfadeRemaining = 0;

    juce::SmoothedValue<float> amountSmoother, mixSmoother, trimSmoother, focusSmoother;

    // Published for the editor
    std::atomic<float> cyclePhase { 0.0f };
    std::atomic<bool> transportPlaying { false };
    std::atomic<int32_t> cycleIndex { 0 };
    std::atomic<bool> midiIdle { false };

    std::vector<float> duckGainBuffer;
    std::vector<float> trimGainBuffer;
    SplitEnergy splitEnergy;

    // Per-sample values of the chunk being processed (sized to the maximum block). The first chunk
    // writes its mixed gains and trims straight into the two published lists, later ones (only
    // in a block longer than prepared) into the scratch lists.
    float* mixedGains = nullptr;
    float* trims = nullptr;
    // The channels pass 1 applies the whole band to (at the chunk's start), and whether a result
    // was not finite.
    float* wholeBand[2] = {};
    bool wholeBandNonFinite = false;

    WideVectorChoice vectors;
    std::vector<float> reductionScratch, gainScratch, mixScratch, mixedGainScratch, trimScratch, depthScratch, levelScratch;
    // and, with Focus, the upper-band gain and the shelf coefficients of each sample
    std::vector<float> upperGainScratch, shelfDecayScratch, shelfSlopeScratch, shelfLowStepScratch, bandGainScratch, lowGainScratch;
};
} // namespace dune
