#pragma once

#include <juce_graphics/juce_graphics.h>

namespace embervault::gui
{
/** The one way every widget builds a font: the framework's default sans-serif typeface at a
    pixel height, bold or regular. (Newer JUCE spells this with FontOptions; this helper keeps
    the rule in one place and gives identical fonts.) */
enum class FontStyle
{
    plain,
    regular,
    bold
};

inline juce::Font makeFont (float pixelHeight, FontStyle style = FontStyle::plain)
{
    if (style == FontStyle::plain)
        return juce::Font (pixelHeight);

    return juce::Font (juce::Font::getDefaultSansSerifFontName(),
                       style == FontStyle::bold ? "Bold" : "Regular",
                       pixelHeight);
}
} // namespace embervault::gui
