/*
 * Paints the display's fixed background and the small labelled shapes that go with it: pills,
 * value bubbles and the drag tooltip. The drawing functions keep no state; fonts are passed in,
 * and the regions, lane heights, bubble positions and tooltip box come from the VisualiserGeometry
 * functions. Texts are measured first, because the measured width decides the size of the box
 * behind them. Colours and fonts set on the Graphics are not restored, so code that draws
 * afterwards has to set its own.
 */
#include "VisualiserDecorations.h"

#include "Fonts.h"
#include "Palette.h"

#include <cmath>

namespace embervault::gui
{
VisualiserFonts::VisualiserFonts()
    : label (makeFont (10.0f, FontStyle::plain)),
      tag (makeFont (10.0f, FontStyle::bold)),
      bubble (makeFont (9.0f, FontStyle::bold)),
      tooltipFirst (makeFont (10.5f, FontStyle::bold)),
      tooltipSecond (makeFont (10.0f, FontStyle::plain)),
      promptTitle (makeFont (16.0f, FontStyle::bold)),
      promptLine (makeFont (12.5f, FontStyle::plain))
{
}

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    // fillEllipse takes a box, so half the diameter comes off both coordinates: centre (10, 10)
    // with diameter 4 fills from (8, 8) to (12, 12). The current colour is used.
    g.fillEllipse (centre.x - diameter * 0.5f, centre.y - diameter * 0.5f, diameter, diameter);
}

void fillTriangle (juce::Graphics& g, juce::Path& storage, float apexX, float apexY, float baseY, float halfBase)
{
    // Without clearing, the triangle of the previous call would be filled again. clear() keeps the
    // allocated memory, which is the point of passing the path in.
    storage.clear();
    storage.addTriangle (apexX, apexY, apexX - halfBase, baseY, apexX + halfBase, baseY);
    g.fillPath (storage);
}

namespace
{
    /** A tag's room around its text: the dot on the left and the rounded ends. */
    constexpr float tagPadding = 27.2f;
} // namespace

float tagWidth (const juce::Font& font, const juce::String& text)
{
    // drawTagAt adds the same padding to the same measurement. The two have to agree, or a
    // right-aligned tag would miss its margin.
    return font.getStringWidthFloat (text) + tagPadding;
}

void drawTagAt (juce::Graphics& g, const juce::Font& font, const juce::String& text, float x, float y,
                const TagColours& colours)
{
    const auto textWidth = font.getStringWidthFloat (text);
    const auto width = textWidth + tagPadding;

    g.setColour (colours.fill);
    // The radius 8.5 is half of tagHeight, which makes the ends half circles. A new tagHeight
    // needs this radius and the dot's y offset changed with it.
    g.fillRoundedRectangle (x, y, width, tagHeight, 8.5f);

    g.setColour (colours.border);
    // A 1 px stroke is centred on its outline, so moving in by 0.5 on every side keeps it within
    // the filled pill.
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, width - 1.0f, tagHeight - 1.0f, 8.5f, 1.0f);

    g.setColour (colours.dot);
    // The dot ends at x + 10.6 + 2.6 = x + 13.2, which leaves 6 px before the text at x + 19.2.
    fillCircle (g, { x + 10.6f, y + 8.5f }, 5.2f);

    g.setColour (colours.text);
    g.setFont (font);
    // Of the 27.2 px padding, 19.2 lie before the text and 8 after it. The box is 2 px wider than
    // the measured text, a little slack as the ellipsis is turned off.
    g.drawText (text, juce::Rectangle<float> (x + 19.2f, y, textWidth + 2.0f, tagHeight),
                juce::Justification::centredLeft, false);
}

void drawTag (juce::Graphics& g, const juce::Font& font, const juce::String& text, juce::Colour colour,
              bool alignRight, bool alignBottom, juce::Rectangle<float> bounds)
{
    const auto width = tagWidth (font, text);
    // With bounds ending at 300 and a tag 80 wide, the right-aligned x is 300 - 6 - 80 = 214, so
    // the pill ends at 294.
    const auto x = alignRight ? bounds.getRight() - 6.0f - width : bounds.getX() + 6.0f;
    const auto y = alignBottom ? bounds.getBottom() - 6.0f - tagHeight : bounds.getY() + 6.0f;

    // TagColours is filled by position: fill, border, dot, text. Only the dot takes the caller's
    // colour.
    drawTagAt (g, font, text, x, y,
               { Palette::panel.withAlpha (0.88f), Palette::outline.withAlpha (0.9f),
                 colour.withAlpha (0.95f), Palette::textPrimary.withAlpha (0.92f) });
}

void drawValueBubble (juce::Graphics& g, const juce::Font& font, juce::Rectangle<float> rail,
                      const juce::String& text, float centreX, float topY, float alpha, bool strong)
{
    const auto width = font.getStringWidthFloat (text) + 12.0f;
    const auto height = 13.0f;
    // Near the rail's ends the bubble moves off centreX. The text is centred in the bubble, not on
    // centreX, so it moves along.
    const auto x = placeValueBubbleX (rail, centreX, width);

    // alpha scales fill, border and text alike, so the bubble fades as one; strong only affects
    // the border and text.
    g.setColour (Palette::panel.withAlpha (0.72f * alpha));
    g.fillRoundedRectangle (x, topY, width, height, 4.0f);

    g.setColour (Palette::accent.withAlpha ((strong ? 0.46f : 0.24f) * alpha));
    g.drawRoundedRectangle (x + 0.5f, topY + 0.5f, width - 1.0f, height - 1.0f, 4.0f, 1.0f);

    g.setColour (Palette::textPrimary.withAlpha ((strong ? 0.92f : 0.66f) * alpha));
    g.setFont (font);
    g.drawText (text, juce::Rectangle<float> (x, topY, width, height), juce::Justification::centred, false);
}

void drawDragTooltip (juce::Graphics& g, const VisualiserFonts& fonts, float componentWidth, float componentHeight,
                      juce::Point<float> mouse, const juce::String& firstLine, const juce::String& secondLine)
{
    const auto hasSecond = secondLine.isNotEmpty();
    const auto width = dragTooltipWidth (fonts.tooltipFirst.getStringWidthFloat (firstLine),
                                         hasSecond ? fonts.tooltipSecond.getStringWidthFloat (secondLine) : 0.0f);
    // Two lines need 34 px: the first takes 3 to 16 and the second 18 to 30, with 4 px left below.
    // One line needs only 22.
    const auto box = placeDragTooltip (mouse, width, hasSecond ? 34.0f : 22.0f, componentWidth, componentHeight);

    g.setColour (Palette::panel.withAlpha (0.96f));
    g.fillRoundedRectangle (box, 5.0f);

    g.setColour (Palette::accent.withAlpha (0.72f));
    g.drawRoundedRectangle (box.reduced (0.5f), 5.0f, 1.0f);

    g.setColour (Palette::textPrimary.withAlpha (0.96f));
    g.setFont (fonts.tooltipFirst);
    g.drawText (firstLine, juce::Rectangle<float> (box.getX(), box.getY() + 3.0f, box.getWidth(), 13.0f),
                juce::Justification::centred, false);

    if (hasSecond)
    {
        g.setColour (Palette::textSecondary.withAlpha (0.88f));
        g.setFont (fonts.tooltipSecond);
        g.drawText (secondLine, juce::Rectangle<float> (box.getX(), box.getY() + 18.0f, box.getWidth(), 12.0f),
                    juce::Justification::centred, false);
    }
}

void drawVisualiserStaticLayer (juce::Graphics& g, const VisualiserFonts& fonts, float width, float height,
                                const VisualiserLayout& layout, juce::Colour inputColour, juce::Colour outputColour)
{
    // 1. Body, border and the faint highlight along the top edge.
    g.setGradientFill (juce::ColourGradient::vertical (Palette::panel, 0.0f, Palette::black, height));
    // The body has to come first, as it would paint over everything drawn before it.
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, 12.0f);

    g.setColour (Palette::outline);
    g.drawRoundedRectangle (0.5f, 0.5f, width - 1.0f, height - 1.0f, 12.0f, 1.0f);

    g.setColour (Palette::textPrimary.withAlpha (0.04f));
    // Centred on 1.5, the line covers the pixel row just below the border, and it stops where the
    // 12 px corners begin to curve.
    g.drawLine (12.0f, 1.5f, width - 12.0f, 1.5f, 1.0f);

    // 2. Lane scale every 12 dB.
    const auto& lane = layout.lane;
    g.setFont (fonts.label);

    // The last mark, -48, equals laneDepthDb and lies on the lane's bottom edge. A deeper lane
    // needs a longer loop here, as the marks are not derived from that constant.
    for (int db = 0; db >= -48; db -= 12)
    {
        // drawHorizontalLine takes a whole pixel row. The label below uses the same rounded value
        // so that it keeps its distance from the line.
        const auto yPixel = juce::roundToInt (laneLevelY (lane, (float) db));
        const auto y = (float) yPixel;

        g.setColour (Palette::textPrimary.withAlpha (db == 0 ? 0.1f : 0.055f));
        g.drawHorizontalLine (yPixel, lane.getX(), lane.getRight());

        if (db < 0)
        {
            g.setColour (Palette::textDim.withAlpha (0.75f));
            // The box runs from 8 px above the line to 4 px below it, and ends about 3 px before
            // the lane's right edge.
            g.drawText (juce::String (db),
                        juce::Rectangle<int> ((int) (lane.getRight() - 26.0f), (int) (y - 8.0f), 23, 12),
                        juce::Justification::centredRight, false);
        }
    }

    // 3. Time axis: -4 s on the left to now on the right.
    const auto& area = layout.area;
    const auto& rail = layout.rail;
    // The labels are 12 px high, so they end about 1 px above the rail's bottom.
    const auto labelY = (float) juce::roundToInt (rail.getY() + rail.getHeight() - 13.0f);
    g.setColour (Palette::textDim);

    for (int i = 0; i <= 4; ++i)
    {
        // Quarter widths match the four seconds that forEachCycleGridLine spreads over the same
        // area, so the labels stand under its one-second lines.
        const auto x = area.getX() + (float) i * area.getWidth() / 4.0f;
        const auto text = i == 4 ? juce::String ("0s") : juce::String (i - 4) + "s";

        // The end labels are aligned inwards: a centred 48 px box would reach 24 px past the area,
        // whose side margin is only 12.
        if (i == 0)
            g.drawText (text, juce::Rectangle<float> (area.getX(), labelY, 48.0f, 12.0f), juce::Justification::centredLeft, false);
        else if (i == 4)
            g.drawText (text, juce::Rectangle<float> (area.getRight() - 48.0f, labelY, 48.0f, 12.0f), juce::Justification::centredRight, false);
        else
            g.drawText (text, juce::Rectangle<float> (x - 24.0f, labelY, 48.0f, 12.0f), juce::Justification::centred, false);
    }

    // 4. Which envelope is which.
    drawTag (g, fonts.tag, "PRE / INPUT", inputColour, false, false, layout.upper);
    drawTag (g, fonts.tag, "POST / OUTPUT", outputColour, true, false, layout.upper);
}
} // namespace embervault::gui
