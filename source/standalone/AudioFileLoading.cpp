#include "AudioFileLoading.h"

#include <cmath>

namespace dune::standalone
{
namespace
{
// Ten minutes of stereo at 48 kHz is about 230 MB of floats: enough for any loop.
constexpr double maxSeconds = 600.0;

juce::String cannotOpen (const juce::File& file, const juce::String& why)
{
    return "Could not open " + file.getFileName() + ": " + why;
}

/** An uncompressed file whose header promises more audio than the file holds was cut short
    (an interrupted copy or download); JUCE's readers would pad it with silence. */
bool isCutShort (const juce::AudioFormatReader& reader, const juce::File& file)
{
    const auto isUncompressed = reader.getFormatName().containsIgnoreCase ("WAV")
                             || reader.getFormatName().containsIgnoreCase ("AIFF");

    if (! isUncompressed)
        return false;

    const auto bytes = reader.lengthInSamples * (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);
    return bytes > file.getSize();
}
} // namespace

void registerReadableFormats (juce::AudioFormatManager& formats)
{
    // With the MP3 decoder compiled in, the basic formats are WAV, AIFF and MP3.
    formats.registerBasicFormats();
}

juce::String readableFilePatterns()
{
    return "*.wav;*.wave;*.aif;*.aiff;*.mp3";
}

DecodedFile decodeAudioFile (const juce::File& file, juce::AudioFormatManager& formats)
{
    DecodedFile result;

    if (! file.existsAsFile())
        return { {}, 0.0, cannotOpen (file, "the file is missing.") };

    if (file.getSize() == 0)
        return { {}, 0.0, cannotOpen (file, "the file is empty.") };

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->numChannels < 1)
        return { {}, 0.0, cannotOpen (file, "not a WAV, AIFF or MP3 file.") };

    if (reader->lengthInSamples <= 0)
        return { {}, 0.0, cannotOpen (file, "the file holds no audio.") };

    if (isCutShort (*reader, file))
        return { {}, 0.0, cannotOpen (file, "the file is cut short.") };

    const auto length = (int) juce::jmin (reader->lengthInSamples, (juce::int64) (maxSeconds * reader->sampleRate));
    result.sampleRate = reader->sampleRate;
    result.audio.setSize (2, length);
    reader->read (&result.audio, 0, length, 0, true, true);

    if (reader->numChannels == 1)
        result.audio.copyFrom (1, 0, result.audio, 0, 0, length);

    return result;
}

juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& audio, double fromRate, double toRate)
{
    if (fromRate <= 0.0 || toRate <= 0.0 || fromRate == toRate)
        return audio;

    const auto ratio = fromRate / toRate;
    const auto length = juce::jmax (1, (int) std::llround (audio.getNumSamples() / ratio));
    juce::AudioBuffer<float> out (audio.getNumChannels(), length);

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        juce::LagrangeInterpolator interpolator;
        // The interpolator reads a few samples ahead; the source is padded with its own start,
        // so the loop seam is interpolated like any other point.
        juce::HeapBlock<float> padded ((size_t) audio.getNumSamples() + 8);
        std::copy_n (audio.getReadPointer (channel), audio.getNumSamples(), padded.get());
        for (int i = 0; i < 8; ++i)
            padded[(size_t) audio.getNumSamples() + (size_t) i] = audio.getSample (channel, i % audio.getNumSamples());

        interpolator.process (ratio, padded.get(), out.getWritePointer (channel), length);
    }

    return out;
}
} // namespace dune::standalone
