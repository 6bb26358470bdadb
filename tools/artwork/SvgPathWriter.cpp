/*
 * Splits each added path into closed contours of lines, quadratics and cubics, fixes the direction
 * each one runs in, and keeps them for output as SVG text or as a JUCE path. The orientation work
 * happens on adding: nesting depth, taken from bounding boxes, says which sign a contour's area
 * should have, and a contour with the other sign is reversed. Contours pile up across calls, but
 * nesting is judged only within one call. Both outputs just read the list; the text form relies on
 * every stored contour ending at its start.
 */
#include "SvgPathWriter.h"

namespace dune::artwork
{
namespace
{
    // Point at t in 0..1 by the Bernstein form of the curve; c2 is ignored for a quadratic.
    juce::Point<float> evaluate (juce::Point<float> p0, juce::Point<float> c1, juce::Point<float> c2,
                                 juce::Point<float> p1, bool cubic, float t)
    {
        const auto u = 1.0f - t;

        if (! cubic)
            return p0 * (u * u) + c1 * (2.0f * u * t) + p1 * (t * t);

        return p0 * (u * u * u) + c1 * (3.0f * u * u * t) + c2 * (3.0f * u * t * t) + p1 * (t * t * t);
    }
}

float SvgPathWriter::Contour::signedArea() const
{
    // Shoelace over a sampled polygon: curves contribute through eight points each.
    std::vector<juce::Point<float>> points { start };
    // A segment stores no start of its own; it begins where the one before it ended.
    auto previous = start;

    for (const auto& s : segments)
    {
        if (s.kind != Segment::Kind::line)
            for (int i = 1; i < 8; ++i)
                points.push_back (evaluate (previous, s.c1, s.c2, s.end, s.kind == Segment::Kind::cubic,
                                            static_cast<float> (i) / 8.0f));

        points.push_back (s.end);
        previous = s.end;
    }

    double area = 0.0;

    for (size_t i = 0; i < points.size(); ++i)
    {
        const auto& a = points[i];
        // The modulo adds the edge from the last point back to the first; in a contour that
        // already ends at its start, that edge adds nothing.
        const auto& b = points[(i + 1) % points.size()];
        area += static_cast<double> (a.x) * b.y - static_cast<double> (b.x) * a.y;
    }

    // With y pointing down, positive means clockwise on screen: (0,0), (10,0), (10,10), (0,10)
    // gives 200 / 2 = 100.
    return static_cast<float> (area / 2.0);
}

// Box around the segment ends only. Control points do not count, so it is exact for curves whose
// extremes lie at their ends, such as an ellipse cut at its quarter points.
juce::Rectangle<float> SvgPathWriter::Contour::bounds() const
{
    auto left = start.x, right = start.x, top = start.y, bottom = start.y;

    for (const auto& s : segments)
    {
        left = juce::jmin (left, s.end.x);
        right = juce::jmax (right, s.end.x);
        top = juce::jmin (top, s.end.y);
        bottom = juce::jmax (bottom, s.end.y);
    }

    return { left, top, right - left, bottom - top };
}

SvgPathWriter::Contour SvgPathWriter::Contour::reversed() const
{
    Contour result;
    result.start = segments.empty() ? start : segments.back().end;

    for (auto i = static_cast<int> (segments.size()) - 1; i >= 0; --i)
    {
        const auto& s = segments[(size_t) i];
        // Walking backwards, each segment ends where its predecessor ended, and the first one at
        // the start: A to B, C, A becomes A to C, B, A.
        const auto target = i > 0 ? segments[(size_t) i - 1].end : start;
        Segment r;
        r.kind = s.kind;
        r.end = target;
        // A cubic swaps its control points when run backwards; a quadratic keeps its single one.
        r.c1 = s.kind == Segment::Kind::cubic ? s.c2 : s.c1;
        r.c2 = s.c1;
        result.segments.push_back (r);
    }

    return result;
}

void SvgPathWriter::addShape (const juce::Path& shape)
{
    std::vector<Contour> found;
    Contour current;
    bool open = false;

    const auto finish = [&]
    {
        // A sub-path with no segments is dropped, so a stored contour has at least one.
        if (open && ! current.segments.empty())
        {
            // Close explicitly so that reversing keeps every edge.
            if (current.segments.back().end != current.start)
                current.segments.push_back ({ Segment::Kind::line, {}, {}, current.start });

            found.push_back (current);
        }

        current = {};
        open = false;
    };

    for (juce::Path::Iterator it (shape); it.next();)
    {
        using E = juce::Path::Iterator::PathElementType;

        switch (it.elementType)
        {
            case E::startNewSubPath:
                finish();
                current.start = { it.x1, it.y1 };
                open = true;
                break;
            case E::lineTo:
                current.segments.push_back ({ Segment::Kind::line, {}, {}, { it.x1, it.y1 } });
                break;
            case E::quadraticTo:
                current.segments.push_back ({ Segment::Kind::quad, { it.x1, it.y1 }, {}, { it.x2, it.y2 } });
                break;
            case E::cubicTo:
                current.segments.push_back ({ Segment::Kind::cubic, { it.x1, it.y1 }, { it.x2, it.y2 }, { it.x3, it.y3 } });
                break;
            case E::closePath:
                finish();
                break;
            default:
                break;
        }
    }

    // Stores a last sub-path that was never closed; after a closePath this adds nothing.
    finish();

    // A contour inside an odd number of the shape's other contours is a hole.
    for (size_t i = 0; i < found.size(); ++i)
    {
        int depth = 0;
        const auto b = found[i].bounds();

        // Equal boxes do not count as nested, otherwise two identical contours would each turn the
        // other into a hole. For a ring with boxes 0..100 and 14..86, the depths are 0 and 1, so
        // the inner contour gets negative area.
        for (size_t j = 0; j < found.size(); ++j)
            if (i != j && found[j].bounds().contains (b) && found[j].bounds() != b)
                ++depth;

        const auto wantPositive = depth % 2 == 0;
        const auto isPositive = found[i].signedArea() > 0.0f;
        contours.push_back (wantPositive == isPositive ? found[i] : found[i].reversed());
    }
}

juce::String SvgPathWriter::toPathData (int decimals) const
{
    const auto num = [decimals] (float v)
    {
        auto s = juce::String (v, decimals);

        // 12.50 becomes 12.5 and 12.00 becomes 12; without the test for a point, 100 would shrink
        // to 1.
        if (s.containsChar ('.'))
            s = s.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

        return s == "-0" ? juce::String ("0") : s;
    };

    const auto pt = [&] (juce::Point<float> p) { return num (p.x) + " " + num (p.y); };

    juce::StringArray parts;

    for (const auto& c : contours)
    {
        parts.add ("M" + pt (c.start));

        // The last segment returns to the start: Z draws it.
        for (size_t i = 0; i < c.segments.size(); ++i)
        {
            const auto& s = c.segments[i];
            const auto last = i + 1 == c.segments.size();

            if (s.kind == Segment::Kind::line)
            {
                // Only a closing line can be left out, since Z draws a straight edge; a closing
                // curve is still written in full.
                if (! last)
                    parts.add ("L" + pt (s.end));
            }
            else if (s.kind == Segment::Kind::quad)
                parts.add ("Q" + pt (s.c1) + " " + pt (s.end));
            else
                parts.add ("C" + pt (s.c1) + " " + pt (s.c2) + " " + pt (s.end));
        }

        parts.add ("Z");
    }

    return parts.joinIntoString ("");
}

juce::Path SvgPathWriter::toPath() const
{
    juce::Path p;
    // Needed for the directions set on adding to count: overlapping outer contours add up, and a
    // hole brings the sum back to zero.
    p.setUsingNonZeroWinding (true);

    for (const auto& c : contours)
    {
        p.startNewSubPath (c.start);

        for (const auto& s : c.segments)
        {
            if (s.kind == Segment::Kind::line)       p.lineTo (s.end);
            else if (s.kind == Segment::Kind::quad)  p.quadraticTo (s.c1, s.end);
            else                                     p.cubicTo (s.c1, s.c2, s.end);
        }

        p.closeSubPath();
    }

    return p;
}
} // namespace dune::artwork
