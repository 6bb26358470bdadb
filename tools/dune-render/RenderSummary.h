#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace dune::render
{
/** What the plug-in did to the signal, measured by comparing input and output.

    Both are cut into short windows (5 ms); a window's gain is the ratio of its output RMS
    to its input RMS over all channels, in dB, and is only measured where the input is
    above -70 dBFS. A dip is a stretch of windows whose gain falls below half the deepest
    reduction (in dB) and recovers above a quarter of it; a render whose deepest
    reduction is under 0.5 dB has no dips. */
struct RenderSummary
{
    double seconds = 0.0;
    double bars = 0.0;                 // at the given tempo, in 4/4
    double deepestReductionDb = 0.0;   // >= 0: how far the gain fell below unity at most
    double deepestReductionAtSeconds = 0.0;
    double largestBoostDb = 0.0;       // >= 0: how far the gain rose above unity at most
    int dips = 0;
    double dipsPerBar = 0.0;
    double inputPeakDb = -150.0;       // sample peaks in dBFS (-150 for silence)
    double outputPeakDb = -150.0;
    int measuredWindows = 0;           // windows loud enough to measure a gain
    bool outputFinite = true;          // false if the plug-in produced NaN or infinity
};

inline constexpr double kSummaryWindowSeconds = 0.005;
inline constexpr double kSummarySilenceDb = -70.0;
inline constexpr double kSummaryMinimumDipDb = 0.5;

/** Measures the summary; input and output must have the same length (channel counts may differ). */
RenderSummary summariseRender (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                               double sampleRate, double bpm);

/** The one-screen text printed after a render: one "label: value" line per figure. */
juce::String formatSummary (const RenderSummary& summary);
} // namespace dune::render
