/*
 * Shows a peak bar, an RMS bar, a held peak and a clip warning, with two lines of text beneath.
 * Each pushLevels call advances the ballistics by one tick and asks for a repaint only if
 * something moved visibly since the levels last recorded as painted. Levels are stored as linear
 * gain and converted to decibels when drawn or written out. The smoothing works per call, so
 * setRefreshRate has to be given the rate at which levels are really pushed.
 */
#include "EmberMeter.h"

#include "Fonts.h"
#include "Palette.h"

#include <cmath>

namespace embervault::gui
{
namespace
{
    const juce::String minusInfinity = juce::String::fromUTF8 ("-\xe2\x88\x9e");
    const juce::String noSignal = juce::String::fromUTF8 ("\xe2\x80\x93"); // en dash

    // Levels this small are shown as silence, so that the bars really vanish.
    constexpr float silenceFloor = 1.0e-4f;

    // A NaN let into the RMS smoother would stay there for good, because each new value is built
    // on the previous one.
    float finiteOrZero (float v) noexcept
    {
        return std::isfinite (v) ? v : 0.0f;
    }
}

EmberMeter::EmberMeter (juce::Colour meterColour)
    : colour (meterColour)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setRefreshRate (30.0f);
}

EmberMeter::~EmberMeter() = default;

void EmberMeter::setLabel (const juce::String& newLabel)
{
    label = newLabel;
    repaint();
}

void EmberMeter::setRefreshRate (float ticksPerSecond)
{
    if (! std::isfinite (ticksPerSecond))
        ticksPerSecond = 30.0f;

    // At least one tick per second, which keeps the interval below finite.
    const auto f = juce::jmax (static_cast<double> (ticksPerSecond), 1.0);
    const auto t = 1.0 / f;

    // Time constants: the peak falls with 210 ms, the RMS follows with 50 ms and the held peak,
    // once its hold second is over, falls with 400 ms.
    peakDecay = static_cast<float> (std::exp (-t / 0.21));
    // At 30 ticks per second t is 1/30 s, which gives a peak factor of about 0.853, an RMS
    // coefficient of about 0.487 and a hold factor of about 0.920 per tick.
    rmsCoefficient = static_cast<float> (1.0 - std::exp (-t / 0.05));
    holdDecay = static_cast<float> (std::exp (-t / 0.4));
    // One second's worth of ticks.
    holdTicks = juce::roundToInt (f);
}

// Order matters here: the levels are smoothed first, then tiny ones are snapped to zero, and only
// then compared with the painted values, so the final drop to silence is compared too.
void EmberMeter::pushLevels (float p, float r)
{
    p = juce::jmax (finiteOrZero (p), 0.0f);
    r = juce::jmax (finiteOrZero (r), 0.0f);

    if (p >= peak)
        peak = p;
    else
        peak *= peakDecay;

    // Moves a fixed share of the remaining distance on each tick, up and down alike, whereas the
    // peak above jumps up at once and only falls gradually.
    rms += (r - rms) * rmsCoefficient;

    if (p >= peakHold)
    {
        peakHold = p;
        // Any peak that reaches the held one restarts the hold second. At 30 ticks per second the
        // marker stays for 30 lower pushes and begins to fall on the 31st.
        holdCounter = 0;
    }
    else if (++holdCounter > holdTicks)
    {
        peakHold *= holdDecay;
    }

    // Full scale sets the latch, and nothing in here clears it; that takes a click on the meter.
    if (p >= 1.0f)
        clipLatched = true;

    // An exponential fall never quite arrives at zero, so anything under 0.0001, which is -80 dB,
    // is cut off.
    if (peak < silenceFloor)      peak = 0.0f;
    if (rms < silenceFloor)       rms = 0.0f;
    if (peakHold < silenceFloor)  peakHold = 0.0f;

    // Compared with the levels last recorded for painting, not with the previous tick, so a slow
    // drift adds up until it crosses the threshold.
    if (std::abs (peak - paintedPeak) > repaintThreshold
        || std::abs (rms - paintedRms) > repaintThreshold
        || std::abs (peakHold - paintedHold) > repaintThreshold)
    {
        requestRepaint();
    }
}

// Affects the text lines alone; the bars keep following the pushed levels.
void EmberMeter::setSignalPresent (bool isPresent)
{
    if (signalPresent != isPresent)
    {
        signalPresent = isPresent;
        repaint();
    }
}

void EmberMeter::mouseDown (const juce::MouseEvent&)
{
    // A click drops the marker to the current peak rather than to zero, so it never sits below the
    // peak bar.
    peakHold = peak;
    clipLatched = false;
    holdCounter = 0;
    requestRepaint();
}

void EmberMeter::requestRepaint()
{
    paintedPeak = peak;
    paintedRms = rms;
    paintedHold = peakHold;
    repaint();
}

float EmberMeter::toDecibels (float linear) noexcept
{
    // The threshold keeps zero and negative values away from the logarithm; they and NaN come out
    // as -100.
    return linear > 1.0e-6f ? 20.0f * std::log10 (linear) : -100.0f;
}

float EmberMeter::levelToFraction (float linear) noexcept
{
    // Maps -60 to 0 dB onto 0 to 1 and clamps the rest: a gain of 0.5 is about -6 dB and gives
    // roughly 0.9, and anything above full scale stays at 1.
    return juce::jlimit (0.0f, 1.0f, (toDecibels (finiteOrZero (linear)) + 60.0f) / 60.0f);
}

juce::String EmberMeter::formatLevel (float linear)
{
    // Written as a negation so that NaN, for which every comparison is false, ends up here as
    // well. Levels above this limit but below -60 dB read "-60.0".
    if (! (linear > 1.0e-5f))
        return minusInfinity;

    // Only positive infinity can still get this far, and it is shown as 0 dB.
    if (! std::isfinite (linear))
        linear = 1.0f;

    // Round first so that a level just under 0 dB shows "0.0", never "-0.0".
    auto tenths = std::round (juce::jmax (toDecibels (linear), -60.0f) * 10.0f);

    // Negative zero compares equal to zero, so this replaces it with the positive one. A gain of
    // 0.998 is about -0.017 dB, rounds to -0 tenths and is shown as "0.0".
    if (tenths == 0.0f)
        tenths = 0.0f;

    return juce::String (tenths / 10.0f, 1);
}

EmberMeter::ReadoutLine EmberMeter::getPeakLine() const
{
    // The clip warning outranks everything, even a missing signal. Otherwise the line gives the
    // held peak, not the momentary one, so it can be read at leisure.
    if (clipLatched)
        return { "OVER", Palette::alert };

    if (signalPresent)
        return { formatLevel (peakHold), Palette::textPrimary };

    return { noSignal, Palette::textDim };
}

EmberMeter::ReadoutLine EmberMeter::getRmsLine() const
{
    if (signalPresent)
        return { formatLevel (rms), Palette::textSecondary };

    return { noSignal, Palette::textDim };
}

// Caption and readout take fixed heights from the top and the bottom, and the bar gets the space
// between, so it is the first to vanish when height is short. For 40 x 200 the caption ends at 16,
// the readout starts at 166, and the bar runs from 18 to 164 with 2 px of padding inside.
EmberMeter::Layout EmberMeter::computeLayout (juce::Rectangle<int> bounds) noexcept
{
    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = juce::jmax (0, bounds.getWidth());
    const auto h = juce::jmax (0, bounds.getHeight());

    Layout layout;
    const auto captionH = juce::jmin (h, 16);
    layout.caption = { x, y, w, captionH };

    const auto y1 = y + captionH;
    const auto h1 = h - captionH;
    const auto rh = juce::jmin (h1, 34);
    const auto readoutY = y1 + h1 - rh;
    const auto firstH = juce::jmin (rh, 17);
    layout.firstLine = { x, readoutY, w, firstH };
    layout.secondLine = { x, readoutY + firstH, w, rh - firstH };

    layout.barBody = { x, y1 + 2, w, juce::jmax (h1 - rh - 4, 0) };
    layout.inner = { layout.barBody.getX() + 2, layout.barBody.getY() + 2,
                     juce::jmax (layout.barBody.getWidth() - 4, 0), juce::jmax (layout.barBody.getHeight() - 4, 0) };
    return layout;
}

void EmberMeter::paint (juce::Graphics& g)
{
    const auto layout = computeLayout (getLocalBounds());
    const auto body = layout.barBody.toFloat();

    g.setColour (Palette::black);
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (body.reduced (0.5f), 3.0f, 1.0f);

    const auto inner = layout.inner.toFloat();
    const auto bottom = inner.getBottom();
    const auto levelY = [&] (float fraction) { return bottom - fraction * inner.getHeight(); };

    const auto peakFraction = levelToFraction (peak);

    if (peakFraction > 0.0f)
    {
        const auto top = levelY (peakFraction);
        g.setColour (colour.withAlpha (0.22f));
        g.fillRect (juce::Rectangle<float> (inner.getX(), top, inner.getWidth(), bottom - top));
        g.setColour (colour.brighter (0.35f));
        // A bright 2 px cap centred on the level, over the faint fill.
        g.fillRect (juce::Rectangle<float> (inner.getX(), top - 1.0f, inner.getWidth(), 2.0f));
    }

    const auto rmsFraction = levelToFraction (rms);

    if (rmsFraction > 0.0f)
    {
        const auto top = levelY (rmsFraction);
        // The gradient spans the whole inner height, not just the filled part, so a given height
        // keeps its colour while the bar moves.
        g.setGradientFill (juce::ColourGradient (colour.withMultipliedBrightness (0.72f), inner.getX(), bottom,
                                                 colour.brighter (0.3f), inner.getX(), inner.getY(), false));
        g.fillRect (juce::Rectangle<float> (inner.getX(), top, inner.getWidth(), bottom - top));
    }

    g.setColour (Palette::black.withAlpha (0.45f));

    for (auto db : { -6.0f, -12.0f, -24.0f, -48.0f })
    {
        // Rounded to a whole pixel to keep the lines crisp; -6 dB lies at 0.9 of the height and
        // -48 dB at 0.2. They are drawn over the bars, but before the hold marker and clip strip,
        // which therefore are not darkened.
        const auto tickY = juce::roundToInt (levelY ((db + 60.0f) / 60.0f));
        g.fillRect (juce::Rectangle<float> (inner.getX(), static_cast<float> (tickY), inner.getWidth(), 1.0f));
    }

    const auto holdFraction = levelToFraction (peakHold);

    if (holdFraction > 0.0f)
    {
        g.setColour (clipLatched ? Palette::alert : Palette::textPrimary.withAlpha (0.85f));
        g.fillRect (juce::Rectangle<float> (inner.getX(), levelY (holdFraction) - 0.75f, inner.getWidth(), 1.5f));
    }

    if (clipLatched)
    {
        g.setColour (Palette::alert);
        g.fillRect (juce::Rectangle<float> (inner.getX(), inner.getY(), inner.getWidth(), 2.5f));
    }

    g.setColour (colour);
    g.setFont (makeFont (12.0f, FontStyle::bold));
    g.drawText (label, layout.caption, juce::Justification::centred, false);

    const auto peakLine = getPeakLine();
    g.setColour (peakLine.colour);
    g.setFont (makeFont (12.5f, FontStyle::bold));
    g.drawText (peakLine.text, layout.firstLine, juce::Justification::centred, false);

    const auto rmsLine = getRmsLine();
    g.setColour (rmsLine.colour);
    g.setFont (makeFont (10.5f));
    g.drawText (rmsLine.text, layout.secondLine, juce::Justification::centred, false);
}
} // namespace embervault::gui
