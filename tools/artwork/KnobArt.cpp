#include "Artwork.h"

#include <cmath>

namespace dune::artwork
{
namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // Radii of the knob's parts, in pixels of a 180 px frame.
    constexpr float shadowRadius = 89.0f;   // soft contact shadow fades out here
    constexpr float skirtRadius  = 80.0f;   // knurled outer skirt
    constexpr float grooveRadius = 66.0f;   // dark step between skirt and cap
    constexpr float capRadius    = 63.0f;   // brushed top cap
    constexpr float chamferWidth = 3.2f;    // lit bevel around the cap
    constexpr int ridgeCount = 64;          // knurl ridges around the skirt

    // Light comes from above and a little to the left.
    const juce::Point<float> light { -0.34f, -0.94f };

    struct Rgba
    {
        float r = 0, g = 0, b = 0, a = 0;   // premultiplied, 0..1
    };

    Rgba opaque (float lum, float tintR = 0.985f, float tintG = 0.99f, float tintB = 1.03f)
    {
        lum = juce::jlimit (0.0f, 1.0f, lum);
        return { juce::jmin (1.0f, lum * tintR), juce::jmin (1.0f, lum * tintG), juce::jmin (1.0f, lum * tintB), 1.0f };
    }

    Rgba over (Rgba dst, Rgba src, float coverage)
    {
        const auto a = src.a * coverage;
        const auto k = 1.0f - a;
        return { src.r * coverage + dst.r * k, src.g * coverage + dst.g * k,
                 src.b * coverage + dst.b * k, a + dst.a * k };
    }

    float smoothStep (float edge0, float edge1, float x)
    {
        const auto t = juce::jlimit (0.0f, 1.0f, (x - edge0) / (edge1 - edge0));
        return t * t * (3.0f - 2.0f * t);
    }

    // Area coverage of a disc edge at distance r from the centre: exact enough for anti-aliasing.
    float discCoverage (float radius, float r)
    {
        return juce::jlimit (0.0f, 1.0f, radius - r + 0.5f);
    }

    // A stable pseudo-random value in -1..1: gives every turned ring of the cap its own shade.
    float hashNoise (int n)
    {
        auto x = static_cast<juce::uint32> (n) * 747796405u + 2891336453u;
        x = ((x >> ((x >> 28u) + 4u)) ^ x) * 277803737u;
        x = (x >> 22u) ^ x;
        return static_cast<float> (x & 0xffffu) / 32767.5f - 1.0f;
    }

    Rgba shadeSkirt (float r, float nx, float ny, float phi, float rotation)
    {
        const auto facing = nx * light.x + ny * light.y;       // > 0 on the lit side

        auto lum = 0.105f + 0.035f * facing;

        // Knurl: each ridge tilts the surface sideways; the side that faces the light catches it.
        const auto psi = static_cast<float> (ridgeCount) * (phi - rotation);
        const auto tx = -ny, ty = nx;                            // tangent direction
        const auto sideways = tx * light.x + ty * light.y;
        const auto ridgeStrength = smoothStep (grooveRadius + 0.5f, grooveRadius + 4.0f, r)
                                 * (1.0f - smoothStep (skirtRadius - 3.5f, skirtRadius - 0.5f, r));
        lum += ridgeStrength * (0.045f * std::sin (psi) * sideways + 0.018f * std::cos (psi));

        // Rounded outer edge: a thin highlight on top, falling into shade below.
        const auto edge = smoothStep (skirtRadius - 4.5f, skirtRadius - 0.8f, r);
        lum += edge * (0.12f * juce::jmax (0.0f, facing) - 0.05f * juce::jmax (0.0f, -facing));

        // The cap throws a little shadow on the skirt just outside the groove.
        lum -= 0.05f * (1.0f - smoothStep (grooveRadius, grooveRadius + 5.0f, r));
        return opaque (lum);
    }

    Rgba shadeCap (float r, float nx, float ny, float phi, float dx, float dy)
    {
        const auto facing = nx * light.x + ny * light.y;
        const auto lightAngle = std::atan2 (light.y, light.x);

        // Turned (concentric) finish: the highlight runs as a soft bar through the centre
        // towards the light and away from it.
        const auto alongLight = std::cos (phi - lightAngle);
        const auto streak = std::pow (std::abs (alongLight), 10.0f);
        const auto broad = 0.5f + 0.5f * std::cos (2.0f * (phi - lightAngle));

        auto lum = 0.150f;
        lum += 0.070f * streak * smoothStep (4.0f, 26.0f, r);
        lum += 0.022f * broad;
        lum += 0.030f * ((dx * light.x + dy * light.y) / capRadius);   // slight dome
        lum += 0.0075f * hashNoise (static_cast<int> (r * 2.6f));          // turning marks

        // Chamfer: a bevel that is bright where it faces the light and dark where it faces away.
        const auto chamfer = smoothStep (capRadius - chamferWidth - 0.8f, capRadius - chamferWidth + 0.4f, r);
        lum = lum * (1.0f - chamfer) + chamfer * (0.17f + 0.19f * facing);
        return opaque (lum);
    }

    juce::Image renderBody (float rotation)
    {
        const auto size = knobFrameSize;
        juce::Image image (juce::Image::ARGB, size, size, true);
        juce::Random dither (0x5eed + juce::roundToInt (rotation * 1000.0f));

        const auto centre = static_cast<float> (size) / 2.0f;
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int py = 0; py < size; ++py)
        {
            for (int px = 0; px < size; ++px)
            {
                const auto dx = static_cast<float> (px) + 0.5f - centre;
                const auto dy = static_cast<float> (py) + 0.5f - centre;
                const auto r = std::sqrt (dx * dx + dy * dy);
                const auto phi = std::atan2 (dy, dx);
                const auto nx = r > 0.0f ? dx / r : 0.0f;
                const auto ny = r > 0.0f ? dy / r : 0.0f;

                Rgba c;

                // Soft contact shadow, a little lower than the knob, so it sits on the panel.
                const auto sdx = dx, sdy = dy - 2.5f;
                const auto sr = std::sqrt (sdx * sdx + sdy * sdy);
                const auto shadow = 0.6f * (1.0f - smoothStep (skirtRadius - 6.0f, shadowRadius, sr));
                c = over (c, { 0.0f, 0.0f, 0.0f, 1.0f }, shadow);

                c = over (c, shadeSkirt (r, nx, ny, phi, rotation), discCoverage (skirtRadius, r));
                c = over (c, opaque (0.035f), discCoverage (grooveRadius, r));
                c = over (c, shadeCap (r, nx, ny, phi, dx, dy), discCoverage (capRadius, r));

                // Dither before quantising to 8 bits so that the dark gradients do not band.
                const auto noise = (dither.nextFloat() - dither.nextFloat()) / 255.0f;
                const auto toByte = [noise] (float v)
                {
                    return static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt ((v + noise) * 255.0f)));
                };

                const auto alpha = juce::jlimit (0, 255, juce::roundToInt (c.a * 255.0f));

                if (alpha == 0)
                    continue;

                // Colours are premultiplied; un-premultiply into a Colour for the bitmap.
                const auto a = static_cast<float> (alpha) / 255.0f;
                pixels.setPixelColour (px, py, juce::Colour (toByte (c.r / a), toByte (c.g / a), toByte (c.b / a),
                                                             static_cast<juce::uint8> (alpha)));
            }
        }

        return image;
    }

    void drawPointer (juce::Graphics& g, float angle)
    {
        const auto centre = static_cast<float> (knobFrameSize) / 2.0f;
        const juce::Point<float> dir { std::sin (angle), -std::cos (angle) };
        const auto inner = juce::Point<float> (centre, centre) + dir * 22.0f;
        const auto outer = juce::Point<float> (centre, centre) + dir * (capRadius - chamferWidth - 4.0f);

        juce::Path line;
        line.startNewSubPath (inner);
        line.lineTo (outer);

        // An engraved slot first, then the inlay in it, so that the pointer reads as cut into the cap.
        juce::Path slot;
        juce::PathStrokeType (10.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (slot, line);
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillPath (slot);

        juce::Path lip;
        juce::PathStrokeType (9.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (lip, line);
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillPath (lip, juce::AffineTransform::translation (0.0f, 1.0f));

        juce::Path inlay;
        juce::PathStrokeType (6.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (inlay, line);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe9e6e1), inner.x, inner.y,
                                                 juce::Colour (0xfffbfaf8), outer.x, outer.y, false));
        g.fillPath (inlay);

        // A small notch on the skirt repeats the pointer where the fingers are.
        const auto notchInner = juce::Point<float> (centre, centre) + dir * (grooveRadius + 3.0f);
        const auto notchOuter = juce::Point<float> (centre, centre) + dir * (skirtRadius - 2.5f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawLine ({ notchInner, notchOuter }, 4.0f);
        g.setColour (juce::Colour (0xffd9d6d0).withAlpha (0.85f));
        g.drawLine ({ notchInner, notchOuter }, 1.6f);
    }
} // namespace

juce::Image renderKnobFrame (float position)
{
    const auto angle = sweepAngle (position);

    // The knurl turns with the knob; the cap's finish and the light stay where they are.
    auto image = renderBody (angle);

    juce::Graphics g (image);
    drawPointer (g, angle);
    return image;
}

juce::Image renderKnobFilmStrip()
{
    juce::Image strip (juce::Image::ARGB, knobFrameSize, knobFrameSize * knobFrameCount, true);
    juce::Graphics g (strip);

    for (int i = 0; i < knobFrameCount; ++i)
    {
        const auto position = static_cast<float> (i) / static_cast<float> (knobFrameCount - 1);
        g.drawImageAt (renderKnobFrame (position), 0, i * knobFrameSize);
    }

    return strip;
}
} // namespace dune::artwork
