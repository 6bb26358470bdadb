/*
 * Splits the editor's area into header, footer and stacked body panels, and paints the background
 * to match. The static computeLayout does the arithmetic; the member overload feeds it the current
 * bounds and extra panel height, and paint() calls that overload each time, so the painted panels
 * agree with the layout handed to callers. Neither setter repaints or lays out anything, so a
 * change becomes visible with the next paint.
 */
#include "EmberFrame.h"

#include "Palette.h"

namespace embervault::gui
{
EmberFrame::EmberFrame()
    : accent (Palette::accent)
{
    // Tells JUCE not to draw what lies behind this component, which obliges paint() to cover every
    // pixel; its first full-bounds fill does that.
    setOpaque (true);
}

EmberFrame::~EmberFrame() = default;

void EmberFrame::setAccent (juce::Colour newAccent)
{
    accent = newAccent;
}

void EmberFrame::setExtraPanelHeight (int height) noexcept
{
    extraPanelHeight = juce::jmax (0, height);
}

FrameLayout EmberFrame::computeLayout() const noexcept
{
    return computeLayout (getLocalBounds(), extraPanelHeight);
}

// Header and footer are taken first, then the body from the bottom up, and the main panel receives
// what is left. At 900 x 600 without an extra panel the body runs from 56 to 566, the button strip
// from 516 to 566, the control panel from 388 to 508 and the main panel from 56 to 380.
FrameLayout EmberFrame::computeLayout (juce::Rectangle<int> bounds, int extraHeight) noexcept
{
    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = juce::jmax (0, bounds.getWidth());
    const auto h = juce::jmax (0, bounds.getHeight());

    FrameLayout layout;

    // When height is short the header is served before the footer: 60 px gives a header of 48, a
    // footer of 12 and no body.
    const auto headerH = juce::jmin (h, headerHeight);
    layout.header = { x, y, w, headerH };
    auto rest = h - headerH;

    const auto footerH = juce::jmin (rest, footerHeight);
    layout.footer = { x, y + h - footerH, w, footerH };
    rest -= footerH;

    // The body keeps 10 px from the sides and 8 px from the header and the footer.
    const auto bodyX = x + 10;
    const auto bodyY = y + headerH + bodyGap;
    const auto bodyW = juce::jmax (w - 20, 0);
    auto remaining = juce::jmax (rest - 2 * bodyGap, 0);
    // From here on bottom equals bodyY + remaining, and each cut lowers both by the same amount.
    // That is why the main panel can simply take remaining as its height.
    auto bottom = bodyY + remaining;

    // Regions are cut from the bottom up, each with a gap above it.
    auto cutFromBottom = [&] (int wanted)
    {
        // A cut takes no more than what is left, so in a small window the earlier cuts keep their
        // height and the later ones shrink, down to zero.
        const auto height = juce::jmin (remaining, wanted);
        bottom -= height;
        remaining -= height;
        const juce::Rectangle<int> region { bodyX, bottom, bodyW, height };

        const auto gap = juce::jmin (remaining, bodyGap);
        bottom -= gap;
        remaining -= gap;
        return region;
    };

    // Skipped altogether for zero, since even an empty cut would use up a gap. The region then
    // stays empty, which paint() tests for.
    if (extraHeight > 0)
        layout.extraPanel = cutFromBottom (extraHeight);

    layout.buttonStrip = cutFromBottom (buttonStripHeight);
    layout.controlPanel = cutFromBottom (controlPanelHeight);
    layout.mainPanel = { bodyX, bodyY, bodyW, remaining };
    return layout;
}

namespace
{
    void paintSectionPanel (juce::Graphics& g, juce::Rectangle<int> area)
    {
        const auto r = area.toFloat();
        const auto px = r.getX();
        const auto py = r.getY();
        const auto pw = r.getWidth();
        const auto ph = r.getHeight();

        g.setColour (Palette::panel.withAlpha (0.7f));
        g.fillRoundedRectangle (r, 12.0f);

        g.setColour (Palette::outline.withAlpha (0.9f));
        g.drawRoundedRectangle ({ px + 0.5f, py + 0.5f, juce::jmax (pw - 1.0f, 0.0f), juce::jmax (ph - 1.0f, 0.0f) },
                                12.0f, 1.0f);

        // A faint top highlight makes the panel read as slightly raised.
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        // The highlight stops 12 px short of each side, the corner radius, so it stays on the
        // straight part of the edge.
        g.drawLine (px + 12.0f, py + 1.5f, px + pw - 12.0f, py + 1.5f, 1.0f);
    }
}

// Works strictly back to front: base gradient, glow, vignette, outline, header, then panels. The
// header fill comes after the outline and covers its top part, and the panels are translucent, so
// the glow shows through them.
void EmberFrame::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();
    const auto cx = x + w / 2.0f;
    const auto layout = computeLayout();

    g.setGradientFill (juce::ColourGradient (Palette::surface, cx, 0.0f, Palette::black, cx, h, false));
    g.fillRect (bounds);

    // Accent glow behind the upper part of the main panel. A main panel of no height has no
    // glow: its gradient would have zero radius.
    const auto main = layout.mainPanel.toFloat();

    if (main.getHeight() > 0.0f)
    {
        const juce::Point<float> glowCentre { cx, main.getY() + 0.25f * main.getHeight() };
        // The distance from the glow's centre, a quarter of the way down, to the panel's bottom,
        // where the gradient ends. A panel 324 high has its centre 81 px down and a radius of 243.
        const auto glowRadius = 0.75f * main.getHeight();
        g.setGradientFill (juce::ColourGradient (accent.withAlpha (0.13f), glowCentre,
                                                 juce::Colours::transparentBlack, { cx, main.getBottom() }, true));

        // Beyond its radius the glow is fully transparent, so only the square around it is filled.
        g.fillRect (bounds.getIntersection (juce::Rectangle<float> (2.0f * glowRadius, 2.0f * glowRadius)
                                                .withCentre (glowCentre)));
    }

    // Vignette towards the corners.
    if (w > 0.0f || h > 0.0f)
    {
        // Radial from the middle to the bottom left corner, so the radius is half the diagonal and
        // all four corners get the full 55% black. The size check above avoids a radius of zero.
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, cx, y + h / 2.0f,
                                                 Palette::black.withAlpha (0.55f), x, y + h, true));
        g.fillRect (bounds);
    }

    g.setColour (Palette::outline.withAlpha (0.7f));
    g.drawRoundedRectangle ({ x + 1.0f, y + 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f) }, 14.0f, 1.2f);

    const auto header = layout.header.toFloat();

    if (header.getHeight() > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (Palette::surface, header.getX(), header.getY(),
                                                 Palette::black, header.getX(), header.getBottom(), false));
        g.fillRect (header);
    }

    g.setColour (accent.withAlpha (0.55f));
    g.fillRect (header.getX() + 10.0f, header.getBottom() - 2.0f, header.getWidth() - 20.0f, 2.0f);

    paintSectionPanel (g, layout.mainPanel);
    paintSectionPanel (g, layout.controlPanel);

    if (layout.extraPanel.getWidth() > 0 && layout.extraPanel.getHeight() > 0)
        paintSectionPanel (g, layout.extraPanel);

    g.setColour (Palette::outline.withAlpha (0.5f));
    g.drawHorizontalLine (layout.footer.getY(), x + 10.0f, x + w - 10.0f);
}
} // namespace embervault::gui
