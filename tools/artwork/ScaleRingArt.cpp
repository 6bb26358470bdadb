#include "Artwork.h"

namespace dune::artwork
{
namespace
{
    struct TickStyle
    {
        int count;              // ticks from the start to the end of the sweep
        int majorEvery;         // every n-th tick is a major one
        float innerMajor;       // radii as fractions of the ring's side
        float innerMinor;
        float outer;
        float majorWidth;       // stroke widths in pixels of the image
        float minorWidth;
        float minorAlpha;
    };

    // The knob draws its arcs at m/2 - 4.5 and its body to 0.37 m, so the ticks live in between:
    // they read as a scale without touching the value arc.
    juce::Image renderRing (int width, int height, const TickStyle& style)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);

        const auto side = static_cast<float> (juce::jmin (width, height));
        const juce::Point<float> centre { static_cast<float> (width) / 2.0f, static_cast<float> (height) / 2.0f };

        for (int i = 0; i < style.count; ++i)
        {
            const auto t = static_cast<float> (i) / static_cast<float> (style.count - 1);
            const auto angle = sweepAngle (t);
            const juce::Point<float> dir { std::sin (angle), -std::cos (angle) };
            const auto major = i % style.majorEvery == 0;
            const auto ends = i == 0 || i == style.count - 1;

            const auto inner = (major ? style.innerMajor : style.innerMinor) * side;
            const auto outer = style.outer * side;

            juce::Path tick;
            tick.startNewSubPath (centre + dir * inner);
            tick.lineTo (centre + dir * outer);

            g.setColour (juce::Colours::white.withAlpha (major ? 1.0f : style.minorAlpha));
            g.strokePath (tick, juce::PathStrokeType (ends ? style.majorWidth * 1.15f : (major ? style.majorWidth : style.minorWidth),
                                                      juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        // A fine guide circle just outside the knob body ties the ticks together.
        juce::Path guide;
        const auto guideRadius = style.innerMinor * side - 2.0f;
        guide.addCentredArc (centre.x, centre.y, guideRadius, guideRadius, 0.0f, sweepStart, sweepEnd, true);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.strokePath (guide, juce::PathStrokeType (1.2f));

        return image;
    }
}

juce::Image renderBigScaleRing()
{
    // Twenty-one ticks: every 5 %, the tens marked longer.
    return renderRing (271, 270, { 21, 2, 0.385f, 0.405f, 0.438f, 3.2f, 2.0f, 0.7f });
}

juce::Image renderSmallScaleRing()
{
    // Eleven ticks: every 10 %, the ends and the middle marked longer.
    return renderRing (302, 302, { 11, 5, 0.383f, 0.405f, 0.438f, 3.6f, 2.6f, 0.75f });
}
} // namespace dune::artwork
