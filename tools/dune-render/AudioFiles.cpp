/*
 * Moves audio between WAV files and memory, and works out which paths a render may write to.
 * Reading checks the path, the header and the length in turn before it allocates the buffer, and
 * reports a failure as text in the result instead of throwing. Writing goes through a temporary
 * file that replaces the target only once it is complete. The path helpers let a caller pick a
 * default output and make sure it is not the input.
 */
#include "AudioFiles.h"

#include <filesystem>
#include <limits>

namespace dune::render
{
namespace
{
    // A render happens in memory; a day of stereo audio at 48 kHz is far beyond any real use.
    constexpr juce::int64 kMaxSamples = static_cast<juce::int64> (std::numeric_limits<int>::max() / 4);

    // weakly_canonical resolves the part of the path that exists and tidies the rest, so it also
    // works for an output file not yet created. If it fails, the path is only normalised as text.
    std::filesystem::path canonicalPath (const juce::File& file)
    {
        std::error_code error;
        const std::filesystem::path path (file.getFullPathName().toStdString());
        auto canonical = std::filesystem::weakly_canonical (path, error);
        return error ? path.lexically_normal() : canonical;
    }
} // namespace

LoadedAudio readWavFile (const juce::File& file)
{
    LoadedAudio result;
    const auto path = file.getFullPathName();

    if (! file.exists())
    {
        result.error = "input file not found: " + path;
        return result;
    }

    if (file.isDirectory())
    {
        result.error = "input is a folder, not a WAV file: " + path;
        return result;
    }

    auto stream = file.createInputStream();

    if (stream == nullptr)
    {
        result.error = "cannot open the input file (no read permission?): " + path;
        return result;
    }

    juce::WavAudioFormat wav;
    // Ownership of the stream passes to the reader; the true argument has it deleted if no reader
    // can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

    if (reader == nullptr)
    {
        result.error = "not a readable WAV file: " + path;
        return result;
    }

    if (reader->numChannels < 1 || reader->sampleRate <= 0.0 || reader->lengthInSamples < 1)
    {
        result.error = "the WAV file holds no audio: " + path;
        return result;
    }

    // This must come before the cast to int below, which would otherwise cut off a large 64-bit
    // length.
    if (reader->lengthInSamples > kMaxSamples)
    {
        result.error = "the WAV file is too long to render in one go: " + path;
        return result;
    }

    const auto length = static_cast<int> (reader->lengthInSamples);
    result.buffer.setSize (static_cast<int> (reader->numChannels), length);

    if (! reader->read (&result.buffer, 0, length, 0, true, true))
    {
        // Drop the buffer, so that a caller never receives partly read audio along with an error.
        result.buffer.setSize (0, 0);
        result.error = "could not read the audio of: " + path;
        return result;
    }

    result.sampleRate = reader->sampleRate;
    result.bitsPerSample = static_cast<int> (reader->bitsPerSample);
    return result;
}

juce::String writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer,
                           double sampleRate, int bitsPerSample)
{
    const auto path = file.getFullPathName();

    if (file.isDirectory())
        return "output is a folder: " + path;

    if (! file.getParentDirectory().isDirectory())
        return "output folder does not exist: " + file.getParentDirectory().getFullPathName();

    juce::WavAudioFormat wav;

    // The depth often comes from the input file, and one the WAV writer does not offer becomes 24
    // bits.
    if (! wav.getPossibleBitDepths().contains (bitsPerSample))
        bitsPerSample = 24;

    juce::TemporaryFile temporary (file);
    bool written = false;

    if (auto stream = temporary.getFile().createOutputStream())
    {
        // createWriterFor takes the stream over only when it succeeds. Until then this pointer
        // owns it, so a failure still closes the file.
        std::unique_ptr<juce::OutputStream> owned (stream.release());
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (owned.get(), sampleRate, static_cast<unsigned int> (buffer.getNumChannels()),
                                 bitsPerSample, {}, 0));

        if (writer != nullptr)
        {
            owned.release(); // the writer owns the stream now
            written = writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
            writer.reset(); // flushes the header
        }
    }

    // When writing failed, the && skips the replacement and an existing target keeps its contents.
    if (! written || ! temporary.overwriteTargetFileWithTemporary())
        return "could not write " + path;

    return {};
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    if (canonicalPath (a) == canonicalPath (b))
        return true;

    // equivalent needs both files to exist, hence the two tests before it. The error_code
    // overloads report a failure as false instead of throwing.
    std::error_code error;
    const std::filesystem::path pathA (a.getFullPathName().toStdString()), pathB (b.getFullPathName().toStdString());
    return std::filesystem::exists (pathA, error) && std::filesystem::exists (pathB, error)
        && std::filesystem::equivalent (pathA, pathB, error);
}

juce::File defaultOutputFor (const juce::File& input)
{
    return input.getSiblingFile (input.getFileNameWithoutExtension() + "-dune.wav");
}
} // namespace dune::render
