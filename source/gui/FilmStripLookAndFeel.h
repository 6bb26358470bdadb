#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace embervault::gui
{
/** Draws a rotary slider from a film strip of pre-rendered knob frames, with a faint scale
    ring behind it, a track arc, a value arc and a position dot on top. Every other component
    this look-and-feel is set on draws with the LookAndFeel_V4 defaults. Its text is Dune's
    embedded typeface (EmbeddedTypeface.h) wherever the default sans-serif is asked for.

    Each knob owns its own instance, so the scale image and the bipolar flag can differ per knob;
    the images are shared framework handles and cheap to copy. */
class FilmStripLookAndFeel : public juce::LookAndFeel_V4
{
public:
    FilmStripLookAndFeel (juce::Image filmStrip, int numFrames, juce::Colour accent, juce::Image scaleImage);
    ~FilmStripLookAndFeel() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

    /** The embedded typeface for the default sans-serif and the kit's own fonts, regular or bold
        by style; the framework's choice for any other font. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    /** What drawRotarySlider draws for a given area and position, worked out before any pixel
        is touched. Painting follows this plan step by step, so the geometry can be checked
        without comparing images. */
    struct KnobPlan
    {
        juce::Rectangle<float> square;      // the centred square of side min (width, height)
        juce::Point<float> centre;

        bool drawsScaleRing = false;

        bool drawsBody = false;
        int frameIndex = 0;
        juce::Rectangle<int> frameSource;   // rectangle in the film strip
        juce::Rectangle<int> bodyTarget;    // where that frame lands

        float radius = 0.0f;                // arcs and dot run on this circle
        bool drawsArcs = false;             // false when the radius is not positive
        bool drawsValueArc = false;
        float valueArcFrom = 0.0f;
        float valueArcTo = 0.0f;

        float angle = 0.0f;                 // the pointer angle (0 up, clockwise)
        juce::Point<float> dot;
    };

    KnobPlan planKnob (int x, int y, int width, int height, float position,
                       float rotaryStartAngle, float rotaryEndAngle) const;

    /** The film-strip frame that shows a position 0..1: round ((numFrames - 1) * position),
        ties to even, clamped to the strip. */
    static int frameIndexFor (float position, int numFrames) noexcept;

    juce::Image filmStrip;
    int numFrames = 0;
    juce::Colour accent;
    juce::Image scaleImage;
    bool bipolar = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripLookAndFeel)
};
} // namespace embervault::gui
