// The standalone app's sources: the built-in chord and beat, audio files, and the player that
// picks one and silences it while the transport is stopped.
#include "AudioFileLoading.h"
#include "BeatSource.h"
#include "ChordSource.h"
#include "FileSource.h"
#include "SourcePlayer.h"
#include "StandaloneAudio.h"
#include "plugin/DuneProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dune::standalone;

namespace
{
/** Renders `numSamples` from a source driven by a playing transport, in blocks. */
juce::AudioBuffer<float> renderSource (SoundSource& source, double sampleRate, double bpm, int numSamples, int blockSize = 512)
{
    // The transport is local, so each call starts from a new one at the same tempo. Two renders of
    // new sources can therefore be compared sample by sample.
    Transport transport;
    transport.prepare (sampleRate);
    transport.setTempo (bpm);
    transport.play();
    source.prepare (sampleRate);

    juce::AudioBuffer<float> out (2, numSamples), block (2, blockSize);

    for (int start = 0; start < numSamples; start += blockSize)
    {
        // The last block is cut to what is left: 3500 samples in blocks of 384 make nine full
        // blocks up to 3456 and a tenth of 44. Without this the copy would run past the end of the
        // output.
        const auto count = std::min (blockSize, numSamples - start);
        source.render (block, count, transport);
        for (int channel = 0; channel < 2; ++channel)
            out.copyFrom (channel, start, block, channel, 0, count);
        // The transport moves on only after the block is rendered, and by the same count. A source
        // that takes its position from the transport thus sees each block start where the last one
        // ended.
        transport.advance (count);
    }

    return out;
}

// Root mean square of one channel over the given samples, summed in double so that long buffers
// lose no precision. The range must lie inside the buffer and the count must be above zero,
// because it divides the sum. A sine of amplitude 0.5 gives about 0.354.
double rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int count)
{
    double sum = 0.0;
    for (int i = start; i < start + count; ++i)
        sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
    return std::sqrt (sum / count);
}

/** A scratch folder that is removed afterwards. */
struct TempFolder
{
    // createTempFile only picks an unused name; the folder exists once the constructor has run.
    // The destructor also removes it when an ASSERT leaves the test early.
    juce::File folder = juce::File::createTempFile ("dune-sources");
    TempFolder()  { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    // Only builds a path and creates nothing, so a test can name a file that is meant to be
    // missing.
    juce::File operator/ (const char* name) const { return folder.getChildFile (name); }
};

/** Writes a 24-bit stereo WAV of `audio` at `rate`. */
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    // A JUCE file output stream continues at the end of an existing file, so an old one has to go
    // first or the new WAV would be appended to it.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the released stream. Its destructor completes the header and closes
    // the file, so the WAV is ready to read once this function has returned.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate,
                                                                          (unsigned int) audio.getNumChannels(), 24, {}, 0));
    // A failed ASSERT returns from this helper only, which therefore has to be void. The calling
    // test carries on and fails later at its own checks.
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// The same sine on both channels, starting at zero. The phase comes from the sample index and not
// from a running sum, so no error builds up: 441 Hz at 44100 Hz repeats every 100 samples.
juce::AudioBuffer<float> sine (double frequency, double rate, int numSamples, float amplitude)
{
    juce::AudioBuffer<float> audio (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
        for (int channel = 0; channel < 2; ++channel)
            audio.setSample (channel, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));
    return audio;
}
} // namespace

TEST (ChordSource, PlaysTheTestChordAtItsLevelAtAnyRateAndBlockSize)
{
    for (const auto rate : { 44100.0, 96000.0 })
    {
        ChordSource chord;
        // Two seconds at either rate: 88200 samples at 44.1 kHz and 192000 at 96 kHz.
        const auto numSamples = (int) (2.0 * rate);
        const auto out = renderSource (chord, rate, 120.0, numSamples);
        const auto expected = dune::signals::TestChord::rmsLevel();

        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_NEAR (rms (out, channel, 0, numSamples), expected, 0.02 * expected) << rate;

            // Steady: every quarter second (half a beat at 120 bpm) has the same level, so a
            // dip in Dune's output can only be the duck.
            const auto window = (int) (0.25 * rate);
            // Eight windows that don't overlap, each of 11025 samples at 44.1 kHz. The bound
            // leaves out a window that would reach past the end.
            for (int start = 0; start + window <= numSamples; start += window)
                EXPECT_NEAR (rms (out, channel, start, window), expected, 0.03 * expected) << rate << " at " << start;
        }

        // The same samples whatever the block size: no seam at block boundaries.
        ChordSource again;
        // A second source is needed because the first has already played two seconds; both renders
        // must begin at the chord's start.
        const auto inSmallBlocks = renderSource (again, rate, 120.0, numSamples, 32);
        // The step of 97 is three blocks of 32 plus one, so each check lands one place further
        // along its block. Samples next to block boundaries are covered without comparing them
        // all.
        for (int i = 0; i < numSamples; i += 97)
            ASSERT_NEAR (inSmallBlocks.getSample (1, i), out.getSample (1, i), 1.0e-5f) << i;
    }
}

TEST (ChordSource, IsTheSameAtEveryTempoBecauseItNeverLoops)
{
    ChordSource slow, fast;
    const auto atSixty = renderSource (slow, 48000.0, 60.0, 48000);
    const auto atTwoHundred = renderSource (fast, 48000.0, 200.0, 48000);

    // Exact equality, with no tolerance: the tempo must not enter the calculation at all. The
    // second rendered is one beat long at 60 bpm and three and a third at 200.
    for (int i = 0; i < 48000; i += 101)
        ASSERT_EQ (atSixty.getSample (0, i), atTwoHundred.getSample (0, i)) << i;
}

TEST (BeatSource, LoopsEveryTwoBarsAtTheTempoWithADrumLevel)
{
    // Tempi whose two bars are a whole number of samples, so that one loop later is exactly the
    // same position.
    struct Case { double rate, bpm; };
    // One beat is 22050, 48000, 17640 and 64000 samples in these cases, so any whole number of
    // beats is a whole number of samples too.
    const Case cases[] = { { 44100.0, 120.0 }, { 96000.0, 120.0 }, { 44100.0, 150.0 }, { 96000.0, 90.0 } };

    for (const auto& c : cases)
    {
        // Beats times seconds per beat times samples per second. It stays a double, so the half
        // loop used below isn't cut to a whole number too early.
        const auto loopLength = BeatSource::loopBeats * 60.0 / c.bpm * c.rate;   // samples
        const auto length = (int) std::floor (loopLength);
        BeatSource beat;
        // The comparison below reads up to one loop beyond the first, so two loops are needed; 2.6
        // leaves room to spare.
        const auto out = renderSource (beat, c.rate, c.bpm, (int) std::ceil (2.6 * loopLength));

        // A drum loop's level: clearly audible, never clipping.
        const auto level = rms (out, 0, 0, length);
        EXPECT_GT (level, 0.05) << c.rate << " Hz, " << c.bpm << " bpm";
        EXPECT_LT (level, 0.4);
        EXPECT_LT (out.getMagnitude (0, 0, out.getNumSamples()), 1.0f);

        // One loop later it repeats; half a loop later (one bar) it does not, so the loop is
        // exactly two bars long.
        const auto differenceAfter = [&] (double shift)
        {
            // The RMS of the difference between the first loop and the audio a given shift later.
            // It is zero for a perfect repeat and is judged relative to the loop's own level, so
            // the limits hold for each tempo and rate.
            double sum = 0.0;
            for (int i = 0; i < length; ++i)
            {
                const auto d = out.getSample (0, i) - out.getSample (0, i + (int) std::llround (shift));
                sum += (double) d * d;
            }
            return std::sqrt (sum / length);
        };

        EXPECT_LT (differenceAfter (loopLength), 0.02 * level) << c.rate << " Hz, " << c.bpm << " bpm";
        // This rules out a one-bar loop, which would also pass the check above because it repeats
        // after two bars as well.
        EXPECT_GT (differenceAfter (loopLength / 2.0), 0.3 * level);

        // Locked to the tempo: the first kick starts on the downbeat, the loop's loudest moment
        // lies within its first 50 ms.
        const auto kickWindow = (int) (0.05 * c.rate);
        EXPECT_GT (out.getMagnitude (0, 0, kickWindow), 0.5f);
    }
}

TEST (FileSource, AWavOfKnownLengthLoopsSampleExactly)
{
    TempFolder temp;
    const auto file = temp / "ramp.wav";
    const int length = 1000;
    juce::AudioBuffer<float> ramp (2, length);
    for (int i = 0; i < length; ++i)
    {
        // The left channel rises from -0.5 and the right falls from 0.25, each with a different
        // value at each sample. A skipped or repeated sample, or swapped channels, therefore can't
        // go unnoticed.
        ramp.setSample (0, i, (float) i / length - 0.5f);
        ramp.setSample (1, i, 0.25f - (float) i / (2 * length));
    }
    writeWav (file, ramp, 48000.0);

    juce::AudioFormatManager formats;
    registerReadableFormats (formats);
    const auto decoded = decodeAudioFile (file, formats);
    ASSERT_TRUE (decoded.isValid()) << decoded.message;
    ASSERT_EQ (decoded.audio.getNumSamples(), length);
    EXPECT_EQ (decoded.sampleRate, 48000.0);

    FileSource source;
    source.prepare (48000.0);
    source.setAudio (decoded.audio, decoded.sampleRate);
    // The loop length counts samples at the device's rate. File and device both run at 48 kHz
    // here, so it equals the file's own length.
    EXPECT_EQ (source.getLoopLength(), length);

    // 3.5 passes in device-sized blocks that never line up with the file's end.
    const auto out = renderSource (source, 48000.0, 120.0, 3500, 384);

    // The expected values come from the decoded file and not from the ramp, since 24-bit storage
    // rounds. The third block covers samples 768 to 1151, so the first wrap, at sample 1000, falls
    // 232 samples into it.
    for (int i = 0; i < 3500; ++i)
        for (int channel = 0; channel < 2; ++channel)
            ASSERT_EQ (out.getSample (channel, i), decoded.audio.getSample (channel, i % length)) << "sample " << i;
}

TEST (FileSource, ReadsWavAiffAndMp3)
{
    juce::AudioFormatManager formats;
    registerReadableFormats (formats);

    // This only asks whether a format is registered for each extension; no MP3 is decoded here.
    for (const auto* extension : { ".wav", ".aif", ".aiff", ".mp3" })
        EXPECT_NE (formats.findFormatForFileExtension (extension), nullptr) << extension;

    // An AIFF plays like a WAV: every sample, at its length.
    TempFolder temp;
    const auto file = temp / "tone.aiff";
    const auto audio = sine (300.0, 48000.0, 2400, 0.4f);
    {
        // The inner block destroys the writer before the file is read back, because only then are
        // its header and length complete.
        juce::AiffAudioFormat aiff;
        std::unique_ptr<juce::AudioFormatWriter> writer (aiff.createWriterFor (file.createOutputStream().release(), 48000.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    const auto decoded = decodeAudioFile (file, formats);
    ASSERT_TRUE (decoded.isValid()) << decoded.message;
    ASSERT_EQ (decoded.audio.getNumSamples(), 2400);
    // One 24-bit step is about 1.2e-7, so the tolerance allows for rounding in the file and little
    // more.
    for (int i = 0; i < 2400; i += 37)
        ASSERT_NEAR (decoded.audio.getSample (1, i), audio.getSample (1, i), 1.0e-6f) << i;
}

TEST (FileSource, WithoutLoopPlaysOncePausesWhenStoppedAndRewinds)
{
    const auto audio = sine (1000.0, 48000.0, 1000, 0.5f);
    FileSource source;
    source.prepare (48000.0);
    source.setAudio (audio, 48000.0);
    source.setLooping (false);

    // Neither play() nor advance() is called on this transport, yet each render goes on where the
    // last one ended: the file source keeps a read position of its own.
    Transport transport;
    transport.prepare (48000.0);
    juce::AudioBuffer<float> block (2, 600);

    source.render (block, 600, transport);
    EXPECT_EQ (block.getSample (0, 599), audio.getSample (0, 599));
    // The file has 1000 samples and the first block took 600, so this one holds the remaining 400
    // followed by 200 zeros. The block still contains the previous audio, so the source has to
    // write those zeros itself.
    source.render (block, 600, transport);
    EXPECT_EQ (block.getSample (0, 399), audio.getSample (0, 999)) << "the file's end";
    EXPECT_EQ (block.getMagnitude (0, 400, 200), 0.0f) << "then silence";
    source.render (block, 600, transport);
    EXPECT_EQ (block.getMagnitude (0, 0, 600), 0.0f);

    source.rewind();
    source.render (block, 600, transport);
    EXPECT_EQ (block.getSample (0, 10), audio.getSample (0, 10)) << "from the start again";
}

TEST (FileSource, AFortyFourKilohertzFileIsResampledForAFortyEightKilohertzDevice)
{
    TempFolder temp;
    const auto file = temp / "tone-44k.wav";
    // One second of 441 whole cycles, so the tone also joins up without a step where the file
    // loops.
    writeWav (file, sine (441.0, 44100.0, 44100, 0.5f), 44100.0);

    juce::AudioFormatManager formats;
    registerReadableFormats (formats);
    const auto decoded = decodeAudioFile (file, formats);
    ASSERT_TRUE (decoded.isValid()) << decoded.message;

    FileSource source;
    source.prepare (48000.0);
    source.setAudio (decoded.audio, decoded.sampleRate);
    EXPECT_EQ (source.getLoopLength(), 48000) << "one second stays one second";

    const auto out = renderSource (source, 48000.0, 120.0, 48000);

    // Still 441 Hz (a wrong ratio would play it at 405 or 480 Hz): count rising zero crossings.
    int crossings = 0;
    for (int i = 1; i < 48000; ++i)
        if (out.getSample (0, i - 1) < 0.0f && out.getSample (0, i) >= 0.0f)
            ++crossings;
    // The start at sample 0 has no sample before it and isn't counted, hence the tolerance of one.
    EXPECT_NEAR (crossings, 441, 1);
    // The first and last 100 samples are left out, where the resampler may act differently at the
    // file's edges.
    EXPECT_NEAR (rms (out, 0, 100, 47800), 0.5 / std::sqrt (2.0), 0.01);

    // A device-rate change later resamples the same file again.
    source.prepare (96000.0);
    EXPECT_EQ (source.getLoopLength(), 96000);
}

TEST (FileSource, BadFilesGiveAOneLineMessageAndThePreviousSourceKeepsPlaying)
{
    // Declared first so that it is destroyed last: the processor, the device manager and the audio
    // object below need JUCE running for their whole life.
    const juce::ScopedJuceInitialiser_GUI juce;
    TempFolder temp;

    const auto good = temp / "good.wav";
    writeWav (good, sine (220.0, 48000.0, 4800, 0.3f), 48000.0);

    const auto empty = temp / "empty.wav";
    empty.create();

    const auto truncated = temp / "truncated.wav";
    writeWav (truncated, sine (220.0, 48000.0, 48000, 0.3f), 48000.0);
    {
        juce::MemoryBlock bytes;
        truncated.loadFileAsData (bytes);
        // Half the bytes are kept, so the header survives and still promises 48000 samples that
        // are no longer there.
        truncated.replaceWithData (bytes.getData(), bytes.getSize() / 2);
    }

    const auto text = temp / "notes.wav";
    // The name ends in .wav but the content is plain text, so the extension alone must not decide.
    text.replaceWithText ("These are not the samples you are looking for.\n");

    const auto silentHeader = temp / "no-samples.wav";
    writeWav (silentHeader, juce::AudioBuffer<float> (2, 0), 48000.0);

    struct Case { juce::File file; const char* reason; };
    const Case cases[] = {
        { temp / "missing.wav", "the file is missing." },
        { empty, "the file is empty." },
        { truncated, "the file is cut short." },
        { text, "not a WAV, AIFF or MP3 file." },
        { silentHeader, "the file holds no audio." },
    };

    dune::DuneProcessor processor;
    juce::AudioDeviceManager devices;   // no device opened: the app's audio path without sound
    // Built from the processor and the device manager, so both are declared before it and outlive
    // it.
    StandaloneAudio audio (processor, devices);
    auto& sources = audio.getSourcePlayer();

    // With a built-in source playing, a bad file changes nothing but the message.
    sources.setSource (SourceKind::beat);
    for (const auto& c : cases)
    {
        const auto message = audio.openFile (c.file);
        EXPECT_EQ (message, "Could not open " + c.file.getFileName() + ": " + c.reason);
        EXPECT_FALSE (message.containsChar ('\n'));
        EXPECT_EQ (sources.getSource(), SourceKind::beat) << c.file.getFileName();
        EXPECT_FALSE (sources.getFileSource().hasAudio());
    }

    // With a file playing, a bad one keeps the good one.
    EXPECT_EQ (audio.openFile (good), juce::String());
    EXPECT_EQ (sources.getSource(), SourceKind::file);
    const auto goodLength = sources.getFileSource().getLoopLength();
    EXPECT_EQ (goodLength, 4410) << "a tenth of a second at the 44.1 kHz assumed without a device";

    for (const auto& c : cases)
    {
        EXPECT_FALSE (audio.openFile (c.file).isEmpty());
        EXPECT_EQ (sources.getSource(), SourceKind::file);
        // An unchanged loop length shows that the failed file didn't replace the good one's audio.
        EXPECT_EQ (sources.getFileSource().getLoopLength(), goodLength);
    }
}

TEST (SourcePlayer, StoppedSourcesAreSilentLiveInputAlwaysPassesAndReturnGoesToTheStart)
{
    SourcePlayer player;
    player.prepare (48000.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    juce::AudioBuffer<float> device (1, 512);
    // A sawtooth from 0 to 0.49 that repeats every 50 samples. It isn't silent, so device input
    // leaking into a stopped built-in source would be heard.
    for (int i = 0; i < 512; ++i)
        device.setSample (0, i, 0.01f * (float) (i % 50));

    for (auto kind : { SourceKind::chord, SourceKind::beat })
    {
        player.setSource (kind);
        player.setPlaying (false);
        // On the second pass the block still holds the chord, so silence has to be written and not
        // just left alone.
        player.fillInput (device.getArrayOfReadPointers(), 1, block, 512);
        EXPECT_EQ (block.getMagnitude (0, 512), 0.0f) << sourceName (kind) << " is silent while stopped";

        player.setPlaying (true);
        player.fillInput (device.getArrayOfReadPointers(), 1, block, 512);
        EXPECT_GT (block.getMagnitude (0, 512), 0.05f) << sourceName (kind) << " plays";
        player.finishBlock (512);
    }

    player.setSource (SourceKind::liveInput);
    player.setPlaying (false);
    player.fillInput (device.getArrayOfReadPointers(), 1, block, 512);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; i += 7)
            ASSERT_EQ (block.getSample (channel, i), device.getSample (0, i)) << "a mono input on both sides";

    // The play head Dune reads during a block, and the start after Return.
    player.setPlaying (true);
    player.setTempo (90.0);
    // No device channels at all is a valid call: null with a count of zero.
    player.fillInput (nullptr, 0, block, 512);
    auto info = *player.getPosition();
    EXPECT_TRUE (info.getIsPlaying());
    EXPECT_EQ (*info.getBpm(), 90.0);
    // The position is above zero because the two playing passes above each finished a block, and
    // stopping in between must not reset it.
    EXPECT_GT (*info.getPpqPosition(), 0.0);
    player.finishBlock (512);

    player.returnToStart();
    player.fillInput (nullptr, 0, block, 512);
    info = *player.getPosition();
    // The position is that of the block's start. It reads zero although the block is already
    // filled, because finishBlock hasn't moved it on yet.
    EXPECT_EQ (*info.getPpqPosition(), 0.0);
    EXPECT_EQ (*info.getTimeInSamples(), 0);
}
