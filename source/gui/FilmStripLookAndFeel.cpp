/*
 * Turns a slider position into a film-strip frame and a pointer angle, then paints ring, body,
 * arcs and dot from back to front. planKnob does the arithmetic without touching a Graphics;
 * drawRotarySlider follows its flags and adds colours and stroke styles. The public fields are
 * read again at each paint, so a changed image or bipolar flag shows at the next repaint, which
 * nothing here triggers.
 */
#include "FilmStripLookAndFeel.h"

#include "EmbeddedTypeface.h"
#include "Palette.h"

#include <cmath>

namespace embervault::gui
{
FilmStripLookAndFeel::FilmStripLookAndFeel (juce::Image strip, int frames, juce::Colour accentColour, juce::Image scale)
    : filmStrip (std::move (strip)),
      numFrames (frames),
      accent (accentColour),
      scaleImage (std::move (scale))
{
}

FilmStripLookAndFeel::~FilmStripLookAndFeel() = default;

juce::Typeface::Ptr FilmStripLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (auto embedded = embeddedTypefaceFor (font))
        return embedded;

    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

int FilmStripLookAndFeel::frameIndexFor (float position, int frames) noexcept
{
    // With no frames the upper limit below would be -1, under the lower one; a single frame leaves
    // nothing to choose.
    if (frames <= 1)
        return 0;

    // A NaN would pass through the clamp, and casting it to int is undefined.
    if (! std::isfinite (position))
        position = 0.0f;

    // nearbyint rounds ties to even: 0.5 on a 128-frame strip is 63.5 and shows frame 64.
    const auto index = std::nearbyint (static_cast<double> (frames - 1) * static_cast<double> (position));
    // Clamped while still a double, so the cast is in range: position 1.2 on 128 frames rounds to
    // 152 and ends at 127.
    return static_cast<int> (juce::jlimit (0.0, static_cast<double> (frames - 1), index));
}

FilmStripLookAndFeel::KnobPlan FilmStripLookAndFeel::planKnob (int x, int y, int width, int height, float position,
                                                               float startAngle, float endAngle) const
{
    // The position also drives the pointer angle below, which the check in frameIndexFor does not
    // cover.
    if (! std::isfinite (position))
        position = 0.0f;

    KnobPlan plan;

    const auto w = static_cast<float> (juce::jmax (0, width));
    const auto h = static_cast<float> (juce::jmax (0, height));
    const auto fx = static_cast<float> (x);
    const auto fy = static_cast<float> (y);
    const auto m = juce::jmin (w, h);

    plan.centre = { fx + w / 2.0f, fy + h / 2.0f };
    plan.square = { fx + (w - m) / 2.0f, fy + (h - m) / 2.0f, m, m };

    plan.drawsScaleRing = scaleImage.isValid();

    // The body covers 74 % of the square, leaving room for the arcs and the ring around it.
    const auto k = 0.74f * m;
    const auto kx = fx + (w - k) / 2.0f;
    const auto ky = fy + (h - k) / 2.0f;

    plan.drawsBody = filmStrip.isValid() && numFrames > 1;

    if (plan.drawsBody)
    {
        // Frames are stacked vertically at equal height: a strip 12800 px tall with 128 frames
        // gives 100 px each, and frame 64 starts at y = 6400.
        const auto frameHeight = filmStrip.getHeight() / numFrames;
        plan.frameIndex = frameIndexFor (position, numFrames);
        plan.frameSource = { 0, plan.frameIndex * frameHeight, filmStrip.getWidth(), frameHeight };
        plan.bodyTarget = { juce::roundToInt (kx), juce::roundToInt (ky), juce::roundToInt (k), juce::roundToInt (k) };
    }

    // Just inside the scale ring and outside the body.
    plan.radius = m / 2.0f - 4.5f;
    // A square of 9 px or less has no positive radius, so both arcs are dropped.
    plan.drawsArcs = plan.radius > 0.0f;

    plan.angle = startAngle + position * (endAngle - startAngle);
    // A bipolar knob grows its value arc from the middle of the travel. With angles -2.4 to 2.4
    // and position 0.25 the pointer is at -1.2, so the arc spans -1.2 to 0; otherwise it spans
    // -2.4 to -1.2.
    const auto origin = bipolar ? (startAngle + endAngle) / 2.0f : startAngle;

    // Without this tolerance the rounded stroke caps could leave a coloured blob at the origin of
    // a knob at rest.
    plan.drawsValueArc = plan.drawsArcs && std::abs (plan.angle - origin) > 0.001f;
    plan.valueArcFrom = juce::jmin (plan.angle, origin);
    plan.valueArcTo = juce::jmax (plan.angle, origin);

    // Angle 0 points up and y grows downwards, hence sine for x and minus cosine for y.
    plan.dot = { plan.centre.x + plan.radius * std::sin (plan.angle),
                 plan.centre.y - plan.radius * std::cos (plan.angle) };
    return plan;
}

void FilmStripLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPos, float startAngle, float endAngle, juce::Slider&)
{
    const auto plan = planKnob (x, y, width, height, sliderPos, startAngle, endAngle);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    if (plan.drawsScaleRing)
    {
        g.setOpacity (0.4f);
        g.drawImage (scaleImage, plan.square, juce::RectanglePlacement::centred, false);
        // The opacity also applies to images, so the knob body would be drawn faint without this
        // reset.
        g.setOpacity (1.0f);
    }

    if (plan.drawsBody)
    {
        const auto& dst = plan.bodyTarget;
        const auto& src = plan.frameSource;
        g.drawImage (filmStrip, dst.getX(), dst.getY(), dst.getWidth(), dst.getHeight(),
                     src.getX(), src.getY(), src.getWidth(), src.getHeight(), false);
    }

    const auto cx = plan.centre.x;
    const auto cy = plan.centre.y;
    const auto r = plan.radius;

    if (plan.drawsArcs)
    {
        juce::Path track;
        // The last argument starts a new sub-path at the arc; otherwise a line from (0, 0) would
        // join it.
        track.addCentredArc (cx, cy, r, r, 0.0f, startAngle, endAngle, true);
        g.setColour (Palette::outline.withAlpha (0.55f));
        g.strokePath (track, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    if (plan.drawsValueArc)
    {
        juce::Path value;
        value.addCentredArc (cx, cy, r, r, 0.0f, plan.valueArcFrom, plan.valueArcTo, true);
        g.setColour (accent);
        g.strokePath (value, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (accent.withAlpha (0.35f));
    g.fillEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (plan.dot));
    g.setColour (accent.brighter (0.4f));
    g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (plan.dot));
}
} // namespace embervault::gui
