#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace dune
{
/** Draws the maker's wordmark: an owned drawable fitted into the component with a placement,
    aspect ratio kept. Clicks pass through it. Without a drawable it draws nothing. */
class BrandLogo : public juce::Component
{
public:
    BrandLogo (std::unique_ptr<juce::Drawable> picture, juce::RectanglePlacement placementToUse);

    void paint (juce::Graphics&) override;

    const juce::Drawable* getDrawable() const noexcept { return drawable.get(); }
    juce::RectanglePlacement getPlacement() const noexcept { return placement; }

    /** The compiled-in white wordmark, or null when it does not parse. */
    static std::unique_ptr<juce::Drawable> createWordmark();

private:
    std::unique_ptr<juce::Drawable> drawable;
    juce::RectanglePlacement placement;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrandLogo)
};
} // namespace dune
