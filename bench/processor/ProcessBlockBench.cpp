// processBlock cost per stereo frame at 48 kHz (512-sample blocks unless a slot's argument gives
// the block size), next to the cheapest possible processing of the same buffers (an in-place
// gain) measured in the same run.
// Every iteration first copies fresh input into the block (timed, in every benchmark alike):
// pausing the timer instead costs more than the copy and varies more.
#include "plugin/DuneProcessor.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace
{
constexpr int defaultBlockSize = 512;
constexpr double sampleRate = 48000.0;

struct PlayingHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};

/** Writes a parameter's raw value the way the host's parameter change reaches the audio thread. */
void setRaw (dune::DuneProcessor& processor, const char* id, float plainValue)
{
    processor.parameterTree.getRawParameterValue (id)->store (plainValue);
}

juce::AudioBuffer<float> makeSignal (int blockSize, float level = 0.4f, int channels = 2)
{
    juce::AudioBuffer<float> signal (channels, blockSize);
    for (int ch = 0; ch < signal.getNumChannels(); ++ch)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            signal.setSample (ch, i, level * (float) std::sin (0.031 * i + ch));
    return signal;
}

void refill (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& signal)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.copyFrom (ch, 0, signal, ch, 0, buffer.getNumSamples());
}

struct RunOptions
{
    int blockSize = defaultBlockSize;
    bool withNotes = false;
    float signalLevel = 0.4f;
    bool wideBuild = true; // false: the SSE2 build, as on a CPU without AVX2 and FMA
    bool sidechain = false; // the host feeds the stereo sidechain (the same signal)
};

void runProcessBlock (benchmark::State& state,
                      const std::function<void (dune::DuneProcessor&)>& setUp,
                      const std::function<void (dune::DuneProcessor&, int64_t block)>& perBlock = {},
                      RunOptions options = {})
{
    const int blockSize = options.blockSize;
    dune::DuneProcessor processor;
    setUp (processor);
    processor.setWideVectors (options.wideBuild);
    PlayingHead head;
    head.position.setBpm (128.0);
    head.position.setIsPlaying (true);
    processor.setPlayHead (&head);

    if (options.sidechain)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        processor.setBusesLayout (layout);
    }

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const int channels = options.sidechain ? 4 : 2;
    juce::AudioBuffer<float> buffer (channels, blockSize);
    const auto signal = makeSignal (blockSize, options.signalLevel, channels);
    juce::MidiBuffer midi;
    if (options.withNotes)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 40);
        midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), std::min (300, blockSize - 1));
    }

    double ppq = 0.0;
    int64_t block = 0;
    for (auto _ : state)
    {
        refill (buffer, signal);
        head.position.setPpqPosition (ppq);
        if (perBlock)
            perBlock (processor, block);

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        ppq += 128.0 / 60.0 * blockSize / sampleRate;
        ++block;
    }

    state.SetItemsProcessed (state.iterations() * blockSize); // stereo frames
}

void gainBaseline (benchmark::State& state, int blockSize)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto signal = makeSignal (blockSize);
    for (auto _ : state)
    {
        refill (buffer, signal);

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (ch), 0.7f, blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}

void BM_GainBaseline (benchmark::State& state)
{
    gainBaseline (state, defaultBlockSize);
}

// The floor's own per-block overhead (the refill and the loops' set-up), in the block size the
// argument gives: the least any processing pays for small blocks.
void BM_GainBaselineBlock (benchmark::State& state)
{
    gainBaseline (state, (int) state.range (0));
}

void BM_ProcessBlock_Defaults (benchmark::State& state)
{
    runProcessBlock (state, [] (auto&) {});
}

// The per-block overhead: the same settings in the block size the argument gives.
void BM_ProcessBlock_DefaultsBlock (benchmark::State& state)
{
    runProcessBlock (state, [] (auto&) {}, {}, { (int) state.range (0) });
}

// A 1/16-note cycle: the shape moves faster than the four-at-a-time lookups allow.
void BM_ProcessBlock_ShortCycle (benchmark::State& state)
{
    runProcessBlock (state, [] (auto& p) { setRaw (p, "length", 1.0f); });
}

// The input has been silent for longer than the signal hold: meters and history at rest.
void BM_ProcessBlock_SilenceIn (benchmark::State& state)
{
    runProcessBlock (state, [] (auto&) {}, {}, { defaultBlockSize, false, 0.0f });
}

void BM_ProcessBlock_MidiWithNotes (benchmark::State& state)
{
    runProcessBlock (state, [] (auto& p) { setRaw (p, "triggerMode", 1.0f); }, {}, { defaultBlockSize, true });
}

void BM_ProcessBlock_InvertGrooveOffset (benchmark::State& state)
{
    runProcessBlock (state, [] (auto& p)
    {
        setRaw (p, "invert", 1.0f);
        setRaw (p, "groove", 0.3f);
        setRaw (p, "offset", -12.0f);
    });
}

void focusAndAutoGain (dune::DuneProcessor& processor)
{
    setRaw (processor, "focus", 1.0f);
    setRaw (processor, "autoGain", 1.0f);
}

void BM_ProcessBlock_FocusAutoGain (benchmark::State& state)
{
    runProcessBlock (state, focusAndAutoGain);
}

void BM_ProcessBlock_FocusAutoGainBlock (benchmark::State& state)
{
    runProcessBlock (state, focusAndAutoGain, {}, { (int) state.range (0) });
}

// The SSE2 build, which a CPU without AVX2 and FMA runs, with every other option at its default.
RunOptions sse2Build()
{
    RunOptions options;
    options.wideBuild = false;
    return options;
}

// The defaults and Focus with Auto-Gain again, in the SSE2 build.
void BM_ProcessBlock_DefaultsSse2 (benchmark::State& state)
{
    runProcessBlock (state, [] (auto&) {}, {}, sse2Build());
}

void BM_ProcessBlock_FocusAutoGainSse2 (benchmark::State& state)
{
    runProcessBlock (state, focusAndAutoGain, {}, sse2Build());
}

void BM_ProcessBlock_DeltaBypassCrossFading (benchmark::State& state)
{
    // Both switches flip every block, so the 10 ms cross-fades run through most of every block.
    runProcessBlock (state, [] (auto&) {}, [] (auto& p, int64_t block)
    {
        setRaw (p, "delta", (block & 1) != 0 ? 1.0f : 0.0f);
        setRaw (p, "bypass", (block & 2) != 0 ? 1.0f : 0.0f);
    });
}

// Dune 1.1's additions: triplets, MIDI velocity, and the audio trigger listening to the input
// and to a sidechain (the detector scans every sample of the key, whether or not it hits).
void BM_ProcessBlock_FeelTriplet (benchmark::State& state)
{
    runProcessBlock (state, [] (auto& p) { setRaw (p, "feel", 1.0f); });
}

void BM_ProcessBlock_MidiWithVelocity (benchmark::State& state)
{
    runProcessBlock (state, [] (auto& p)
    {
        setRaw (p, "triggerMode", 1.0f);
        setRaw (p, "velocity", 1.0f);
    }, {}, { defaultBlockSize, true });
}

void audioTrigger (dune::DuneProcessor& processor, float key)
{
    setRaw (processor, "audioTrigger", 1.0f);
    setRaw (processor, "triggerKey", key);
    setRaw (processor, "threshold", -30.0f);
    setRaw (processor, "holdOff", 10.0f);
}

void BM_ProcessBlock_AudioTriggerInput (benchmark::State& state)
{
    runProcessBlock (state, [] (auto& p) { audioTrigger (p, 1.0f); });
}

void BM_ProcessBlock_AudioTriggerSidechain (benchmark::State& state)
{
    RunOptions options;
    options.sidechain = true;
    runProcessBlock (state, [] (auto& p) { audioTrigger (p, 2.0f); }, {}, options);
}

// The duck engine alone (the first stage inside processBlock), for locating the cost.
void BM_DuckEngineOnly (benchmark::State& state)
{
    const int blockSize = defaultBlockSize;
    dune::DuckEngine engine;
    engine.prepare (sampleRate, blockSize, 2);
    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto signal = makeSignal (blockSize);
    dune::TransportState transport { 128.0, 0.0, true };

    for (auto _ : state)
    {
        refill (buffer, signal);

        engine.setTransport (transport);
        engine.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        transport.ppqPosition += 128.0 / 60.0 * blockSize / sampleRate;
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

void BM_ShapeRebuild (benchmark::State& state)
{
    dune::DuckShape shape;
    float attack = 0.1f;
    for (auto _ : state)
    {
        attack = attack == 0.1f ? 0.2f : 0.1f; // every build changes an input
        benchmark::DoNotOptimize (shape.build (attack, 0.3f, 0.5f, 0.0f));
    }
}
} // namespace

BENCHMARK (BM_GainBaseline);
BENCHMARK (BM_GainBaselineBlock)->Arg (32)->Arg (4096);
BENCHMARK (BM_ProcessBlock_Defaults);
BENCHMARK (BM_ProcessBlock_DefaultsBlock)->Arg (32)->Arg (4096);
BENCHMARK (BM_ProcessBlock_ShortCycle);
BENCHMARK (BM_ProcessBlock_SilenceIn);
BENCHMARK (BM_ProcessBlock_MidiWithNotes);
BENCHMARK (BM_ProcessBlock_InvertGrooveOffset);
BENCHMARK (BM_ProcessBlock_FocusAutoGain);
BENCHMARK (BM_ProcessBlock_FocusAutoGainBlock)->Arg (32)->Arg (4096);
BENCHMARK (BM_ProcessBlock_DefaultsSse2);
BENCHMARK (BM_ProcessBlock_FocusAutoGainSse2);
BENCHMARK (BM_ProcessBlock_DeltaBypassCrossFading);
BENCHMARK (BM_ProcessBlock_FeelTriplet);
BENCHMARK (BM_ProcessBlock_MidiWithVelocity);
BENCHMARK (BM_ProcessBlock_AudioTriggerInput);
BENCHMARK (BM_ProcessBlock_AudioTriggerSidechain);
BENCHMARK (BM_DuckEngineOnly);
BENCHMARK (BM_ShapeRebuild)->Unit (benchmark::kMicrosecond);
