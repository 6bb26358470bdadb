/*
 * Drives an LV2 module through its plain C interface: opens the shared library, finds the plug-in
 * by URI, instantiates it and hands it port buffers. Events are written into atom sequences that
 * stay open between runs; a run closes them, calls the plug-in on the audio in place and starts
 * new ones. The module and the host share one map from URIs to numbers. If setting up fails, the
 * instance stays null and the error text says why, so validity has to be checked before other
 * calls.
 */
#include "RawLv2Host.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>

#include <dlfcn.h>

#include <cstring>

namespace dune::lv2_test
{
namespace
{
    // JUCE's LV2 client numbers the ports: audio inputs, audio outputs, then these, with the
    // time port appended after the ports of the first release.
    enum Port : uint32_t { audioInLeft, audioInRight, audioOutLeft, audioOutRight,
                           // The enum counts on from 3, so eventsIn is 4 and timeIn 9.
                           // connect_port gets these numbers, so their order has to match the
                           // module's ports.
                           eventsIn, eventsOut, latency, freeWheeling, enabled, timeIn };
} // namespace

RawLv2Host::RawLv2Host (double sampleRate, int announcedMaxBlockLength)
    : maxBlockLength (announcedMaxBlockLength)
{
    // RTLD_NOW resolves the functions at once, so a missing one fails here and not during a run;
    // RTLD_LOCAL keeps the module's symbols from serving libraries loaded later.
    module = dlopen (DUNE_LV2_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);

    if (module == nullptr)
    {
        problem = std::string ("dlopen: ") + dlerror();
        return;
    }

    using DescriptorFunction = const LV2_Descriptor* (*) (uint32_t);
    const auto descriptorFunction = reinterpret_cast<DescriptorFunction> (dlsym (module, "lv2_descriptor"));

    // LV2 lists a library's plug-ins by index until it returns null. A module without the entry
    // function skips the loop and ends in the same error as one without the plug-in.
    for (uint32_t index = 0; descriptorFunction != nullptr; ++index)
    {
        const auto* candidate = descriptorFunction (index);

        if (candidate == nullptr)
            break;

        if (std::strcmp (candidate->URI, DUNE_LV2_URI) == 0)
            descriptor = candidate;
    }

    if (descriptor == nullptr)
    {
        problem = "no plug-in " DUNE_LV2_URI " in " DUNE_LV2_MODULE_PATH;
        return;
    }

    // The last, zeroed entry ends the list. The block length is passed as a pointer to the member,
    // which lives as long as the instance.
    const LV2_Options_Option options[] {
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), map (LV2_ATOM__Int), &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
    };

    const LV2_Feature mapFeature { LV2_URID__map, &mapFeatureData };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    const LV2_Feature* const features[] { &mapFeature, &optionsFeature, nullptr };

    instance = descriptor->instantiate (descriptor, sampleRate, DUNE_LV2_BUNDLE_PATH "/", features);

    if (instance == nullptr)
    {
        problem = "the module refused to instantiate with only the URID map and the options";
        return;
    }

    lv2_atom_forge_init (&controlEvents.forge, &mapFeatureData);
    lv2_atom_forge_init (&timeEvents.forge, &mapFeatureData);
    chunkType = map (LV2_ATOM__Chunk);
    // The module keeps these addresses for later runs, so the buffers must not be resized.
    descriptor->connect_port (instance, eventsIn, controlEvents.buffer.data());
    descriptor->connect_port (instance, timeIn, timeEvents.buffer.data());
    descriptor->connect_port (instance, eventsOut, outputEvents.data());

    for (const auto port : { latency, freeWheeling, enabled })
        descriptor->connect_port (instance, port, nullptr);

    if (descriptor->activate != nullptr)
        descriptor->activate (instance);

    openSequences();
}

RawLv2Host::~RawLv2Host()
{
    if (instance != nullptr)
    {
        if (descriptor->deactivate != nullptr)
            descriptor->deactivate (instance);

        descriptor->cleanup (instance);
    }

    // The module stays loaded: JUCE inside it keeps threads and singletons until the process ends.
}

LV2_URID RawLv2Host::map (const char* uri)
{
    if (const auto known = uris.find (uri); known != uris.end())
        return known->second;

    // Numbers start at 1, since 0 means no URID in LV2: the first URI gets 1, the second 2, and a
    // known one keeps its number.
    return uris.emplace (uri, static_cast<LV2_URID> (uris.size() + 1)).first->second;
}

LV2_URID RawLv2Host::mapCallback (LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<RawLv2Host*> (handle)->map (uri);
}

void RawLv2Host::connectEnabledPort (float* value)
{
    // Only the address is handed over, so the value must stay alive while runs go on; changing it
    // needs no new call.
    descriptor->connect_port (instance, enabled, value);
}

void RawLv2Host::disconnectTimePort()
{
    descriptor->connect_port (instance, timeIn, nullptr);
}

void RawLv2Host::EventInput::open()
{
    // Resetting the buffer moves writing back to its start, which drops the events of the last
    // run. The 0 after the frame sets time stamps in frames.
    lv2_atom_forge_set_buffer (&forge, buffer.data(), buffer.size());
    lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
    sequenceOpen = true;
}

void RawLv2Host::EventInput::close()
{
    if (sequenceOpen)
    {
        lv2_atom_forge_pop (&forge, &sequenceFrame);
        sequenceOpen = false;
    }
}

void RawLv2Host::openSequences()
{
    controlEvents.open();
    timeEvents.open();
}

void RawLv2Host::addNoteOn (uint32_t frame, uint8_t note)
{
    const uint8_t message[] { 0x90, note, 100 };
    auto& forge = controlEvents.forge;
    // An event is its time, its atom header and its body; the write also pads the body, here 3
    // bytes to 8, to align the next event. Events have to be added in order of their frames.
    lv2_atom_forge_frame_time (&forge, frame);
    lv2_atom_forge_atom (&forge, sizeof (message), map (LV2_MIDI__MidiEvent));
    lv2_atom_forge_write (&forge, message, sizeof (message));
}

void RawLv2Host::addParameterChange (uint32_t frame, const char* identifier, float plainValue, bool asInteger)
{
    auto& forge = controlEvents.forge;
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time (&forge, frame);
    lv2_atom_forge_object (&forge, &object, 0, map (LV2_PATCH__Set));
    lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
    lv2_atom_forge_urid (&forge, map ((std::string (DUNE_LV2_URI) + ":" + identifier).c_str()));
    lv2_atom_forge_key (&forge, map (LV2_PATCH__value));

    if (asInteger)
        lv2_atom_forge_int (&forge, static_cast<int32_t> (plainValue));
    else
        lv2_atom_forge_float (&forge, plainValue);

    // Ends the object; without it the next event would be counted as part of this one.
    lv2_atom_forge_pop (&forge, &object);
}

void RawLv2Host::addTimePosition (EventPort port, uint32_t frame, const TimePosition& position)
{
    auto& target = port == EventPort::time ? timeEvents.forge : controlEvents.forge;
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time (&target, frame);
    lv2_atom_forge_object (&target, &object, 0, map (LV2_TIME__Position));

    const auto key = [&] (const char* uri) { lv2_atom_forge_key (&target, map (uri)); };

    // Each test asks whether a value is present, not whether it is nonzero: a speed of 0 is
    // written.
    if (position.frame)          { key (LV2_TIME__frame);          lv2_atom_forge_long (&target, *position.frame); }
    if (position.speed)          { key (LV2_TIME__speed);          lv2_atom_forge_float (&target, *position.speed); }
    if (position.barBeat)        { key (LV2_TIME__barBeat);        lv2_atom_forge_float (&target, *position.barBeat); }
    if (position.bar)            { key (LV2_TIME__bar);            lv2_atom_forge_long (&target, *position.bar); }
    if (position.beat)           { key (LV2_TIME__beat);           lv2_atom_forge_double (&target, *position.beat); }
    if (position.beatUnit)       { key (LV2_TIME__beatUnit);       lv2_atom_forge_int (&target, *position.beatUnit); }
    if (position.beatsPerBar)    { key (LV2_TIME__beatsPerBar);    lv2_atom_forge_float (&target, *position.beatsPerBar); }
    if (position.beatsPerMinute) { key (LV2_TIME__beatsPerMinute); lv2_atom_forge_float (&target, *position.beatsPerMinute); }
    if (position.ardourScale)    { key ("http://ardour.org/lv2/time#scale"); lv2_atom_forge_double (&target, *position.ardourScale); }

    lv2_atom_forge_pop (&target, &object);
}

void RawLv2Host::prepareRun (float* left, float* right)
{
    controlEvents.close();
    timeEvents.close();

    // The output port's atom says how much room there is; the plug-in writes a sequence into it.
    auto* output = reinterpret_cast<LV2_Atom*> (outputEvents.data());
    // 65536 less the 8-byte header leaves 65528. The plug-in overwrites this header with what it
    // wrote, so it is set before each run.
    output->size = static_cast<uint32_t> (outputEvents.size() - sizeof (LV2_Atom));
    output->type = chunkType;

    descriptor->connect_port (instance, audioInLeft, left);
    descriptor->connect_port (instance, audioInRight, right);
    descriptor->connect_port (instance, audioOutLeft, left);
    descriptor->connect_port (instance, audioOutRight, right);
}

void RawLv2Host::runOnly (uint32_t frames)
{
    descriptor->run (instance, frames);
}

void RawLv2Host::finishRun()
{
    openSequences();
}

void RawLv2Host::run (float* left, float* right, uint32_t frames)
{
    prepareRun (left, right);
    runOnly (frames);
    finishRun();
}
} // namespace dune::lv2_test
