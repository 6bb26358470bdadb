#pragma once

#include <juce_graphics/juce_graphics.h>

namespace dune::artwork
{
/** Collects filled shapes and writes them as one SVG path that fills with the non-zero rule.

    Shapes may overlap freely (a letter built from a stem and a bowl, a tail across a ring): every
    outer contour is turned to the same winding and every hole to the opposite one, so overlaps
    add up instead of cancelling. Curves stay curves in the output. */
class SvgPathWriter
{
public:
    /** Adds a filled shape; its contours nested inside others of the same shape become holes. */
    void addShape (const juce::Path& shape);

    /** SVG path data ("M ... Z") with coordinates rounded to `decimals` places. */
    juce::String toPathData (int decimals = 2) const;

    /** Everything as a JUCE path, for previews and bounds. */
    juce::Path toPath() const;

private:
    struct Segment
    {
        enum class Kind { line, quad, cubic } kind = Kind::line;
        juce::Point<float> c1, c2, end;
    };

    struct Contour
    {
        juce::Point<float> start;
        std::vector<Segment> segments;

        float signedArea() const;
        juce::Rectangle<float> bounds() const;
        Contour reversed() const;
    };

    std::vector<Contour> contours;
};
} // namespace dune::artwork
