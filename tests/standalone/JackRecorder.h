#pragma once

#include <jack/jack.h>

#include <atomic>
#include <string>
#include <vector>

/** A JACK client of the test's own that records two input ports into memory, so the test hears
    exactly what another client (the standalone app) sends out. */
class JackRecorder
{
public:
    explicit JackRecorder (double maxSeconds = 40.0);
    ~JackRecorder();

    /** Joins the running server (JACK_DEFAULT_SERVER picks which); false if there is none. */
    bool open();

    /** Connects the output ports whose names match `pattern` (at most two) to ours; waits up to
        `timeoutMs` for them to appear. */
    bool connectFrom (const std::string& pattern, int timeoutMs);

    double getSampleRate() const;
    /** The ports `portName` is connected to. */
    std::vector<std::string> connectionsOf (const std::string& portName) const;
    /** Samples recorded so far on each channel. */
    long long getPosition() const { return written.load (std::memory_order_acquire); }
    /** Channel 0 or 1 from `start` to `end` (clamped to what was recorded). */
    std::vector<float> take (int channel, long long start, long long end) const;

private:
    static int process (jack_nframes_t frames, void* self);

    jack_client_t* client = nullptr;
    jack_port_t* ports[2] {};
    std::vector<float> recorded[2];
    std::atomic<long long> written { 0 };
};
