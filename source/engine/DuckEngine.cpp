#include "DuckEngine.h"

#include "FiniteValues.h"
#include "NoDenormals.h"

#include <algorithm>
#include <cmath>

namespace dune
{
namespace
{
    constexpr float focusThreshold = 0.0001f;

    float clamp01 (float value) noexcept
    {
        return std::clamp (finiteOr (value, 0.0f), 0.0f, 1.0f);
    }

    bool isNoteOn (const juce::MidiMessageMetadata& event) noexcept
    {
        return event.numBytes == 3
            && (event.data[0] & 0xf0) == 0x90
            && event.data[2] != 0;
    }
} // namespace

/** Walks what fires the duck in one sub-block: the note-ons inside the host's MIDI buffer, or
    the audio trigger's events of the chunk being computed. */
struct DuckEngine::TriggerCursor
{
    TriggerCursor (const juce::MidiBuffer* buffer, int subBlockStart, int subBlockLength) noexcept
        : start (subBlockStart), length (subBlockLength)
    {
        if (buffer != nullptr)
        {
            it = buffer->findNextSamplePosition (subBlockStart);
            end = buffer->cend();
            findNoteOn();
        }
    }

    /** Replaces the MIDI by the audio trigger's events of one chunk (block positions, in order). */
    void useKeyEvents (const KeyEvent* first, int count) noexcept
    {
        events = first;
        eventsLeft = count;
        it = end;
        position = eventsLeft > 0 ? events->position : -1;
    }

    /** Block position of the pending trigger, or −1 when there is none left. */
    int position = -1;

    /** What happened at or before a sample: whether a duck fires, and the velocity (0 … 1) it
        gets, the highest among what was consumed, since notes on one sample fire one duck. A
        velocity update of the last audio hit changes the velocity without firing. */
    struct Consumed
    {
        bool fires = false;
        float velocity = 0.0f;
    };

    Consumed consumeUpTo (int i) noexcept
    {
        Consumed consumed;

        while (position >= 0 && position <= i)
        {
            if (events != nullptr)
            {
                consumed.fires = consumed.fires || events->isHit;
                consumed.velocity = std::max (consumed.velocity, events->velocity);
                ++events;
                --eventsLeft;
                position = eventsLeft > 0 ? events->position : -1;
            }
            else
            {
                consumed.fires = true;
                consumed.velocity = std::max (consumed.velocity, (float) (*it).data[2] / 127.0f);
                ++it;
                findNoteOn();
            }
        }

        return consumed;
    }

private:
    void findNoteOn() noexcept
    {
        position = -1;

        for (; it != end; ++it)
        {
            const auto event = *it;
            const int blockPosition = event.samplePosition - start;

            if (blockPosition >= length)
                return;

            if (isNoteOn (event))
            {
                position = std::max (0, blockPosition);
                return;
            }
        }
    }

    juce::MidiBufferIterator it {}, end {};
    int start = 0, length = 0;
    const KeyEvent* events = nullptr;
    int eventsLeft = 0;
};

float DuckEngine::trimGainFor (float outputDb) noexcept
{
    return std::pow (10.0f, std::clamp (finiteOr (outputDb, 0.0f), -12.0f, 12.0f) / 20.0f);
}

float DuckEngine::trimGainForOutput() noexcept
{
    if (! (params.outputDb == trimOutputDb))
    {
        trimOutputDb = params.outputDb;
        trimGain = trimGainFor (params.outputDb);
    }

    return trimGain;
}

const DuckEngine::BlockSmoothing& DuckEngine::blockSmoothing (int numSamples) noexcept
{
    if (numSamples != smoothing.numSamples)
    {
        smoothing.numSamples = numSamples;
        smoothing.split = 1.0 - std::exp (-(double) numSamples / (0.025 * sampleRate));
        smoothing.lowBandRatio = 1.0 - std::exp (-(double) numSamples / (1.5 * sampleRate));
    }

    return smoothing;
}

void DuckEngine::prepare (double newSampleRate, int maximumBlockSize, int numChannels)
{
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 44100.0;
    maximumBlock = std::max (1, maximumBlockSize);
    channelCount = std::max (1, numChannels);

    shape.build (params.attack, params.hold, params.curve, 0.0f);

    smoothedSplitFrequency = std::clamp (finiteOr (params.focusFreq, 140.0f), 40.0f, 600.0f);
    coefficientFrequency = -1.0f;
    smoothing = {};
    shelfStates.assign ((size_t) channelCount, {});
    lowPassStates.assign ((size_t) channelCount, {});

    for (auto* smoother : { &amountSmoother, &mixSmoother, &trimSmoother, &focusSmoother })
        smoother->reset (sampleRate, 0.02);

    // 5 ms: long enough to hide a phase jump, short enough to keep the attack.
    crossfadeLength = std::max (1, (int) std::floor (0.005 * sampleRate));

    duckGainBuffer.assign ((size_t) maximumBlock, 1.0f);
    trimGainBuffer.assign ((size_t) maximumBlock, 1.0f);

    hitDetector.prepare (sampleRate);
    keyEvents.assign ((size_t) maximumBlock, KeyEvent {});

    for (auto* scratch : { &reductionScratch, &gainScratch, &mixScratch, &mixedGainScratch, &trimScratch, &depthScratch, &levelScratch,
                           &upperGainScratch, &shelfDecayScratch, &shelfSlopeScratch, &shelfLowStepScratch, &bandGainScratch, &lowGainScratch })
        scratch->assign ((size_t) maximumBlock, 1.0f);

    reset();
}

void DuckEngine::reset() noexcept
{
    settingsValid = false;
    phase = 0.0;
    previousPlaying = false;
    previousMidiMode = false;
    previousInvert = params.invert;
    previousGroove = std::clamp (finiteOr (params.groove, 0.0f), -0.5f, 0.5f);
    previousOffsetMs = params.offsetMs;
    previousLengthBeats = params.cycleBeats();
    lowBandRatio = 0.5f;
    idle = false;
    lastNoteShare = 1.0f;
    hitDetector.reset();
    keyLevel.store (0.0f, std::memory_order_relaxed);
    keySilent.store (false, std::memory_order_relaxed);
    cycleCounter = 0;
    midiIdle.store (false, std::memory_order_relaxed);
    cycleIndex.store (0, std::memory_order_relaxed);
    lastDuckGain = 1.0f;
    crossfadeStart = 1.0f;
    crossfadeRemaining = 0;

    focusActive = focusWasActive = clamp01 (params.focus) > focusThreshold;
    clearFocusStates();

    amountSmoother.setCurrentAndTargetValue (clamp01 (params.amount));
    mixSmoother.setCurrentAndTargetValue (clamp01 (params.mix));
    trimSmoother.setCurrentAndTargetValue (trimGainForOutput());
    focusSmoother.setCurrentAndTargetValue (clamp01 (params.focus));

    cyclePhase.store (0.0f, std::memory_order_relaxed);
    splitEnergy = {};
}

void DuckEngine::clearFocusStates() noexcept
{
    std::fill (shelfStates.begin(), shelfStates.end(), FilterState {});
    std::fill (lowPassStates.begin(), lowPassStates.end(), FilterState {});
}

void DuckEngine::startCrossfade() noexcept
{
    crossfadeRemaining = crossfadeLength;
    crossfadeStart = lastDuckGain;
}

EngineSnapshot DuckEngine::getEngineSnapshot() const noexcept
{
    return { cyclePhase.load (std::memory_order_relaxed), cycleIndex.load (std::memory_order_relaxed),
             transportPlaying.load (std::memory_order_relaxed), keySource.load (std::memory_order_relaxed),
             keySilent.load (std::memory_order_relaxed), keyLevel.load (std::memory_order_relaxed) };
}

void DuckEngine::updateFocus (int numSamples) noexcept
{
    const float depth = clamp01 (params.focus);
    focusActive = depth > focusThreshold || focusSmoother.getCurrentValue() > focusThreshold;
    focusSmoother.setTargetValue (depth);

    if (focusActive)
    {
        const float target = std::clamp (finiteOr (params.focusFreq, 140.0f), 40.0f, 600.0f);

        if (! focusWasActive)
        {
            // Start from a clean filter at the target split and fade the split in.
            smoothedSplitFrequency = target;
            clearFocusStates();
            focusSmoother.setCurrentAndTargetValue (0.0f);
            focusSmoother.setTargetValue (depth);
        }
        else
        {
            // 25 ms time constant, applied once per block.
            smoothedSplitFrequency += (float) blockSmoothing (numSamples).split * (target - smoothedSplitFrequency);
        }

        // Once the split has settled, the coefficient stays the same from block to block.
        if (smoothedSplitFrequency != coefficientFrequency)
        {
            coefficientFrequency = smoothedSplitFrequency;
            const auto limited = std::clamp ((double) smoothedSplitFrequency, 10.0, 0.45 * sampleRate);
            filterCoefficient = (float) std::tan (juce::MathConstants<double>::pi * limited / sampleRate);
        }
    }

    focusWasActive = focusActive;
}

void DuckEngine::updateAutoGainStatistics() noexcept
{
    constexpr double n = DuckShape::tableSize;
    const double depth = (double) clamp01 (params.amount) * clamp01 (params.mix);
    const double upperDepth = focusActive ? (1.0 - clamp01 (params.focus)) * depth : depth;

    double p = shape.sum();
    double j = shape.sumSquares();

    if (params.invert)
    {
        j = n - 2.0 * p + j; // statistics of (1 − w)
        p = n - p;
    }

    const double lowShare = focusActive ? (double) lowBandRatio : 1.0;
    const double meanSquare = std::max (0.0, (1.0 - lowShare) * (n - 2.0 * upperDepth * p + upperDepth * upperDepth * j)
                                                 + lowShare * (n - 2.0 * depth * p + depth * depth * j)) / n;
    const double rms = std::sqrt (meanSquare);

    makeupEstimate = rms > 0.0001 ? (float) std::clamp (1.0 / rms, 0.25, 4.0) : 1.0f;

    const double deepest = params.invert ? 1.0 - shape.minimum() : shape.maximum();
    minimumGainEstimate = (float) std::max (1.0 - deepest * upperDepth, 0.0001);
}

namespace
{
    /** How many of the positions p0 + j·increment, j = 0 … limit − 1, stay below 1. */
    int samplesBeforeCycleEnd (double p0, double increment, int limit) noexcept
    {
        if (! (increment > 0.0) || ! (p0 < 1.0))
            return 0;

        int n = (int) std::min ((double) limit, std::ceil ((1.0 - p0) / increment));
        while (n > 0 && p0 + (n - 1) * increment >= 1.0)
            --n;
        while (n < limit && p0 + n * increment < 1.0)
            ++n;
        return n;
    }
} // namespace

template <bool withFocusValues, int appliedChannels>
float DuckEngine::computeSteadyRun (int first, int n, double p0, const CycleTiming& timing,
                                    float amount, float mix, float trim, float depth) noexcept
{
    // The table position runs linearly through the run. Normal: u = frac(p0 − shift) + j·step.
    // Inverted: the shape runs backwards from invertStart, u = frac(invertStart − p0) + 1 − j·step,
    // where the extra cycle keeps u positive (j·step < 1 inside a run).
    const bool invert = timing.invert;
    const double start = invert ? timing.invertStart - p0 : p0 - timing.normalShift;
    const float base = (float) (start - std::floor (start)) + (invert ? 1.0f : 0.0f);
    const float step = invert ? -(float) timing.increment : (float) timing.increment;
    float* const reductions = reductionScratch.data() + first;
    shape.lookupRun (base, step, n, reductions);

    // The fraction applied is w, or 1 − w (the closed part of the gate) when inverted.
    const float fractionOffset = invert ? 1.0f : 0.0f, fractionSign = invert ? -1.0f : 1.0f;
    const auto gainAt = [&] (int j) { return 1.0f - (fractionOffset + fractionSign * reductions[j]) * amount; };

    const SampleLists lists = sampleLists (first);
    float* const out0 = appliedChannels >= 1 ? wholeBand[0] + first : nullptr;
    float* const out1 = appliedChannels >= 2 ? wholeBand[1] + first : nullptr;
    uint32_t nonFinite = 0;

    #pragma omp simd reduction(| : nonFinite)
    for (int j = 0; j < n; ++j)
    {
        // Amount, Mix and the table all lie in [0, 1] here, so g and the mixed gain do too: the
        // general loop's clamp is not needed (and would keep this loop scalar).
        const float g = gainAt (j);
        const float mixedGain = 1.0f - mix * (1.0f - g);
        lists.store<withFocusValues, true, appliedChannels> (j, g, mixedGain, mix, trim, depth);

        if constexpr (appliedChannels >= 1)
        {
            const float level = mixedGain * trim;
            const float y0 = out0[j] * level;
            out0[j] = y0;
            nonFinite |= isNonFinite (y0) ? 1u : 0u;

            if constexpr (appliedChannels >= 2)
            {
                const float y1 = out1[j] * level;
                out1[j] = y1;
                nonFinite |= isNonFinite (y1) ? 1u : 0u;
            }
        }
    }

    wholeBandNonFinite = wholeBandNonFinite || nonFinite != 0;
    return gainAt (n - 1);
}

template <bool withFocusValues, bool steadyParameters, int appliedChannels>
void DuckEngine::computeGains (int start, int length, TriggerCursor& triggers, const CycleTiming& timing, double& f) noexcept
{
    // Copies, so the compiler can keep them in registers across the stores below.
    const CycleTiming cycle = timing;
    const double increment = cycle.increment;
    const bool invert = cycle.invert, midiMode = cycle.midiMode;

    // Hot state lives in locals: stores to the scratch lists could otherwise alias these
    // members and force a reload on every sample.
    auto amountRamp = amountSmoother, mixRamp = mixSmoother, trimRamp = trimSmoother, focusRamp = focusSmoother;
    float lastGain = lastDuckGain, fadeStart = crossfadeStart;
    int fadeRemaining = crossfadeRemaining;
    const int fadeLength = crossfadeLength;
    const float fadeScale = 1.0f / (float) fadeLength;
    bool isIdle = idle;
    float noteShare = midiMode ? lastNoteShare : 1.0f;
    const float velocitySpan = clamp01 (params.velocity);
    int64_t counter = cycleCounter;
    double position = f;

    const SampleLists lists = sampleLists (0);

    const float steadyAmount = amountRamp.getTargetValue(), steadyMix = mixRamp.getTargetValue();
    const float steadyTrim = trimRamp.getTargetValue(), steadyDepth = focusRamp.getTargetValue();

    const auto startFade = [&] { fadeRemaining = fadeLength; fadeStart = lastGain; };

    for (int i = 0; i < length; ++i)
    {
        // Host Sync with nothing moving: the samples up to the cycle's end in one go.
        if (steadyParameters && ! midiMode && fadeRemaining == 0)
        {
            const int n = samplesBeforeCycleEnd (position, increment, length - i);
            if (n > 1)
            {
                lastGain = computeSteadyRun<withFocusValues, appliedChannels> (i, n, position, cycle, steadyAmount, steadyMix,
                                                              steadyTrim, steadyDepth);
                isIdle = false;
                position += n * increment;
                if (position >= 1.0)
                {
                    position -= 1.0;
                    ++counter;
                }
                i += n - 1; // the loop's own ++i moves past the run
                continue;
            }
        }

        // Retrigger: several triggers on one sample retrigger once. The trigger's velocity sets
        // this duck's depth at once, rather than through the Amount smoother, so that one
        // duck's depth never blurs into the next.
        if (triggers.position >= 0 && start + i >= triggers.position)
        {
            const auto consumed = triggers.consumeUpTo (start + i);
            noteShare = 1.0f - velocitySpan * (1.0f - consumed.velocity);

            if (consumed.fires)
            {
                ++counter;
                startFade();
                position = 0.0;
            }
        }

        // Smoothed parameters (read once per chunk when none of them is moving)
        const float amount = steadyParameters ? steadyAmount : amountRamp.getNextValue();
        const float mix = steadyParameters ? steadyMix : mixRamp.getNextValue();
        const float trim = steadyParameters ? steadyTrim : trimRamp.getNextValue();
        const float focusDepth = steadyParameters ? steadyDepth : focusRamp.getNextValue();

        // Duck gain
        float g;
        if (midiMode && position >= 1.0)
        {
            if (! isIdle)
                startFade();
            isIdle = true;
            g = invert ? 1.0f - amount * noteShare : 1.0f;
        }
        else
        {
            isIdle = false;
            g = 1.0f - reductionAt (position, cycle) * amount * noteShare;
        }

        // Crossfade (smoothstep from the gain before the event)
        if (fadeRemaining > 0)
        {
            const float r = 1.0f - (float) fadeRemaining * fadeScale;
            g = fadeStart + (g - fadeStart) * r * r * (3.0f - 2.0f * r);
            --fadeRemaining;
        }

        lastGain = g;

        // Mix: the mix-applied gain; u·g·x + (1 − u)·x = x·(1 − u(1 − g))
        const float mixedGain = std::clamp (1.0f - mix * (1.0f - g), 0.0f, 1.0f);
        lists.store<withFocusValues, steadyParameters, appliedChannels> (i, g, mixedGain, mix, trim, focusDepth);

        for (int ch = 0; ch < appliedChannels; ++ch)
        {
            const float y = wholeBand[ch][i] * (mixedGain * trim);
            wholeBand[ch][i] = y;
            wholeBandNonFinite = wholeBandNonFinite || isNonFinite (y);
        }

        // Advance: MIDI runs one cycle per note and stops; Host Sync wraps and counts.
        position += increment;
        if (midiMode)
        {
            position = std::min (position, 1.0);
        }
        else if (position >= 1.0)
        {
            position -= 1.0;
            ++counter;
        }
    }

    if constexpr (! steadyParameters) // steady chunks read only the targets
    {
        amountSmoother = amountRamp;
        mixSmoother = mixRamp;
        trimSmoother = trimRamp;
        focusSmoother = focusRamp;
    }

    lastDuckGain = lastGain;
    crossfadeStart = fadeStart;
    crossfadeRemaining = fadeRemaining;
    idle = isIdle;
    if (midiMode)
        lastNoteShare = noteShare;
    cycleCounter = counter;
    f = position;
}

void DuckEngine::process (juce::AudioBuffer<float>& block) noexcept
{
    const auto* midiBuffer = pendingMidi;
    const int midiOffset = pendingMidiOffset;
    pendingMidi = nullptr;
    pendingMidiOffset = 0;

    NoDenormals noDenormals;

    const int numSamples = block.getNumSamples();

    if (numSamples <= 0 || block.getNumChannels() <= 0 || gainScratch.empty()) // empty, or never prepared
        return;

    const auto plan = planCycle (numSamples);
    decideCrossfade (plan);
    const double endPhase = runChunks (block, plan, midiBuffer, midiOffset);
    updateLowBandRatio (numSamples);
    publish (endPhase, plan.playing);
}

DuckEngine::CycleSettings DuckEngine::deriveCycleSettings (double bpm) noexcept
{
    CycleSettings derived;
    derived.bpm = bpm;

    // Cycle length (the Length stretched by the Feel; the grid stays anchored at the song's
    // start) and the minimum attack (3.5 ms of the cycle)
    derived.lengthBeats = finiteOr (params.cycleBeats(), 1.0f);
    derived.cycleBeats = std::max ((double) derived.lengthBeats, 0.0625);
    const double cycleSeconds = derived.cycleBeats * 60.0 / bpm;
    derived.minimumAttack = cycleSeconds > 1.0e-6 ? std::round (1000.0f * (float) (0.0035 / cycleSeconds)) / 1000.0f
                                                   : 0.0f;

    // Shape inputs, rounded to 0.001 so that slow knob moves do not rebuild every block
    const auto rounded = [] (float value) { return std::round (1000.0f * clamp01 (value)) / 1000.0f; };
    derived.attack = rounded (params.attack);
    derived.hold = rounded (params.hold);
    derived.curve = rounded (params.curve);

    // Groove and Offset, the Offset also in cycles for the inverted shape's shift
    derived.groove = std::clamp (finiteOr (params.groove, 0.0f), -0.5f, 0.5f);
    derived.offsetMs = finiteOr (params.offsetMs, 0.0f);
    derived.offsetCycles = (float) (derived.offsetMs * 0.001 * (bpm / 60.0) / derived.cycleBeats);
    derived.grooveShift = derived.groove / 4.0f;

    derived.increment = bpm / 60.0 / sampleRate / derived.cycleBeats;
    return derived;
}

DuckEngine::CyclePlan DuckEngine::planCycle (int numSamples) noexcept
{
    CyclePlan plan;

    // Smoother targets
    amountSmoother.setTargetValue (clamp01 (params.amount));
    mixSmoother.setTargetValue (clamp01 (params.mix));
    trimSmoother.setTargetValue (trimGainForOutput());

    // What the parameters and the tempo fix is worked out again only when one of them moves.
    const double bpm = tempoFor (transport.bpm);
    const bool settingsChanged = ! settingsValid || ! (params == settingsParams) || bpm != settings.bpm;
    if (settingsChanged)
    {
        settings = deriveCycleSettings (bpm);
        settingsParams = params;
        settingsValid = true;
        plan.shapeChanged = shape.build (settings.attack, settings.hold, settings.curve, settings.minimumAttack);
    }

    plan.lengthBeats = settings.lengthBeats;
    plan.groove = settings.groove;
    plan.offsetMs = settings.offsetMs;

    // Focus and the Auto-Gain statistics, which follow the low-band share while Focus is on
    const bool focusWasOn = focusActive;
    updateFocus (numSamples);
    if (settingsChanged || focusActive || focusWasOn)
        updateAutoGainStatistics();

    // Starting phase: from the host position, or where the last block ended
    const double cyclePosition = (std::isfinite (transport.ppqPosition) ? transport.ppqPosition : 0.0) / settings.cycleBeats;
    const bool midiMode = params.firesOnTriggers();
    plan.playing = transport.playing;
    plan.syncedToHost = ! midiMode && plan.playing;

    double f;
    if (midiMode)
    {
        if (! previousMidiMode)
            phase = 1.0; // switching into MIDI mode makes the duck idle at once
        f = phase;
    }
    else if (plan.playing)
    {
        f = cyclePosition - std::floor (cyclePosition); // exact, as fmod would be, and cheaper
    }
    else
    {
        f = phase; // stopped: keep running at the current tempo from where we were
    }

    plan.startPhase = f < 0.0 ? f + 1.0 : f;

    // Cycle count: it follows the host position while playing.
    if (plan.syncedToHost)
        cycleCounter = (int64_t) std::floor (std::clamp (cyclePosition, -1.0e15, 1.0e15));

    // The shift of the inverted shape
    float invertShift = settings.grooveShift + settings.offsetCycles;
    if (midiMode)
        invertShift = std::max (invertShift, 0.0f);

    plan.timing.increment = settings.increment;
    plan.timing.normalShift = (double) settings.offsetCycles + (double) settings.grooveShift;
    plan.timing.invertStart = (double) shape.holdEnd() + (double) invertShift;
    plan.timing.invert = params.invert;
    plan.timing.midiMode = midiMode;
    return plan;
}

void DuckEngine::decideCrossfade (const CyclePlan& plan) noexcept
{
    const double f = plan.startPhase;
    const auto& timing = plan.timing;

    // Jump detection
    const double distance = std::abs (f - phase);
    const double circularDistance = std::min (distance, 1.0 - distance);
    const bool relocation = plan.syncedToHost && (! previousPlaying || circularDistance > 0.02);
    bool smallJump = false;

    // A table lookup moves by at most 4096 times the distance (each entry lies in [0, 1]), so
    // below a millionth of a cycle (the usual rounding between blocks) no jump can reach 0.01.
    if (plan.syncedToHost && previousPlaying && ! relocation && circularDistance > 1.0e-6)
    {
        const float before = reductionAt (phase, timing);
        const float after  = reductionAt (f, timing);
        smallJump = std::abs (after - before) * clamp01 (params.amount) > 0.01f;
    }

    // Crossfade on anything that would make the gain jump
    const bool timingChange = plan.shapeChanged || timing.invert != previousInvert || plan.groove != previousGroove
                           || plan.offsetMs != previousOffsetMs || plan.lengthBeats != previousLengthBeats;

    if (relocation || timing.midiMode != previousMidiMode || ((timingChange || smallJump) && crossfadeRemaining == 0))
        startCrossfade();

    previousPlaying = plan.playing;
    previousOffsetMs = plan.offsetMs;
    previousLengthBeats = plan.lengthBeats;
    previousGroove = plan.groove;
    previousMidiMode = timing.midiMode;
    previousInvert = timing.invert;
}

double DuckEngine::runChunks (juce::AudioBuffer<float>& block, const CyclePlan& plan,
                              const juce::MidiBuffer* midiBuffer, int midiOffset) noexcept
{
    const int numSamples = block.getNumSamples();
    const int numChannels = block.getNumChannels();

    // MIDI note-ons of this sub-block (Host Sync ignores MIDI entirely)
    TriggerCursor notes (plan.timing.midiMode && ! params.audioTrigger ? midiBuffer : nullptr, midiOffset, numSamples);
    const auto* const sidechain = chooseKey();

    // Per chunk of at most the prepared block: first the gains of every sample (the timing
    // state is inherently sequential), then the channels, which for the whole band is a
    // plain vectorisable multiply.
    auto* const* channels = block.getArrayOfWritePointers();
    const int chunkLength = (int) gainScratch.size();
    double f = plan.startPhase;
    splitEnergy = {};

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int length = std::min (chunkLength, numSamples - start);
        const bool steady = ! amountSmoother.isSmoothing() && ! mixSmoother.isSmoothing()
                         && ! trimSmoother.isSmoothing() && ! focusSmoother.isSmoothing();

        // The output stage and the meters read the gains of the block's first samples.
        const bool firstChunk = start == 0;

        if (params.audioTrigger)
            notes.useKeyEvents (keyEvents.data(), scanKey (block, start, length, sidechain));

        mixedGains = firstChunk ? duckGainBuffer.data() : mixedGainScratch.data();
        trims = firstChunk ? trimGainBuffer.data() : trimScratch.data();

        if (focusActive)
        {
            if (steady)
            {
                computeGains<true, true> (start, length, notes, plan.timing, f);
                applyFocusSplit<true> (channels, numChannels, start, length, splitEnergy);
            }
            else
            {
                computeGains<true, false> (start, length, notes, plan.timing, f);
                applyFocusSplit<false> (channels, numChannels, start, length, splitEnergy);
            }
        }
        else if (steady && numChannels <= 2 && ! plan.timing.midiMode)
        {
            // The usual case, Host Sync with nothing moving: the gains go onto the channels as
            // the vectorised runs compute them. (MIDI mode computes sample by sample, where one
            // vectorised pass over the channels afterwards is cheaper.)
            for (int ch = 0; ch < numChannels; ++ch)
                wholeBand[ch] = channels[ch] + start;
            wholeBandNonFinite = false;

            if (numChannels == 2)
                computeGains<false, true, 2> (start, length, notes, plan.timing, f);
            else
                computeGains<false, true, 1> (start, length, notes, plan.timing, f);

            if (wholeBandNonFinite)
                silenceNonFinite (channels, numChannels, start, length);
        }
        else
        {
            if (steady)
                computeGains<false, true> (start, length, notes, plan.timing, f);
            else
                computeGains<false, false> (start, length, notes, plan.timing, f);

            applyWholeBand (channels, numChannels, start, length);
        }
    }

    return f;
}

const float* const* DuckEngine::chooseKey() noexcept
{
    const auto* const sidechain = pendingSidechain;
    const int sidechainChannels = pendingSidechainChannels;
    sidechainOffset = pendingSidechainOffset;
    pendingSidechain = nullptr;
    pendingSidechainChannels = pendingSidechainOffset = 0;

    auto source = KeySource::none;

    if (params.audioTrigger)
    {
        const bool fed = sidechain != nullptr;

        if (params.triggerKey == TriggerKey::sidechain)
            source = fed ? KeySource::sidechain : KeySource::missingSidechain;
        else if (params.triggerKey == TriggerKey::input)
            source = KeySource::input;
        else
            source = fed ? KeySource::sidechain : KeySource::input;
    }

    blockKey = source;
    keySource.store ((int32_t) source, std::memory_order_relaxed);
    keyChannels = source == KeySource::sidechain ? sidechainChannels : 0;
    return source == KeySource::sidechain ? sidechain : nullptr;
}

int DuckEngine::scanKey (const juce::AudioBuffer<float>& block, int start, int length, const float* const* sidechain) noexcept
{
    const float thresholdDb = params.thresholdDb, holdOffMs = params.holdOffMs;

    if (sidechain != nullptr)
        return hitDetector.scan (sidechain, keyChannels, sidechainOffset + start, length, thresholdDb, holdOffMs,
                                 keyEvents.data(), start);

    if (blockKey == KeySource::input)
        return hitDetector.scan (block.getArrayOfReadPointers(), block.getNumChannels(), start, length, thresholdDb,
                                 holdOffMs, keyEvents.data(), start);

    return 0; // the chosen sidechain is not fed: nothing fires
}

void DuckEngine::updateLowBandRatio (int numSamples) noexcept
{
    if (focusActive && splitEnergy.input > 1.0e-12 && std::isfinite (splitEnergy.input) && std::isfinite (splitEnergy.low))
    {
        const auto r = std::clamp (splitEnergy.low / splitEnergy.input, 0.0, 1.0);
        lowBandRatio += (float) (blockSmoothing (numSamples).lowBandRatio * (r - lowBandRatio));
    }
}

void DuckEngine::publish (double endPhase, bool playing) noexcept
{
    phase = endPhase;
    cyclePhase.store ((float) endPhase, std::memory_order_relaxed);
    transportPlaying.store (playing, std::memory_order_relaxed);
    midiIdle.store (params.firesOnTriggers() && idle, std::memory_order_relaxed);
    keyLevel.store (params.audioTrigger ? hitDetector.level() : 0.0f, std::memory_order_relaxed);
    keySilent.store (blockKey == KeySource::missingSidechain || (blockKey == KeySource::sidechain && hitDetector.hasBeenSilentFor (1.0)),
                     std::memory_order_relaxed);
    cycleIndex.store (cycleCounter < 0 ? 0 : (int32_t) (cycleCounter & 0x3fffffff), std::memory_order_relaxed);
}
} // namespace dune
