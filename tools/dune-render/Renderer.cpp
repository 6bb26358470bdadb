/*
 * Runs a whole audio buffer through a hosted plug-in block by block, as an offline host would, and
 * returns the processed audio or an error. renderThrough first settles a bus layout, then prepares
 * the plug-in, and feeds each block with main input, optional sidechain and the notes that fall
 * into it. The simulated transport moves on after each block. The layout has to be agreed before
 * prepareToPlay, and the play head must stay alive until it is detached at the end.
 */
#include "Renderer.h"

#include "SimulatedTransport.h"

#include <algorithm>
#include <cmath>

namespace dune::render
{
namespace
{
    /** Asks for a layout with `channels` in and out on the main buses, the sidechain (the
        second input bus) with `sidechainChannels` or disabled, and any other bus disabled; true
        if the plug-in took it. */
    bool useLayout (juce::AudioPluginInstance& plugin, int channels, int sidechainChannels)
    {
        const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
        juce::AudioProcessor::BusesLayout layout;

        // The requested layout needs an entry for each bus the plug-in has, so unused ones are
        // listed as disabled instead of being left out.
        for (int bus = 0; bus < plugin.getBusCount (true); ++bus)
            layout.inputBuses.add (bus == 0 ? set
                                   : bus == 1 && sidechainChannels > 0 ? juce::AudioChannelSet::canonicalChannelSet (sidechainChannels)
                                                                        : juce::AudioChannelSet::disabled());

        for (int bus = 0; bus < plugin.getBusCount (false); ++bus)
            layout.outputBuses.add (bus == 0 ? set : juce::AudioChannelSet::disabled());

        return plugin.getBusCount (true) >= 1 && plugin.getBusCount (false) >= 1 && plugin.setBusesLayout (layout);
    }

    /** A host that sends its position only when it changes: during one uninterrupted run the
        plug-in hears it in the first block and must carry it forward itself. */
    class PositionOnlyAtStart final : public juce::AudioPlayHead
    {
    public:
        explicit PositionOnlyAtStart (const juce::AudioPlayHead& transportIn) noexcept : transport (transportIn) {}

        juce::Optional<PositionInfo> getPosition() const override
        {
            // An empty result tells the plug-in that no position is available. `sent` is mutable
            // because getPosition is const in the base class.
            if (sent)
                return {};

            sent = true;
            return transport.getPosition();
        }

    private:
        const juce::AudioPlayHead& transport;
        mutable bool sent = false;
    };
} // namespace

RenderResult renderThrough (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                            const RenderSettings& settings)
{
    RenderResult result;
    const auto fileChannels = input.getNumChannels();
    const auto numSamples = input.getNumSamples();

    if (fileChannels < 1 || fileChannels > 2)
    {
        result.error = "only mono and stereo audio can be rendered (this has "
                       + juce::String (fileChannels) + " channels)";
        return result;
    }

    // Zero channels stands for "no sidechain" from here on, so a sidechain buffer that was passed
    // but has no channels must be refused separately.
    const auto sidechainChannels = settings.sidechain != nullptr ? settings.sidechain->getNumChannels() : 0;

    if (sidechainChannels > 2 || (settings.sidechain != nullptr && sidechainChannels < 1))
    {
        result.error = "only a mono or stereo sidechain can be fed (this has " + juce::String (sidechainChannels) + " channels)";
        return result;
    }

    if (sidechainChannels > 0 && plugin.getBusCount (true) < 2)
    {
        result.error = "the plug-in has no sidechain input";
        return result;
    }

    // A mono file goes through a mono layout if the plug-in takes one, otherwise through
    // both channels of a stereo layout, keeping the first output channel.
    auto processChannels = fileChannels;

    if (! useLayout (plugin, fileChannels, sidechainChannels))
    {
        if (! useLayout (plugin, 2, sidechainChannels))
        {
            result.error = "the plug-in accepts neither a " + juce::String (fileChannels == 1 ? "mono" : "stereo")
                           + " nor a stereo layout";
            return result;
        }

        processChannels = 2;
    }

    const auto blockSize = juce::jmax (1, settings.blockSize);
    SimulatedTransport transport (settings.bpm, settings.startPpq, settings.playing, settings.sampleRate);

    std::vector<std::pair<juce::int64, NoteRequest>> notes;

    // Seconds become absolute sample positions: 0.5 s at 48000 Hz is sample 24000. The sort below
    // lets the block loop walk the list with a single index.
    for (const auto& note : settings.notes)
        notes.emplace_back (std::llround (note.seconds * settings.sampleRate), note);

    std::sort (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    plugin.setNonRealtime (true);
    PositionOnlyAtStart positionOnce (transport);
    plugin.setPlayHead (settings.positionOnlyAtStart ? static_cast<juce::AudioPlayHead*> (&positionOnce) : &transport);
    plugin.prepareToPlay (settings.sampleRate, blockSize);

    // processBlock reads its input from and writes its output to the same buffer, so it must be
    // wide enough for whichever side has more channels, sidechain included.
    const auto bufferChannels = juce::jmax (processChannels, plugin.getTotalNumInputChannels(),
                                            plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> work (bufferChannels, blockSize);
    juce::MidiBuffer midi;
    result.output.setSize (fileChannels, numSamples);

    size_t nextNote = 0;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const auto length = juce::jmin (blockSize, numSamples - start);
        // A view onto the memory of `work`, cut to the real length: 1000 samples in blocks of 512
        // give blocks of 512 and 488. Clearing it removes the previous block's output, which would
        // otherwise be fed back in on channels that are not filled below.
        juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), bufferChannels, length);
        block.clear();

        // The jmin repeats the only channel of a mono file on both sides of a stereo layout.
        for (int channel = 0; channel < processChannels; ++channel)
            block.copyFrom (channel, 0, input, juce::jmin (channel, fileChannels - 1), start, length);

        // The sidechain's channels follow the main input's.
        if (sidechainChannels > 0)
        {
            const auto& key = *settings.sidechain;
            // How much of the key is left for this block. A key of 700 samples fills 188 of the
            // block starting at 512, and later blocks get 0; the cleared remainder stays silent.
            const auto available = juce::jlimit (0, length, key.getNumSamples() - start);

            for (int channel = 0; channel < plugin.getChannelCountOfBus (true, 1) && processChannels + channel < bufferChannels; ++channel)
                if (available > 0)
                    block.copyFrom (processChannels + channel, 0, key, juce::jmin (channel, sidechainChannels - 1), start, available);
        }

        midi.clear();

        // The index carries over between blocks, so each note is sent once. A note at sample 700
        // lands in the block starting at 512 with offset 188, and notes at or beyond the end of
        // the input are not sent.
        for (; nextNote < notes.size() && notes[nextNote].first < start + length; ++nextNote)
        {
            const auto& [sample, note] = notes[nextNote];
            midi.addEvent (juce::MidiMessage::noteOn (1, note.noteNumber, static_cast<juce::uint8> (note.velocity)),
                           static_cast<int> (juce::jmax<juce::int64> (0, sample - start)));
        }

        plugin.processBlock (block, midi);

        for (int channel = 0; channel < fileChannels; ++channel)
            result.output.copyFrom (channel, start, block, channel, 0, length);

        // Advancing only after processBlock keeps the position at the start of the block being
        // processed, and using the real length keeps it right after a short one.
        transport.advance (length);
    }

    plugin.releaseResources();
    // The play heads are local to this function, so the plug-in must not keep a pointer to them
    // after the return.
    plugin.setPlayHead (nullptr);
    return result;
}
} // namespace dune::render
