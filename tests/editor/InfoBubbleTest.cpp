// Every tooltip the editor carries, drawn in its hover bubble: the rendered pixels must show the
// text on exactly the lines it was measured for, at the bubble's 12.5 px, not squeezed or shrunk
// to fit a box measured by other rules.

#include "EditorTestSupport.h"

#include "gui/Fonts.h"
#include "gui/Palette.h"

#include <set>

namespace
{
using dune::InfoBubble;
namespace Palette = embervault::gui::Palette;

void collectTooltips (juce::Component& c, std::set<juce::String>& out)
{
    if (auto* client = dynamic_cast<juce::TooltipClient*> (&c))
        if (const auto tip = client->getTooltip(); tip.isNotEmpty())
            out.insert (tip);

    for (auto* child : c.getChildren())
        collectTooltips (*child, out);
}

/** The layout the bubble promises: its font at 12.5 px, wrapped at 230 px. */
juce::TextLayout measured (const juce::String& text)
{
    juce::AttributedString attributed;
    attributed.append (text, embervault::gui::makeFont (InfoBubble::fontHeight), Palette::textPrimary);
    juce::TextLayout layout;
    layout.createLayout (attributed, InfoBubble::maxTextWidth);
    return layout;
}

/** Text pixels: far brighter than the bubble's dark panel, inside the rounded outline. */
std::vector<bool> inkRows (const juce::Image& image)
{
    std::vector<bool> rows ((size_t) image.getHeight(), false);

    for (int y = 3; y < image.getHeight() - 3; ++y)
        for (int x = 4; x < image.getWidth() - 4; ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > 0.45f)
                rows[(size_t) y] = true;

    return rows;
}

std::vector<bool> inkMask (const juce::Image& image)
{
    std::vector<bool> mask;
    for (int y = 3; y < image.getHeight() - 3; ++y)
        for (int x = 4; x < image.getWidth() - 4; ++x)
            mask.push_back (image.getPixelAt (x, y).getPerceivedBrightness() > 0.45f);
    return mask;
}

// The bubble's text area: 10 px in from the sides, 7 px from the top and bottom.
constexpr int textInsetX = 10;
constexpr int textInsetY = 7;

struct InfoBubbleTest : EditorFixture
{
};
} // namespace

TEST_F (InfoBubbleTest, EveryTooltipIsDrawnOnItsMeasuredLinesAtTwelveAndAHalfPixels)
{
    processor.setUiScale (1.0f);
    auto& e = openEditor();

    std::set<juce::String> tips;
    collectTooltips (e, tips);
    ASSERT_GE (tips.size(), 25u);   // 11 knobs, 4 switches, meters, readouts, header and footer tools

    const float height = InfoBubble::fontHeight;
    int twoOrMoreLines = 0;

    for (const auto& tip : tips)
    {
        SCOPED_TRACE (tip.toStdString());

        InfoBubble bubble;
        bubble.setText (tip);
        bubble.setVisible (true);
        const auto image = bubble.createComponentSnapshot (bubble.getLocalBounds(), true, 1.0f);

        const auto layout = measured (tip);
        ASSERT_GT (layout.getNumLines(), 0);
        ASSERT_EQ (bubble.getHeight(), (int) std::ceil (layout.getHeight()) + 2 * textInsetY);
        twoOrMoreLines += layout.getNumLines() >= 2 ? 1 : 0;

        const auto rows = inkRows (image);
        const float textTop = (float) textInsetY;

        for (int i = 0; i < layout.getNumLines(); ++i)
        {
            const auto& line = layout.getLine (i);
            const float baseline = textTop + line.lineOrigin.y;
            const int bandTop = (int) std::floor (baseline - line.ascent);
            const int bandBottom = juce::jmin ((int) std::ceil (baseline + line.descent), (int) rows.size());

            int firstInk = -1;
            for (int y = bandTop; y < bandBottom; ++y)
                if (rows[(size_t) y])
                {
                    firstInk = y;
                    break;
                }

            // Capitals and ascenders of 12.5 px text rise at least 60 % of the size above the
            // baseline; text shrunk to fit (8 px) does not.
            ASSERT_GE (firstInk, 0) << "line " << i + 1 << " of " << layout.getNumLines() << " is empty";
            EXPECT_LE ((float) firstInk, baseline - 0.6f * height) << "line " << i + 1 << " is too short";
            EXPECT_TRUE (rows[(size_t) juce::roundToInt (baseline) - 1]) << "nothing sits on line " << i + 1 << "'s baseline";
        }

        // Nothing below the last measured line.
        const auto& last = layout.getLine (layout.getNumLines() - 1);
        for (int y = (int) std::ceil (textTop + last.lineOrigin.y + last.descent) + 1; y < (int) rows.size(); ++y)
            EXPECT_FALSE (rows[(size_t) y]) << "text below the measured lines at y " << y;

        // And the whole text matches the measured layout drawn at the bubble's text origin.
        juce::Image reference (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
        {
            juce::Graphics g (reference);
            g.fillAll (Palette::panel);
            layout.draw (g, bubble.getLocalBounds().reduced (textInsetX, textInsetY).toFloat());
        }
        const auto drawn = inkMask (image);
        const auto expected = inkMask (reference);
        size_t differing = 0;
        for (size_t k = 0; k < drawn.size(); ++k)
            differing += drawn[k] != expected[k] ? 1 : 0;
        EXPECT_LE ((double) differing, 0.01 * (double) drawn.size()) << differing << " text pixels differ from the measured layout";
    }

    EXPECT_GE (twoOrMoreLines, 10);   // the long texts really wrap
}
