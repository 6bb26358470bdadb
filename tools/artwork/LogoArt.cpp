#include "Artwork.h"
#include "SvgPathWriter.h"

namespace dune::artwork
{
namespace
{
    // The wordmark is a geometric monoline capital alphabet, drawn on a 100-unit cap height.
    constexpr float capHeight = 100.0f;
    constexpr float stroke = 14.0f;
    constexpr float tracking = 30.0f;  // wide letter spacing suits an all-caps mark
    const juce::String fillColour { "#f8f7f8" };

    juce::Path polygon (std::initializer_list<juce::Point<float>> points, float dx)
    {
        juce::Path p;
        auto first = true;

        for (auto pt : points)
        {
            pt.x += dx;

            if (first)
                p.startNewSubPath (pt);
            else
                p.lineTo (pt);

            first = false;
        }

        p.closeSubPath();
        return p;
    }

    // Appends a circular arc as cubic curves (at most a quarter turn each), joined to the path by
    // a line if it does not start where the path ends. Angles as in JUCE: 0 up, clockwise.
    // JUCE's own arcs are line segments, which would bloat the SVG.
    void arcTo (juce::Path& path, float cx, float cy, float radius, float fromAngle, float toAngle)
    {
        const auto pointAt = [&] (float a) { return juce::Point<float> (cx + radius * std::sin (a), cy - radius * std::cos (a)); };
        const auto tangentAt = [&] (float a) { return juce::Point<float> (std::cos (a), std::sin (a)) * radius; };

        const auto start = pointAt (fromAngle);

        if (path.isEmpty())
            path.startNewSubPath (start);
        else if (path.getCurrentPosition().getDistanceFrom (start) > 1.0e-3f)
            path.lineTo (start);

        const auto sweep = toAngle - fromAngle;
        const auto segments = juce::jmax (1, static_cast<int> (std::ceil (std::abs (sweep) / (juce::MathConstants<float>::halfPi + 1.0e-4f))));
        const auto step = sweep / static_cast<float> (segments);
        const auto k = 4.0f / 3.0f * std::tan (step / 4.0f);

        for (int i = 0; i < segments; ++i)
        {
            const auto a0 = fromAngle + step * static_cast<float> (i);
            const auto a1 = a0 + step;
            path.cubicTo (pointAt (a0) + tangentAt (a0) * k, pointAt (a1) - tangentAt (a1) * k, pointAt (a1));
        }
    }

    juce::Path bar (float x, float y, float w, float h)
    {
        juce::Path p;
        p.addRectangle (x, y, w, h);
        return p;
    }

    // Ring of the O and the Q: its outside touches the cap height and the baseline.
    void addRing (SvgPathWriter& out, float x, float width)
    {
        juce::Path ring;
        ring.addEllipse (x, 0.0f, width, capHeight);
        ring.addEllipse (x + stroke, stroke, width - 2.0f * stroke, capHeight - 2.0f * stroke);
        out.addShape (ring);
    }

    // A bowl of B or R between y0 and y1 (outer edges), from the stem at x out to `reach`.
    void addBowl (SvgPathWriter& out, float x, float y0, float y1, float reach)
    {
        const auto pi = juce::MathConstants<float>::pi;
        const auto outer = (y1 - y0) / 2.0f;
        const auto inner = outer - stroke;
        const auto cx = x + reach - outer;
        const auto cy = (y0 + y1) / 2.0f;

        juce::Path p;
        p.startNewSubPath (x, y0);
        p.lineTo (cx, y0);
        arcTo (p, cx, cy, outer, 0.0f, pi);
        p.lineTo (x, y1);
        p.lineTo (x, y1 - stroke);
        p.lineTo (cx, y1 - stroke);
        arcTo (p, cx, cy, inner, pi, 0.0f);
        p.lineTo (x, y0 + stroke);
        p.closeSubPath();
        out.addShape (p);
    }

    // Each letter adds its shapes at x and returns its advance width.
    float letterQ (SvgPathWriter& out, float x)
    {
        addRing (out, x, 100.0f);
        out.addShape (polygon ({ { 54.0f, 62.0f }, { 71.0f, 62.0f }, { 108.0f, 100.0f }, { 91.0f, 100.0f } }, x));
        return 108.0f;
    }

    float letterO (SvgPathWriter& out, float x)
    {
        addRing (out, x, 100.0f);
        return 100.0f;
    }

    float letterU (SvgPathWriter& out, float x)
    {
        const auto pi = juce::MathConstants<float>::pi;
        const auto w = 80.0f;
        const auto outer = w / 2.0f;
        const auto inner = outer - stroke;
        const auto cx = x + outer;
        const auto cy = capHeight - outer;

        juce::Path p;
        p.startNewSubPath (x, 0.0f);
        p.lineTo (x, cy);
        arcTo (p, cx, cy, outer, 1.5f * pi, 0.5f * pi);
        p.lineTo (x + w, 0.0f);
        p.lineTo (x + w - stroke, 0.0f);
        p.lineTo (x + w - stroke, cy);
        arcTo (p, cx, cy, inner, 0.5f * pi, 1.5f * pi);
        p.lineTo (x + stroke, 0.0f);
        p.closeSubPath();
        out.addShape (p);
        return w;
    }

    float letterI (SvgPathWriter& out, float x)
    {
        out.addShape (bar (x, 0.0f, stroke, capHeight));
        return stroke;
    }

    float letterL (SvgPathWriter& out, float x)
    {
        out.addShape (bar (x, 0.0f, stroke, capHeight));
        out.addShape (bar (x, capHeight - stroke, 58.0f, stroke));
        return 58.0f;
    }

    float letterB (SvgPathWriter& out, float x)
    {
        out.addShape (bar (x, 0.0f, stroke, capHeight));
        addBowl (out, x, 0.0f, 54.0f, 66.0f);
        addBowl (out, x, 40.0f, capHeight, 72.0f);
        return 72.0f;
    }

    float letterR (SvgPathWriter& out, float x)
    {
        out.addShape (bar (x, 0.0f, stroke, capHeight));
        addBowl (out, x, 0.0f, 58.0f, 72.0f);
        out.addShape (polygon ({ { 34.0f, 48.0f }, { 51.0f, 48.0f }, { 82.0f, 100.0f }, { 65.0f, 100.0f } }, x));
        return 82.0f;
    }

    float letterN (SvgPathWriter& out, float x)
    {
        const auto w = 82.0f;
        out.addShape (bar (x, 0.0f, stroke, capHeight));
        out.addShape (bar (x + w - stroke, 0.0f, stroke, capHeight));
        out.addShape (polygon ({ { 0.0f, 0.0f }, { 17.0f, 0.0f }, { w, 100.0f }, { w - 17.0f, 100.0f } }, x));
        return w;
    }

    float letterE (SvgPathWriter& out, float x)
    {
        out.addShape (bar (x, 0.0f, stroke, capHeight));
        out.addShape (bar (x, 0.0f, 62.0f, stroke));
        out.addShape (bar (x, 43.0f, 54.0f, stroke));
        out.addShape (bar (x, capHeight - stroke, 62.0f, stroke));
        return 62.0f;
    }

    juce::String svgDocument (const juce::String& viewBox, const juce::String& pathData)
    {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + viewBox + "\">"
               "<path fill=\"" + fillColour + "\" d=\"" + pathData + "\"/></svg>\n";
    }
}

juce::String makeWordmarkSvg()
{
    SvgPathWriter out;
    auto x = 0.0f;

    using Letter = float (*) (SvgPathWriter&, float);
    const Letter letters[] = { letterQ, letterU, letterI, letterL, letterL, letterB,
                               letterO, letterU, letterR, letterN, letterE };

    for (auto letter : letters)
        x += letter (out, x) + tracking;

    x -= tracking;
    return svgDocument ("0 0 " + juce::String (juce::roundToInt (x)) + " " + juce::String (juce::roundToInt (capHeight)),
                        out.toPathData());
}

juce::String makeIconSvg()
{
    // The maker's mark: the Q of the wordmark as a heavy ring, its tail cut like a quill's nib.
    SvgPathWriter out;
    const juce::Point<float> centre { 456.0f, 456.0f };
    const auto outer = 356.0f;
    const auto thickness = 112.0f;

    juce::Path ring;
    ring.addEllipse (centre.x - outer, centre.y - outer, 2.0f * outer, 2.0f * outer);
    const auto inner = outer - thickness;
    ring.addEllipse (centre.x - inner, centre.y - inner, 2.0f * inner, 2.0f * inner);
    out.addShape (ring);

    // The nib, drawn along its own axis (u from the ring's centre towards the tip, v across)
    // and then turned onto the diagonal: a blade, widest inside the ring and sharp at the tip,
    // with a breather hole and a slit like a pen nib.
    const auto pi = juce::MathConstants<float>::pi;
    juce::Path nib;
    nib.startNewSubPath (150.0f, -46.0f);
    nib.lineTo (330.0f, -74.0f);
    nib.quadraticTo (520.0f, -58.0f, 650.0f, 0.0f);
    nib.quadraticTo (520.0f, 58.0f, 330.0f, 74.0f);
    nib.lineTo (150.0f, 46.0f);
    nib.closeSubPath();

    const auto holeU = 452.0f, holeR = 17.0f, slitHalf = 4.5f, slitEnd = 596.0f;
    const auto bend = std::asin (slitHalf / holeR);
    const auto exitU = holeU + std::sqrt (holeR * holeR - slitHalf * slitHalf);
    nib.startNewSubPath (slitEnd, slitHalf);
    nib.lineTo (exitU, slitHalf);
    arcTo (nib, holeU, 0.0f, holeR, 0.5f * pi + bend, 2.5f * pi - bend);
    nib.lineTo (slitEnd, -slitHalf);
    nib.closeSubPath();

    const auto diagonal = 0.70710678f;
    nib.applyTransform (juce::AffineTransform (diagonal, diagonal, centre.x, diagonal, -diagonal, centre.y));
    out.addShape (nib);

    return svgDocument ("0 0 1024 1024", out.toPathData (1));
}
} // namespace dune::artwork
