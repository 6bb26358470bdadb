#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace embervault::gui
{
/** Dune's one typeface, compiled into the module: DejaVu Sans, Book and Bold (Bitstream Vera
    licence, resources/fonts). Text drawn with it looks and fits the same on every machine,
    whatever fonts the system has; the framework's own choice of default sans-serif differs from
    one Linux desktop to the next and again on Windows. */
juce::Typeface::Ptr embeddedTypeface (bool bold);

/** The embedded typeface, regular or bold by the font's style, when `font` asks for the
    framework's default sans-serif or for the embedded family; null for any other font. */
juce::Typeface::Ptr embeddedTypefaceFor (const juce::Font& font);

/** While alive, the framework's default fonts (combo boxes, menus, buttons, labels nobody gave a
    font) use the embedded typeface as well: a look-and-feel that answers with it becomes the
    framework's default, which is where every font without a typeface of its own is resolved.
    Each editor holds one through juce::SharedResourcePointer, so the last editor to close hands
    the default back. */
class EmbeddedTypefaceAsDefault
{
public:
    EmbeddedTypefaceAsDefault();
    ~EmbeddedTypefaceAsDefault();

private:
    std::unique_ptr<juce::LookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (EmbeddedTypefaceAsDefault)
};
} // namespace embervault::gui
