#pragma once

#include "VisualiserGeometry.h"

#include <juce_graphics/juce_graphics.h>

namespace embervault::gui
{
/** The display's fonts, built once so that painting never constructs a font. */
struct VisualiserFonts
{
    VisualiserFonts();

    juce::Font label;        // plain 10: lane scale and time axis
    juce::Font tag;          // bold 10: tags, chips, the dB label, "PAUSED", "AMOUNT"
    juce::Font bubble;       // bold 9: rail value bubbles and the Length choice strip
    juce::Font tooltipFirst; // bold 10.5
    juce::Font tooltipSecond;// plain 10
    juce::Font promptTitle;  // bold 16
    juce::Font promptLine;   // plain 12.5
};

/** Colours of the parts of a pill-shaped tag. */
struct TagColours
{
    juce::Colour fill, border, dot, text;
};

inline constexpr float tagHeight = 17.0f;

void fillCircle (juce::Graphics&, juce::Point<float> centre, float diameter);

/** A triangle with its apex above or below a horizontal base of halfBase either side of apexX.
    `storage` is a path kept by the caller so that no path is allocated per call. */
void fillTriangle (juce::Graphics&, juce::Path& storage, float apexX, float apexY, float baseY, float halfBase);

float tagWidth (const juce::Font& font, const juce::String& text);

/** A pill with a coloured dot and a caption, its top-left corner at (x, y). */
void drawTagAt (juce::Graphics&, const juce::Font& font, const juce::String& text, float x, float y,
                const TagColours& colours);

/** A standard tag in one corner of `bounds`, 6 px in from its edges. */
void drawTag (juce::Graphics&, const juce::Font& font, const juce::String& text, juce::Colour colour,
              bool alignRight, bool alignBottom, juce::Rectangle<float> bounds);

/** A small label on the rail centred on centreX, kept inside the rail. */
void drawValueBubble (juce::Graphics&, const juce::Font& font, juce::Rectangle<float> rail,
                      const juce::String& text, float centreX, float topY, float alpha, bool strong);

/** The tooltip that follows the mouse during a Length or Offset drag. secondLine may be empty. */
void drawDragTooltip (juce::Graphics&, const VisualiserFonts& fonts, float componentWidth, float componentHeight,
                      juce::Point<float> mouse, const juce::String& firstLine, const juce::String& secondLine);

/** The layer that only changes with the size: background, border, lane scale, time axis and the
    input and output tags. Drawn in logical coordinates. */
void drawVisualiserStaticLayer (juce::Graphics&, const VisualiserFonts& fonts, float width, float height,
                                const VisualiserLayout& layout, juce::Colour inputColour, juce::Colour outputColour);
} // namespace embervault::gui
