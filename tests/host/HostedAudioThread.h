#pragma once

// A host's audio thread for tests that need audio running while something else happens.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace dune::host_test
{
/** Keeps calling the plug-in's processBlock on a thread of its own, like a host's audio thread. */
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& p, int blockSizeIn = 512) : plugin (p), blockSize (blockSizeIn)
    {
        worker = std::thread ([this] {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            float phase = 0.0f;

            while (! stopping.load())
            {
                for (int i = 0; i < blockSize; ++i, phase += 0.03f)
                    for (int ch = 0; ch < 2; ++ch)
                        buffer.setSample (ch, i, 0.4f * std::sin (phase));

                plugin.processBlock (buffer, midi);
                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });
    }

    ~AudioThread()
    {
        stopping = true;
        worker.join();
    }

    std::atomic<int> blocks { 0 };

private:
    juce::AudioPluginInstance& plugin;
    const int blockSize;
    std::atomic<bool> stopping { false };
    std::thread worker;
};
} // namespace dune::host_test
