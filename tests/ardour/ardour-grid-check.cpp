// ardour-grid-check: the measuring half of the Ardour test.
//
//   ardour-grid-check tone OUT.wav FRAMES RATE
//       writes the test input: a stereo tone at a quarter of the sample rate, sampled at 45°
//       from its zero crossings, so every sample has the same magnitude (0.5) and Dune's gain
//       is output / input at every single sample.
//   ardour-grid-check notes OUT.mid BEAT...
//       writes a standard MIDI file with one short note (middle C) at each of the given beats.
//   ardour-grid-check frames FILE.wav
//       prints the number of frames in a WAV file, 0 if it holds none or cannot be read (a
//       failed export leaves an empty file).
//   ardour-grid-check compare INPUT.wav REFERENCE.wav HOST.wav BPM TOLERANCE LABEL [NOTES]
//       finds Dune's dips in the host's rendering, matches each to the reference's (dune-render
//       at the same tempo), prints every dip's position and offset and exits 0 only if there is
//       one dip per beat (or, given NOTES, one per note), each within TOLERANCE samples of the
//       reference's and of the same shape.
//
// Exit status: 0 pass, 1 the host's rendering fails the check, 2 bad arguments or files.

#include "AudioFiles.h"
#include "GridDips.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr float toneMagnitude = 0.5f;

// The host's gain curve must follow the reference's to within this fraction of the dip's depth
// once aligned. Two runs of the same build on the same input differ only by float rounding
// (about 1e-6); a dip of another length or depth, as at a wrong tempo, misses by far more.
constexpr double maximumResidual = 0.01;

int usage()
{
    std::cerr << "usage: ardour-grid-check tone OUT.wav FRAMES RATE\n"
                 "       ardour-grid-check notes OUT.mid BEAT...\n"
                 "       ardour-grid-check frames FILE.wav\n"
                 "       ardour-grid-check compare INPUT.wav REFERENCE.wav HOST.wav BPM TOLERANCE LABEL [NOTES]\n";
    return 2;
}

int writeTone (const juce::String& path, int frames, double rate)
{
    juce::AudioBuffer<float> tone (2, frames);

    for (int n = 0; n < frames; ++n)
    {
        // sin (π/2 · n + π/4) is ±√½ at every sample.
        const auto s = toneMagnitude * ((n % 4 < 2) ? 1.0f : -1.0f);

        for (int channel = 0; channel < 2; ++channel)
            tone.setSample (channel, n, s);
    }

    if (const auto error = dune::render::writeWavFile (juce::File (path), tone, rate, 32); error.isNotEmpty())
    {
        std::cerr << error << "\n";
        return 2;
    }

    return 0;
}

int writeNotes (const juce::String& path, const std::vector<double>& beats)
{
    constexpr int ticksPerBeat = 960;
    juce::MidiMessageSequence track;

    for (auto beat : beats)
    {
        const auto tick = std::round (beat * ticksPerBeat);
        track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), tick);
        track.addEvent (juce::MidiMessage::noteOff (1, 60), tick + ticksPerBeat / 8);
    }

    track.sort();
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerBeat);
    file.addTrack (track);

    juce::File target (path);
    target.deleteFile();
    juce::FileOutputStream stream (target);

    if (! stream.openedOk() || ! file.writeTo (stream))
    {
        std::cerr << "could not write " << path << "\n";
        return 2;
    }

    return 0;
}

std::vector<float> leftChannel (const dune::render::LoadedAudio& audio)
{
    const auto* samples = audio.buffer.getReadPointer (0);
    return { samples, samples + audio.buffer.getNumSamples() };
}

/** The input and the two renderings of it. */
struct Renderings
{
    dune::render::LoadedAudio input, reference, host;
};

int compare (const Renderings& files, double bpm, long tolerance, const std::string& label, int notes)
{
    const auto& [input, reference, host] = files;
    const auto frames = input.buffer.getNumSamples();
    const auto rate = input.sampleRate;

    if (reference.buffer.getNumSamples() != frames || reference.sampleRate != rate)
    {
        std::cerr << "the reference rendering does not match the input's length and rate\n";
        return 2;
    }

    if (host.buffer.getNumSamples() != frames || host.sampleRate != rate)
    {
        std::printf ("FAIL %s: the rendering has %d frames at %g Hz, the input %d at %g Hz\n", label.c_str(),
                     host.buffer.getNumSamples(), host.sampleRate, frames, rate);
        return 1;
    }

    const auto samplesPerBeat = rate * 60.0 / bpm;
    const auto beats = (int) std::floor ((double) frames / samplesPerBeat + 1.0e-9);
    const auto onTheGrid = notes == 0;
    const auto expected = onTheGrid ? beats : notes;
    const auto unit = onTheGrid ? "beat" : "note";

    const auto in = leftChannel (input);
    const auto referenceGain = griddips::gainCurve (in, leftChannel (reference));
    const auto hostGain = griddips::gainCurve (in, leftChannel (host));

    double lowest = 1.0;
    for (auto g : referenceGain)
        if (! std::isnan (g))
            lowest = std::min (lowest, g);

    const auto depth = 1.0 - lowest;

    if (depth < 0.1)
    {
        std::cerr << "the reference rendering does not duck (deepest gain " << lowest << ")\n";
        return 2;
    }

    const auto threshold = 1.0 - 0.5 * depth;
    const auto referenceDips = griddips::findDips (referenceGain, threshold);
    const auto hostDips = griddips::findDips (hostGain, threshold);

    if ((int) referenceDips.size() != expected)
    {
        std::cerr << "the reference has " << referenceDips.size() << " dips, not one per " << unit << " (" << expected << ")\n";
        return 2;
    }

    std::printf ("%s: %d frames at %g Hz, %g bpm (%g samples a beat), %d %ss; dips: reference %zu, %s %zu\n",
                 label.c_str(), frames, rate, bpm, samplesPerBeat, expected, unit, referenceDips.size(), label.c_str(),
                 hostDips.size());
    std::printf ("%5s %12s %14s %14s %8s %10s\n", unit, onTheGrid ? "beat starts" : "", "reference dip", "host dip",
                 "offset", "residual");

    std::vector<std::string> failures;
    std::vector<bool> hostDipUsed (hostDips.size(), false);

    for (size_t k = 0; k < referenceDips.size(); ++k)
    {
        const auto& dip = referenceDips[k];
        const auto beatStart = onTheGrid ? std::to_string (std::lround ((double) k * samplesPerBeat)) : std::string();

        // On the grid, the reference's own dips fall inside their beats, or it is no reference.
        if (onTheGrid && ((double) dip.deepest < (double) k * samplesPerBeat || (double) dip.deepest >= (double) (k + 1) * samplesPerBeat))
        {
            std::cerr << "the reference's dip " << k << " lies at " << dip.deepest << ", outside its beat\n";
            return 2;
        }

        // The host's dip nearest to this one, if within half a beat.
        long nearest = -1, nearestDistance = (long) (samplesPerBeat / 2);
        for (size_t h = 0; h < hostDips.size(); ++h)
            if (const auto distance = std::labs (hostDips[h].middle() - dip.middle()); distance < nearestDistance)
            {
                nearestDistance = distance;
                nearest = (long) h;
            }

        const auto margin = (long) (samplesPerBeat / 4);
        const auto match = nearest < 0 ? std::nullopt
                                       : griddips::matchDip (referenceGain, hostGain, dip.first - margin, dip.last + margin,
                                                             hostDips[(size_t) nearest].middle() - dip.middle(), 256, depth);

        if (! match)
        {
            std::printf ("%5zu %12s %14ld %14s\n", k, beatStart.c_str(), dip.deepest, "none");
            failures.push_back ("no dip within half a beat of the reference's dip " + std::to_string (k));
            continue;
        }

        hostDipUsed[(size_t) nearest] = true;
        std::printf ("%5zu %12s %14ld %14ld %+8ld %9.4f%%\n", k, beatStart.c_str(), dip.deepest,
                     dip.deepest + match->offset, match->offset, 100.0 * match->residual);

        if (std::labs (match->offset) > tolerance)
            failures.push_back ("dip " + std::to_string (k) + " is " + std::to_string (match->offset)
                                + " samples off the reference's");

        if (match->residual > maximumResidual)
            failures.push_back ("dip " + std::to_string (k) + " differs in shape from the reference's (another tempo or setting)");
    }

    for (size_t h = 0; h < hostDips.size(); ++h)
        if (! hostDipUsed[h])
        {
            std::printf ("%5s %12s %14s %14ld\n", "-", "", "", hostDips[h].deepest);
            failures.push_back ("the dip at sample " + std::to_string (hostDips[h].deepest) + " matches none of the reference's");
        }

    if ((int) hostDips.size() != expected)
        failures.insert (failures.begin(), std::to_string (hostDips.size()) + " dips for " + std::to_string (expected)
                                               + " " + unit + "s");

    if (failures.empty())
    {
        std::printf ("PASS %s: one dip per %s (%d), each within %ld samples of the reference's\n", label.c_str(), unit,
                     expected, tolerance);
        return 0;
    }

    // The first few say what went wrong; a wrong tempo would otherwise list every dip.
    constexpr size_t shown = 5;
    std::printf ("FAIL %s:", label.c_str());
    for (size_t i = 0; i < std::min (shown, failures.size()); ++i)
        std::printf (" %s;", failures[i].c_str());
    if (failures.size() > shown)
        std::printf (" and %zu more", failures.size() - shown);
    std::printf ("\n");
    return 1;
}
} // namespace

int main (int argc, char* argv[])
{
    const std::string command = argc > 1 ? argv[1] : "";

    if (command == "tone" && argc == 5)
    {
        const auto frames = std::atoi (argv[3]);
        const auto rate = std::atof (argv[4]);
        return frames > 0 && rate > 0.0 ? writeTone (argv[2], frames, rate) : usage();
    }

    if (command == "frames" && argc == 3)
    {
        const auto audio = dune::render::readWavFile (juce::File (argv[2]));
        std::printf ("%d\n", audio.error.isEmpty() ? audio.buffer.getNumSamples() : 0);
        return 0;
    }

    if (command == "notes" && argc >= 4)
    {
        std::vector<double> beats;
        for (int i = 3; i < argc; ++i)
            beats.push_back (std::atof (argv[i]));
        return writeNotes (argv[2], beats);
    }

    if (command == "compare" && (argc == 8 || argc == 9))
    {
        const auto bpm = std::atof (argv[5]);
        const auto tolerance = std::atol (argv[6]);
        const auto notes = argc == 9 ? std::atoi (argv[8]) : 0;

        if (bpm <= 0.0 || tolerance < 0 || notes < 0)
            return usage();

        Renderings files { dune::render::readWavFile (juce::File (argv[2])), dune::render::readWavFile (juce::File (argv[3])),
                           dune::render::readWavFile (juce::File (argv[4])) };

        for (const auto* audio : { &files.input, &files.reference, &files.host })
            if (audio->error.isNotEmpty())
            {
                std::cerr << audio->error << "\n";
                return 2;
            }

        return compare (files, bpm, tolerance, argv[7], notes);
    }

    return usage();
}
