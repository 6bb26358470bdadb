#pragma once

#include "EmbeddedTypeface.h"

namespace embervault::gui
{
/** The one way every widget builds a font: Dune's embedded typeface (EmbeddedTypeface.h) at a
    pixel height, bold or regular. The font carries its typeface, so it draws and measures the
    same wherever it is used, with or without a look-and-feel in place. (Newer JUCE spells this
    with FontOptions; this helper keeps the rule in one place.) */
enum class FontStyle
{
    plain,
    regular,
    bold
};

inline juce::Font makeFont (float pixelHeight, FontStyle style = FontStyle::plain)
{
    return juce::Font (embeddedTypeface (style == FontStyle::bold)).withHeight (pixelHeight);
}
} // namespace embervault::gui
