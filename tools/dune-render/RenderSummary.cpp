/*
 * Compares the rendered output with its input and condenses the difference into a few figures,
 * then prints them. summariseRender makes one pass over both buffers in equal windows to collect a
 * list of gains over time, and works out the deepest reduction, the largest boost and the dips
 * from that list alone. The dip count needs its own second pass, because its thresholds depend on
 * the deepest reduction. formatSummary only formats the finished figures.
 */
#include "RenderSummary.h"

#include <cmath>

namespace dune::render
{
namespace
{
    double toDb (double gain)
    {
        // The floor keeps log10 away from zero. Gains up to 1e-7 (-140 dB) all become -150, the
        // value formatSummary prints as "-inf".
        return gain > 1.0e-7 ? 20.0 * std::log10 (gain) : -150.0;
    }

    /** Mean square over all channels of samples [start, start + length). */
    double meanSquare (const juce::AudioBuffer<float>& buffer, int start, int length, bool& finite)
    {
        double sum = 0.0;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel, start);

            for (int i = 0; i < length; ++i)
            {
                const auto value = static_cast<double> (samples[i]);

                // One NaN would spoil the whole sum, so such samples are left out and only
                // flagged. They still count in the divisor below and so weigh as silence. `finite`
                // is never set back to true, which lets one flag gather the result of many calls.
                if (std::isfinite (value))
                    sum += value * value;
                else
                    finite = false;
            }
        }

        // Dividing by the channel count makes buffers of different widths comparable: a mono
        // signal copied to both stereo channels has the same mean square, hence 0 dB of gain.
        const auto count = buffer.getNumChannels() * length;
        return count > 0 ? sum / count : 0.0;
    }

    double peakOf (const juce::AudioBuffer<float>& buffer)
    {
        double peak = 0.0;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (const auto value = std::abs (static_cast<double> (buffer.getSample (channel, i))); std::isfinite (value))
                    peak = std::max (peak, value);

        return toDb (peak);
    }
} // namespace

RenderSummary summariseRender (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                               double sampleRate, double bpm)
{
    RenderSummary summary;
    const auto numSamples = juce::jmin (input.getNumSamples(), output.getNumSamples());
    const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;

    summary.seconds = numSamples / rate;
    // Seconds to beats to bars of four: 8 s at 120 bpm are 16 beats, or 4 bars.
    summary.bars = bpm > 0.0 ? summary.seconds * bpm / 60.0 / 4.0 : 0.0;
    summary.inputPeakDb = peakOf (input);
    summary.outputPeakDb = peakOf (output);

    // At 48000 Hz a window is 240 samples. The minimum of 1 keeps the loop below advancing at very
    // low rates.
    const auto window = juce::jmax (1, static_cast<int> (std::lround (kSummaryWindowSeconds * rate)));
    // Divided by 10 and not 20 because it is compared with a squared amplitude: -70 dB gives 1e-7.
    const auto silence = std::pow (10.0, kSummarySilenceDb / 10.0); // as a mean square

    std::vector<std::pair<double, double>> gains; // (time, dB) of each measured window
    bool inputFinite = true;

    // Only whole windows are measured; with 1000 samples and a window of 240, the last 40 are left
    // out.
    for (int start = 0; start + window <= numSamples; start += window)
    {
        const auto in = meanSquare (input, start, window, inputFinite);
        const auto out = meanSquare (output, start, window, summary.outputFinite);

        // Quiet input is skipped because a ratio to almost nothing says little about the plug-in.
        // The lower bound on `out` keeps a fully muted window finite, at a very large reduction.
        if (in > silence)
            gains.emplace_back ((start + 0.5 * window) / rate, 10.0 * std::log10 (std::max (out, 1.0e-30) / in));
    }

    summary.measuredWindows = static_cast<int> (gains.size());

    for (const auto& [time, db] : gains)
    {
        // The strict comparison keeps the time of the first window when several are equally deep.
        if (-db > summary.deepestReductionDb)
        {
            summary.deepestReductionDb = -db;
            summary.deepestReductionAtSeconds = time;
        }

        summary.largestBoostDb = std::max (summary.largestBoostDb, db);
    }

    if (summary.deepestReductionDb >= kSummaryMinimumDipDb)
    {
        // Two thresholds keep a wavering gain from counting twice. With a deepest reduction of 12
        // dB a dip starts below -6 and ends above -3, so the gains 0, -7, -12, -5, -7, -2 make one
        // dip: -5 has not yet recovered. A dip is counted on entry, so one still open at the end
        // is included.
        const auto enterBelow = -0.5 * summary.deepestReductionDb;
        const auto leaveAbove = -0.25 * summary.deepestReductionDb;
        bool inDip = false;

        for (const auto& entry : gains)
        {
            const auto db = entry.second;

            if (! inDip && db < enterBelow)
            {
                inDip = true;
                ++summary.dips;
            }
            else if (inDip && db > leaveAbove)
            {
                inDip = false;
            }
        }
    }

    summary.dipsPerBar = summary.bars > 0.0 ? summary.dips / summary.bars : 0.0;
    return summary;
}

juce::String formatSummary (const RenderSummary& summary)
{
    const auto db = [] (double value) { return value <= -150.0 ? juce::String ("-inf") : juce::String (value, 1); };
    juce::String text;

    text << "Length:                 " << juce::String (summary.seconds, 2) << " s ("
         << juce::String (summary.bars, 2) << " bars)\n";
    text << "Deepest gain reduction: " << juce::String (summary.deepestReductionDb, 1) << " dB at "
         << juce::String (summary.deepestReductionAtSeconds, 3) << " s\n";
    text << "Dips per bar:           " << juce::String (summary.dipsPerBar, 2) << " (" << summary.dips << " dips)\n";

    if (summary.largestBoostDb >= 0.1)
        text << "Largest gain increase:  " << juce::String (summary.largestBoostDb, 1) << " dB\n";

    text << "Peak level in:          " << db (summary.inputPeakDb) << " dBFS\n";
    text << "Peak level out:         " << db (summary.outputPeakDb) << " dBFS\n";

    if (! summary.outputFinite)
        text << "Warning:                the output contains NaN or infinite samples\n";

    if (summary.measuredWindows == 0)
        text << "Note:                   the input is silent, so no gain could be measured\n";

    return text;
}
} // namespace dune::render
