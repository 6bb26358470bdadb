/*
 * Scales an owned drawable to the component's bounds at each paint, and can build that drawable
 * from SVG data compiled into the binary.
 */
#include "BrandLogo.h"

#include "DuneBinaryData.h"

namespace dune
{
BrandLogo::BrandLogo (std::unique_ptr<juce::Drawable> picture, juce::RectanglePlacement placementToUse)
    : drawable (std::move (picture)), placement (placementToUse)
{
    setInterceptsMouseClicks (false, false);
}

void BrandLogo::paint (juce::Graphics& g)
{
    if (drawable == nullptr)
        return;

    // Computed afresh from the current bounds, so a resize needs no extra handling.
    const auto transform = placement.getTransformToFit (drawable->getDrawableBounds(), getLocalBounds().toFloat());
    drawable->draw (g, 1.0f, transform);
}

std::unique_ptr<juce::Drawable> BrandLogo::createWordmark()
{
    return juce::Drawable::createFromImageData (DuneBinaryData::logo_wordmark_white_svg,
                                                DuneBinaryData::logo_wordmark_white_svgSize);
}
} // namespace dune
