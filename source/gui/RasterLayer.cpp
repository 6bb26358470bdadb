/*
 * Composes a picture in an image of its own: begin copies a base image in, the fill and stroke
 * calls blend shapes over it in call order, and drawTo stretches the result onto a component.
 * Shapes arrive in component coordinates and are scaled to image pixels, so begin must run before
 * them with the right scale. Each shape is first handed to the rasteriser as edges, then blended
 * by fill.
 */
#include "RasterLayer.h"

#include <cmath>
#include <cstring>

namespace embervault::gui
{
void RasterLayer::begin (const juce::Image& base, float scale)
{
    // The gradient fill divides by this scale, so it must stay finite and above zero.
    pixelScale = std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
    toPixels = juce::AffineTransform::scale (pixelScale);

    if (! base.isValid())
    {
        // An invalid image turns the blending and drawTo into no-ops until a valid base arrives.
        image = {};
        return;
    }

    if (! image.isValid() || image.getBounds() != base.getBounds())
    {
        // Left uncleared because the base rows are copied over it next.
        image = juce::Image (juce::Image::ARGB, base.getWidth(), base.getHeight(), false);
        rasteriser.setSize (base.getWidth(), base.getHeight());
    }

    const juce::Image::BitmapData from (base, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (image, juce::Image::BitmapData::writeOnly);
    // Rows are copied as raw bytes without pixel conversion; the smaller stride keeps each copy
    // within both images.
    const auto rowBytes = (size_t) juce::jmin (from.lineStride, to.lineStride);

    for (int y = 0; y < image.getHeight(); ++y)
        std::memcpy (to.getLinePointer (y), from.getLinePointer (y), rowBytes);
}

template <typename RowColour>
void RasterLayer::fill (RowColour&& rowColour)
{
    if (! image.isValid())
        return;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    rasteriser.blendInto (pixels, rowColour);
}

void RasterLayer::fillPath (const juce::Path& path, juce::Colour colour)
{
    rasteriser.addPath (path, toPixels);
    const auto premultiplied = colour.getPixelARGB();
    fill ([premultiplied] (int) { return premultiplied; });
}

void RasterLayer::fillPath (const juce::Path& path, const juce::ColourGradient& gradient)
{
    rasteriser.addPath (path, toPixels);

    // The gradient's position at the centre of each pixel row, in component coordinates.
    const auto startY = gradient.point1.y, span = gradient.point2.y - gradient.point1.y;
    const auto scale = pixelScale;

    fill ([&] (int row)
    {
        // At scale 2, row 9 has its centre at 9.5 / 2 = 4.75. Only y counts, so the gradient is
        // treated as vertical.
        const auto y = ((float) row + 0.5f) / scale;
        const auto position = span != 0.0f ? juce::jlimit (0.0f, 1.0f, (y - startY) / span) : 0.0f;
        return gradient.getColourAtPosition ((double) position).getPixelARGB();
    });
}

void RasterLayer::strokePath (const juce::Path& path, const juce::PathStrokeType& stroke, juce::Colour colour)
{
    // The outline stays in component coordinates, since fillPath applies the scale; pixelScale
    // here only refines the curves.
    stroke.createStrokedPath (strokeOutline, path, {}, pixelScale);
    fillPath (strokeOutline, colour);
}

void RasterLayer::fillRectangle (juce::Rectangle<float> area, juce::Colour colour)
{
    const auto r = area.transformedBy (toPixels);
    // Only the vertical sides are added, in opposite directions as in a closed outline.
    rasteriser.addEdge (r.getX(), r.getY(), r.getX(), r.getBottom());
    rasteriser.addEdge (r.getRight(), r.getBottom(), r.getRight(), r.getY());
    const auto premultiplied = colour.getPixelARGB();
    fill ([premultiplied] (int) { return premultiplied; });
}

void RasterLayer::fillEllipse (juce::Rectangle<float> area, juce::Colour colour)
{
    shape.clear();
    shape.addEllipse (area);
    fillPath (shape, colour);
}

void RasterLayer::fillRoundedRectangle (juce::Rectangle<float> area, float cornerSize, juce::Colour colour)
{
    shape.clear();
    shape.addRoundedRectangle (area, cornerSize);
    fillPath (shape, colour);
}

void RasterLayer::drawTo (juce::Graphics& g, juce::Rectangle<float> componentBounds) const
{
    if (! image.isValid())
        return;

    // Keeps the resampling quality set below from leaking into the caller's later drawing.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, componentBounds, juce::RectanglePlacement::stretchToFit);
}
} // namespace embervault::gui
