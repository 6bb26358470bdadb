#pragma once

// A deliberately small LV2 host: it loads the built module with dlopen and offers it only the
// URID map and the options feature with a maximum block length, nothing else (no bounded block
// length, no worker, no state features), as the leanest real hosts do. JUCE's own LV2 host
// always offers more, so this one shows what the module needs at the least.

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dune::lv2_test
{
/** A time:Position object as a host writes it; keys left empty are not written. */
struct TimePosition
{
    std::optional<int64_t> frame;
    std::optional<float> speed;
    std::optional<int64_t> bar;
    std::optional<float> barBeat;
    std::optional<double> beat;
    std::optional<int32_t> beatUnit;
    std::optional<float> beatsPerBar;
    std::optional<float> beatsPerMinute;
    std::optional<double> ardourScale;  // a key of Ardour's own, which the plug-in must skip
};

/** The plug-in's two atom inputs: the control port (MIDI, parameters, positions) and the time
    port (positions only). */
enum class EventPort { control, time };

class RawLv2Host
{
public:
    /** Loads the module of the built bundle and instantiates Dune, announcing this maximum
        block length. valid() says whether the module agreed. */
    RawLv2Host (double sampleRate, int announcedMaxBlockLength);
    ~RawLv2Host();

    bool valid() const noexcept { return instance != nullptr; }
    const std::string& error() const noexcept { return problem; }

    /** Connects the lv2:enabled port to a value the host owns (unconnected until then). */
    void connectEnabledPort (float* value);

    /** The time port is connected from the start, as Ardour does; this leaves it unconnected. */
    void disconnectTimePort();

    /** Events for the next run only, at frames inside it. */
    void addNoteOn (uint32_t frame, uint8_t note);
    void addParameterChange (uint32_t frame, const char* identifier, float plainValue, bool asInteger);
    void addTimePosition (EventPort port, uint32_t frame, const TimePosition& position);

    /** Runs the plug-in once over `frames` frames of stereo audio, in place, with the events
        added since the last run. */
    void run (float* left, float* right, uint32_t frames);

    /** run() in three steps, so that a test can measure the module's own run() alone:
        close the events and connect the buffers, call the module, start the next events. */
    void prepareRun (float* left, float* right);
    void runOnly (uint32_t frames);
    void finishRun();

    LV2_URID map (const char* uri);

private:
    static LV2_URID mapCallback (LV2_URID_Map_Handle handle, const char* uri);

    std::string problem;
    void* module = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;

    std::map<std::string, LV2_URID> uris;
    LV2_URID_Map mapFeatureData { this, mapCallback };
    int32_t maxBlockLength = 0;
    LV2_URID chunkType = 0;

    /** An atom input whose sequence is rebuilt for every run. */
    struct EventInput
    {
        std::vector<uint8_t> buffer = std::vector<uint8_t> (16384);
        LV2_Atom_Forge forge {};
        LV2_Atom_Forge_Frame sequenceFrame {};
        bool sequenceOpen = false;

        void open();
        void close();
    };

    EventInput controlEvents, timeEvents;

    // The output has room for what the plug-in reports (its Turtle asks for about 9 kB).
    std::vector<uint8_t> outputEvents = std::vector<uint8_t> (65536);

    void openSequences();
};
} // namespace dune::lv2_test
