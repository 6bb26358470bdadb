#include "EmbeddedTypeface.h"

#include "FilmStripLookAndFeel.h"
#include "Palette.h"

#include "DuneBinaryData.h"

namespace embervault::gui
{
namespace
{
    // Typefaces made from memory are shared, immutable and reference-counted: one of each weight
    // serves every font of the module for its whole life.
    juce::Typeface::Ptr loadTypeface (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
    }

    bool asksForBold (const juce::Font& font)
    {
        return font.isBold() || font.getTypefaceStyle().containsIgnoreCase ("Bold");
    }
} // namespace

juce::Typeface::Ptr embeddedTypeface (bool bold)
{
    static const auto regular = loadTypeface (DuneBinaryData::DejaVuSans_ttf, DuneBinaryData::DejaVuSans_ttfSize);
    static const auto boldFace = loadTypeface (DuneBinaryData::DejaVuSansBold_ttf, DuneBinaryData::DejaVuSansBold_ttfSize);
    return bold ? boldFace : regular;
}

juce::Typeface::Ptr embeddedTypefaceFor (const juce::Font& font)
{
    const auto& name = font.getTypefaceName();

    if (name != juce::Font::getDefaultSansSerifFontName() && name != embeddedTypeface (false)->getName())
        return nullptr;

    return embeddedTypeface (asksForBold (font));
}

EmbeddedTypefaceAsDefault::EmbeddedTypefaceAsDefault()
    : lookAndFeel (std::make_unique<FilmStripLookAndFeel> (juce::Image(), 0, Palette::accent, juce::Image()))
{
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

    // Fonts resolved before this moment keep the typeface they found: start the cache afresh.
    juce::Typeface::clearTypefaceCache();
}

EmbeddedTypefaceAsDefault::~EmbeddedTypefaceAsDefault()
{
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}
} // namespace embervault::gui
