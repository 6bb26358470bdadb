// The display's own path filler: exact area coverage, the non-zero rule, clipping and bad input,
// and pictures that match what juce::Graphics draws for the same shapes.

#include "gui/CoverageRasteriser.h"
#include "gui/RasterLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace embervault::gui;

namespace
{
juce::Path polygon (std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    bool first = true;
    for (const auto p : points)
    {
        if (first)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
        first = false;
    }
    path.closeSubPath();
    return path;
}

float totalCoverage (const CoverageRasteriser& r)
{
    float sum = 0.0f;
    for (int y = 0; y < r.getHeight(); ++y)
        for (int x = 0; x < r.getWidth(); ++x)
            sum += r.coverageAt (x, y);
    return sum;
}

struct PixelCase
{
    const char* what;
    juce::Rectangle<float> rect;
    int x, y;
    float expected;
};

class RectangleCoverage : public ::testing::TestWithParam<PixelCase> {};

TEST_P (RectangleCoverage, IsTheAreaOfThePixelInside)
{
    const auto c = GetParam();
    CoverageRasteriser r;
    r.setSize (12, 8);
    juce::Path path;
    path.addRectangle (c.rect);
    r.addPath (path, {});
    EXPECT_NEAR (r.coverageAt (c.x, c.y), c.expected, 1.0f / 255.0f) << c.what;
}

INSTANTIATE_TEST_SUITE_P (Table, RectangleCoverage, ::testing::Values (
    PixelCase { "aligned, inside", { 2.0f, 1.0f, 4.0f, 3.0f }, 2, 1, 1.0f },
    PixelCase { "aligned, last pixel", { 2.0f, 1.0f, 4.0f, 3.0f }, 5, 3, 1.0f },
    PixelCase { "aligned, left of it", { 2.0f, 1.0f, 4.0f, 3.0f }, 1, 2, 0.0f },
    PixelCase { "aligned, right of it", { 2.0f, 1.0f, 4.0f, 3.0f }, 6, 2, 0.0f },
    PixelCase { "aligned, below it", { 2.0f, 1.0f, 4.0f, 3.0f }, 3, 4, 0.0f },
    PixelCase { "left edge at a quarter", { 2.25f, 1.0f, 3.25f, 2.0f }, 2, 1, 0.75f },
    PixelCase { "right edge at a half", { 2.25f, 1.0f, 3.25f, 2.0f }, 5, 1, 0.5f },
    PixelCase { "top edge at a quarter", { 2.0f, 1.25f, 3.0f, 2.0f }, 3, 1, 0.75f },
    PixelCase { "corner: a quarter of each", { 2.5f, 1.5f, 3.0f, 2.0f }, 2, 1, 0.25f },
    PixelCase { "thinner than a pixel", { 3.2f, 1.0f, 0.3f, 2.0f }, 3, 2, 0.3f }),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

// Coverage adds up to the shape's area, for edges steep, shallow (spread over many columns in one
// row) and in between, in both directions.
TEST (CoverageRasteriser, TrianglesCoverTheirArea)
{
    struct Triangle
    {
        juce::Point<float> a, b, c;
    };

    for (const auto& t : { Triangle { { 1.0f, 1.0f }, { 2.5f, 7.5f }, { 1.3f, 6.0f } },      // steep
                           Triangle { { 0.5f, 2.2f }, { 19.5f, 3.1f }, { 3.0f, 4.9f } },     // shallow
                           Triangle { { 1.7f, 0.4f }, { 17.2f, 7.6f }, { 9.1f, 1.3f } },     // mixed
                           Triangle { { 17.2f, 7.6f }, { 1.7f, 0.4f }, { 9.1f, 1.3f } } })   // the other way round
    {
        CoverageRasteriser r;
        r.setSize (20, 8);
        r.addPath (polygon ({ t.a, t.b, t.c }), {});
        const auto area = std::abs ((t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.c.x - t.a.x) * (t.b.y - t.a.y)) / 2.0f;
        EXPECT_NEAR (totalCoverage (r), area, 0.02f) << "triangle " << t.a.toString() << " " << t.b.toString();
    }

    // A pixel cut along its diagonal is half covered.
    CoverageRasteriser r;
    r.setSize (4, 4);
    r.addPath (polygon ({ { 1.0f, 1.0f }, { 2.0f, 2.0f }, { 1.0f, 2.0f } }), {});
    EXPECT_NEAR (r.coverageAt (1, 1), 0.5f, 1.0f / 255.0f);
}

TEST (CoverageRasteriser, FillsByTheNonZeroRule)
{
    CoverageRasteriser r;
    r.setSize (12, 12);

    // Two overlapping squares drawn the same way round: the overlap is covered once, not twice.
    juce::Path overlapping;
    overlapping.addRectangle (1.0f, 1.0f, 5.0f, 5.0f);
    overlapping.addRectangle (3.0f, 3.0f, 5.0f, 5.0f);
    r.addPath (overlapping, {});
    EXPECT_FLOAT_EQ (r.coverageAt (4, 4), 1.0f);
    EXPECT_FLOAT_EQ (r.coverageAt (1, 1), 1.0f);
    EXPECT_FLOAT_EQ (r.coverageAt (7, 1), 0.0f);

    // A square with a square hole drawn the other way round.
    CoverageRasteriser ring;
    ring.setSize (12, 12);
    auto path = polygon ({ { 1.0f, 1.0f }, { 11.0f, 1.0f }, { 11.0f, 11.0f }, { 1.0f, 11.0f } });
    path.addPath (polygon ({ { 4.0f, 4.0f }, { 4.0f, 8.0f }, { 8.0f, 8.0f }, { 8.0f, 4.0f } }));
    ring.addPath (path, {});
    EXPECT_FLOAT_EQ (ring.coverageAt (5, 5), 0.0f);
    EXPECT_FLOAT_EQ (ring.coverageAt (2, 5), 1.0f);

    // An open sub-path is closed, as a fill closes it.
    CoverageRasteriser open;
    open.setSize (12, 12);
    juce::Path unclosed;
    unclosed.startNewSubPath (2.0f, 2.0f);
    unclosed.lineTo (6.0f, 2.0f);
    unclosed.lineTo (6.0f, 6.0f);
    unclosed.lineTo (2.0f, 6.0f);
    open.addPath (unclosed, {});
    EXPECT_FLOAT_EQ (open.coverageAt (3, 3), 1.0f);
    EXPECT_FLOAT_EQ (open.coverageAt (7, 3), 0.0f);
}

TEST (CoverageRasteriser, ClipsToTheGridAndIgnoresNonFinitePoints)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    CoverageRasteriser r;
    r.setSize (10, 6);
    r.addPath (polygon ({ { -50.0f, -40.0f }, { 80.0f, -30.0f }, { 70.0f, 90.0f }, { -60.0f, 60.0f } }), {});
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_FLOAT_EQ (r.coverageAt (x, y), 1.0f) << x << ", " << y;

    CoverageRasteriser bad;
    bad.setSize (10, 6);
    bad.addEdge (nan, 1.0f, 3.0f, 5.0f);
    bad.addEdge (2.0f, -inf, 3.0f, inf);
    bad.addEdge (1.0e30f, 1.0f, -1.0e30f, 5.0f); // huge but finite: clipped
    bad.addEdge (2.0f, 1.0e30f, 2.0f, -1.0e30f);
    EXPECT_GE (totalCoverage (bad), 0.0f);
    EXPECT_LE (totalCoverage (bad), 60.0f);
}

/** A picture with some texture for shapes to be blended over. */
juce::Image texturedBase (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 7 % 256), (juce::uint8) (y * 13 % 256),
                                                  (juce::uint8) ((x * y) % 256), (juce::uint8) (120 + (x + y) % 136)));
    return image;
}

struct Difference
{
    int largest = 0;
    double mean = 0.0;
};

Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    long total = 0;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto* p = pa.getPixelPointer (x, y);
            const auto* q = pb.getPixelPointer (x, y);
            int pixel = 0;
            for (int k = 0; k < 4; ++k)
                pixel = std::max (pixel, std::abs ((int) p[k] - (int) q[k]));
            d.largest = std::max (d.largest, pixel);
            total += pixel;
        }
    }
    d.mean = (double) total / (a.getWidth() * a.getHeight());
    return d;
}

// Pixel-aligned fills and fills with a straight fractional edge use the same levels and the same
// blend arithmetic as the framework's renderer, so they come out identical, four-pixel blends
// and all.
TEST (RasterLayer, AlignedAndStraightEdgedFillsMatchTheFrameworkExactly)
{
    const juce::Colour colour (0x9a3fa8e0);

    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto physical = texturedBase ((int) (64 * scale), (int) (24 * scale));
        RasterLayer layer;
        layer.begin (physical, scale);
        layer.fillRectangle ({ 3.0f, 2.0f, 25.0f, 6.0f }, colour);
        layer.fillRectangle ({ 1.0f, 10.5f, 30.0f, 4.25f }, colour.withAlpha (0.5f));

        auto expected = physical.createCopy();
        {
            juce::Graphics g (expected);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.setColour (colour);
            g.fillRect (juce::Rectangle<float> { 3.0f, 2.0f, 25.0f, 6.0f });
            g.setColour (colour.withAlpha (0.5f));
            g.fillRect (juce::Rectangle<float> { 1.0f, 10.5f, 30.0f, 4.25f });
        }

        EXPECT_EQ (compare (layer.getImage(), expected).largest, 0) << "scale " << scale;
    }
}

// Curved and slanted shapes differ from the framework's only in how the edge pixels are
// anti-aliased (exact areas here, sampled ones there).
TEST (RasterLayer, ShapesMatchTheFrameworkUpToAntiAliasing)
{
    const auto base = texturedBase (120, 60);

    juce::Path star;
    star.addStar ({ 30.0f, 30.0f }, 7, 9.0f, 26.0f, 0.3f);
    juce::Path ellipse;
    ellipse.addEllipse (62.0f, 8.0f, 40.0f, 27.0f);
    juce::Path zigzag;
    zigzag.startNewSubPath (60.0f, 50.0f);
    for (int i = 1; i < 50; ++i)
        zigzag.lineTo (60.0f + (float) i, 50.0f + ((i % 3) == 0 ? -8.0f : (float) (i % 5)));
    const juce::PathStrokeType stroke (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    juce::ColourGradient gradient (juce::Colours::orange.withAlpha (0.1f), 0.0f, 5.0f,
                                   juce::Colours::orange.withAlpha (0.8f), 0.0f, 55.0f, false);

    RasterLayer layer;
    layer.begin (base, 1.0f);
    layer.fillPath (star, juce::Colour (0xc0e05020));
    layer.fillPath (ellipse, gradient);
    layer.strokePath (zigzag, stroke, juce::Colours::white.withAlpha (0.9f));

    auto expected = base.createCopy();
    {
        juce::Graphics g (expected);
        g.setColour (juce::Colour (0xc0e05020));
        g.fillPath (star);
        g.setGradientFill (gradient);
        g.fillPath (ellipse);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.strokePath (zigzag, stroke);
    }

    const auto d = compare (layer.getImage(), expected);
    EXPECT_LE (d.largest, 16);
    EXPECT_LT (d.mean, 0.4);
}

TEST (RasterLayer, EveryShapeStartsFromAClearGrid)
{
    const auto base = texturedBase (40, 20);
    RasterLayer layer;

    // Shapes that reach past the picture must not leave anything behind for the next one.
    juce::Path wide;
    wide.addRectangle (-10.0f, 2.0f, 80.0f, 30.0f);
    juce::Path small;
    small.addRectangle (5.0f, 5.0f, 2.0f, 2.0f);

    layer.begin (base, 1.0f);
    layer.fillPath (wide, juce::Colours::transparentBlack);
    layer.fillPath (small, juce::Colours::red);

    auto expected = base.createCopy();
    {
        juce::Graphics g (expected);
        g.setColour (juce::Colours::red);
        g.fillRect (5, 5, 2, 2);
    }
    EXPECT_EQ (compare (layer.getImage(), expected).largest, 0);

    // A new picture starts again from the base.
    layer.begin (base, 1.0f);
    EXPECT_EQ (compare (layer.getImage(), base).largest, 0);
}
} // namespace
