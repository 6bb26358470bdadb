#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace embervault::gui
{
/** A vertical level meter: caption, peak bar, RMS bar, peak-hold line, a clip latch that a click
    clears, and two numeric lines (held peak and RMS in dB). The editor's refresh timer pushes one
    pair of levels per tick; the meter repaints only when something visible moved. */
class EmberMeter : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    explicit EmberMeter (juce::Colour colour);
    ~EmberMeter() override;

    void setLabel (const juce::String& newLabel);
    const juce::String& getLabel() const noexcept { return label; }
    juce::Colour getColour() const noexcept { return colour; }

    /** Derives the ballistics from the number of pushLevels calls per second. */
    void setRefreshRate (float ticksPerSecond);

    /** One refresh tick: linear peak and RMS levels. */
    void pushLevels (float peak, float rms);

    void setSignalPresent (bool isPresent);
    bool isSignalPresent() const noexcept { return signalPresent; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    float getPeak() const noexcept { return peak; }
    float getRms() const noexcept { return rms; }
    float getPeakHold() const noexcept { return peakHold; }
    bool isClipLatched() const noexcept { return clipLatched; }
    int getHoldCounter() const noexcept { return holdCounter; }

    float getPeakDecay() const noexcept { return peakDecay; }
    float getRmsCoefficient() const noexcept { return rmsCoefficient; }
    float getHoldDecay() const noexcept { return holdDecay; }
    int getHoldTicks() const noexcept { return holdTicks; }

    /** A numeric line as it is drawn. */
    struct ReadoutLine
    {
        juce::String text;
        juce::Colour colour;
    };

    ReadoutLine getPeakLine() const;
    ReadoutLine getRmsLine() const;

    /** Linear level to dB; anything at or below 1e-6 counts as -100 dB. */
    static float toDecibels (float linear) noexcept;

    /** Bar fraction of a linear level: the bar spans -60..0 dB linearly in dB. */
    static float levelToFraction (float linear) noexcept;

    /** "-∞" at or below 1e-5, otherwise the level in dB (floored at -60) with one decimal and
        no plus sign. */
    static juce::String formatLevel (float linear);

    /** Caption, bar body, inner bar area and the two readout lines for given bounds. */
    struct Layout
    {
        juce::Rectangle<int> caption, barBody, inner, firstLine, secondLine;
    };

    static Layout computeLayout (juce::Rectangle<int> bounds) noexcept;

    /** Smaller level changes than this are not worth a repaint. */
    static constexpr float repaintThreshold = 3.0e-4f;

private:
    void requestRepaint();

    juce::Colour colour;
    juce::String label;

    float peakDecay = 0.0f;
    float rmsCoefficient = 0.0f;
    float holdDecay = 0.0f;
    int holdTicks = 0;

    bool signalPresent = true;
    float peak = 0.0f;
    float rms = 0.0f;
    float peakHold = 0.0f;
    int holdCounter = 0;
    bool clipLatched = false;

    float paintedPeak = -1.0f;
    float paintedRms = -1.0f;
    float paintedHold = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmberMeter)
};
} // namespace embervault::gui
