#pragma once

// The audio side of the window CPU benches: a sound card's callback, paced in real time, and the
// CPU the rest of the process spends meanwhile. Header-only, so that the bench on the shared code
// and the one on the hosting build use the same loop.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <pthread.h>
#include <thread>

namespace dune::bench
{
inline double secondsOf (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** Calls processBlock once per block of real time on a thread of its own, as a sound card's
    callback would, with `signal` looped through it; `afterBlock` moves the host's play head on. */
class RealTimeAudio
{
public:
    RealTimeAudio (juce::AudioProcessor& p, juce::AudioBuffer<float> signalToLoop, double sampleRateToUse, int blockSizeToUse,
                   std::function<void (int)> afterBlockToUse)
        : processor (p), signal (std::move (signalToLoop)), sampleRate (sampleRateToUse), blockSize (blockSizeToUse),
          afterBlock (std::move (afterBlockToUse))
    {
        worker = std::thread ([this] { run(); });
        pthread_getcpuclockid (worker.native_handle(), &cpuClock);
    }

    ~RealTimeAudio()
    {
        stopping = true;
        worker.join();
    }

    double cpuSeconds() const { return secondsOf (cpuClock); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::nanoseconds ((long long) (1.0e9 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();
        int position = 0;

        while (! stopping.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0, at = position; i < blockSize; ++i, at = (at + 1) % signal.getNumSamples())
                    buffer.setSample (ch, i, signal.getSample (ch, at));

            position = (position + blockSize) % signal.getNumSamples();
            midi.clear();
            processor.processBlock (buffer, midi);
            afterBlock (blockSize);

            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioProcessor& processor;
    juce::AudioBuffer<float> signal;
    const double sampleRate;
    const int blockSize;
    std::function<void (int)> afterBlock;
    std::atomic<bool> stopping { false };
    clockid_t cpuClock {};
    std::thread worker;
};

/** The process's CPU time less the audio thread's, per second of wall time, in % of a core,
    while `runMessageLoop` runs. */
template <typename RunMessageLoop>
double nonAudioCpuPercent (const RealTimeAudio& audio, RunMessageLoop&& runMessageLoop)
{
    const auto wall0 = secondsOf (CLOCK_MONOTONIC);
    const auto process0 = secondsOf (CLOCK_PROCESS_CPUTIME_ID);
    const auto audio0 = audio.cpuSeconds();

    runMessageLoop();

    const auto wall = secondsOf (CLOCK_MONOTONIC) - wall0;
    const auto process = secondsOf (CLOCK_PROCESS_CPUTIME_ID) - process0;
    return 100.0 * (process - (audio.cpuSeconds() - audio0)) / wall;
}
} // namespace dune::bench
