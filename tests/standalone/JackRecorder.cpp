/*
 * Records two input channels from a running JACK server into buffers allocated up front. A caller
 * opens the client, connects a source and later takes out a range of samples. JACK calls process
 * on its own thread; the written count tells readers how much of both buffers is complete.
 */
#include "JackRecorder.h"

#include <algorithm>
#include <chrono>
#include <thread>

// Allocating here spares the real-time callback from doing it. Ten seconds reserve 960000 samples
// per channel, which last twenty seconds at 48 kHz.
JackRecorder::JackRecorder (double maxSeconds)
{
    // Sized for the fastest rate a test server runs at, before any audio arrives.
    for (auto& channel : recorded)
        channel.assign ((size_t) (maxSeconds * 96000.0), 0.0f);
}

JackRecorder::~JackRecorder()
{
    if (client != nullptr)
    {
        // Stops the callback before the buffers it writes to are destroyed.
        jack_deactivate (client);
        jack_client_close (client);
    }
}

bool JackRecorder::open()
{
    jack_status_t status {};
    client = jack_client_open ("dune-test-recorder", JackNoStartServer, &status);

    if (client == nullptr)
        return false;

    ports[0] = jack_port_register (client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    ports[1] = jack_port_register (client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    // Ports and callback must be in place before activation, since process may run at once. If a
    // later step fails, the client stays open for the destructor to close.
    jack_set_process_callback (client, process, this);
    return ports[0] != nullptr && ports[1] != nullptr && jack_activate (client) == 0;
}

bool JackRecorder::connectFrom (const std::string& pattern, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    // Retried until both connections hold: a client that is still setting up its device may
    // re-register its ports in between.
    while (std::chrono::steady_clock::now() < end)
    {
        if (auto** names = jack_get_ports (client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput))
        {
            int connected = 0;

            // The first two matching ports feed in_1 and in_2 in that order. Links left from an
            // earlier try count as connected, because jack_connect reports an error for an
            // existing one.
            for (int i = 0; names[i] != nullptr && i < 2; ++i)
                if (auto* source = jack_port_by_name (client, names[i]))
                    if (jack_port_connected_to (source, jack_port_name (ports[i]))
                        || jack_connect (client, names[i], jack_port_name (ports[i])) == 0)
                        ++connected;

            jack_free (names);

            if (connected == 2)
                return true;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    return false;
}

double JackRecorder::getSampleRate() const
{
    return client != nullptr ? (double) jack_get_sample_rate (client) : 0.0;
}

std::vector<std::string> JackRecorder::connectionsOf (const std::string& portName) const
{
    std::vector<std::string> names;

    if (auto* port = jack_port_by_name (client, portName.c_str()))
    {
        // This call also works for ports owned by other clients.
        if (auto** connections = jack_port_get_all_connections (client, port))
        {
            for (int i = 0; connections[i] != nullptr; ++i)
                names.emplace_back (connections[i]);

            jack_free (connections);
        }
    }

    return names;
}

std::vector<float> JackRecorder::take (int channel, long long start, long long end) const
{
    // With 1000 samples recorded, asking for 900 to 5000 returns the last 100.
    end = std::min (end, getPosition());
    start = std::max (0LL, std::min (start, end));
    const auto& source = recorded[channel];
    return { source.begin() + start, source.begin() + end };
}

int JackRecorder::process (jack_nframes_t frames, void* self)
{
    auto& recorder = *static_cast<JackRecorder*> (self);
    const auto position = recorder.written.load (std::memory_order_relaxed);
    const auto room = (long long) recorder.recorded[0].size() - position;
    // The final block is cut to the space left; after that, returning 0 keeps the client running
    // without recording.
    const auto count = std::min ((long long) frames, room);

    if (count <= 0)
        return 0;

    for (int c = 0; c < 2; ++c)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (recorder.ports[c], frames));
        std::copy (in, in + count, recorder.recorded[c].begin() + position);
    }

    // Stored after both copies, with release order, so a reader that acquires the new count also
    // sees the samples.
    recorder.written.store (position + count, std::memory_order_release);
    return 0;
}
