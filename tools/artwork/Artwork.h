#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The module's artwork, generated rather than drawn by hand so that it can be restyled and
// rendered again. Sizes and layouts are the ones the widget kit expects.
namespace dune::artwork
{
/** 128 frames of 180 x 180 stacked top to bottom; frame 0 shows the minimum. */
juce::Image renderKnobFilmStrip();

/** One knob frame at a position 0..1 (the film strip is 128 of these). */
juce::Image renderKnobFrame (float position);

/** The white scale ring behind the Amount knob, 271 x 270. */
juce::Image renderBigScaleRing();

/** The white scale ring behind the other knobs, 302 x 302. */
juce::Image renderSmallScaleRing();

/** The "QUILLBOURNE" wordmark and the square icon mark as path-only SVG documents. */
juce::String makeWordmarkSvg();
juce::String makeIconSvg();

constexpr int knobFrameSize = 180;
constexpr int knobFrameCount = 128;

/** The sweep the kit's knobs use: 270 degrees from 1.25 pi to 2.75 pi, angle 0 up, clockwise. */
constexpr float sweepStart = 1.25f * juce::MathConstants<float>::pi;
constexpr float sweepEnd = 2.75f * juce::MathConstants<float>::pi;

inline float sweepAngle (float position)
{
    return sweepStart + position * (sweepEnd - sweepStart);
}
} // namespace dune::artwork
