#pragma once

#include "CoverageRasteriser.h"

#include <juce_graphics/juce_graphics.h>

namespace embervault::gui
{
/** A picture of a whole component at the display's physical resolution, started from a cached
    image of its static layer. Shapes are filled into it with the CoverageRasteriser, in order,
    and the picture is then drawn over the component in one go: the same result as drawing the
    static image and filling the shapes one by one into the component, for shapes whose many
    short edges make the framework's renderer slow, and with only one image to blit.

    Memory is kept between paints and grows only when the picture's pixel size changes. */
class RasterLayer
{
public:
    /** Starts a new picture as a copy of `base`, an image of the whole component at `scale`
        physical pixels per component unit. */
    void begin (const juce::Image& base, float scale);

    void fillPath (const juce::Path&, juce::Colour);

    /** Fills with a linear gradient that runs vertically (its two points share one x). */
    void fillPath (const juce::Path&, const juce::ColourGradient& verticalGradient);

    /** Strokes the path as juce::Graphics::strokePath would, into reused outline storage. */
    void strokePath (const juce::Path&, const juce::PathStrokeType&, juce::Colour);

    /** Fills a rectangle, anti-aliased at fractional edges as juce::Graphics::fillRect is. */
    void fillRectangle (juce::Rectangle<float>, juce::Colour);

    /** The shapes of juce::Graphics::fillEllipse and fillRoundedRectangle, built in reused storage. */
    void fillEllipse (juce::Rectangle<float>, juce::Colour);
    void fillRoundedRectangle (juce::Rectangle<float>, float cornerSize, juce::Colour);

    /** Draws the picture over the component's bounds, as the static image would be drawn. */
    void drawTo (juce::Graphics&, juce::Rectangle<float> componentBounds) const;

    const juce::Image& getImage() const noexcept { return image; }

private:
    template <typename RowColour>
    void fill (RowColour&&);

    juce::Image image;
    float pixelScale = 1.0f;
    juce::AffineTransform toPixels;
    CoverageRasteriser rasteriser;
    juce::Path strokeOutline, shape;
};
} // namespace embervault::gui
