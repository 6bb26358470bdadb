// Duck-lane display scenes: the start prompt, a live history with a deep duck, the Invert, Delta
// and Focus tags, paused and bypassed, and hovering and dragging the rail handles.

#include "Scenes.h"

#include "gui/DuneVisualiser.h"
#include "gui/Palette.h"

#include <cmath>
#include <iostream>

namespace
{
using namespace embervault::gui;

// In unscaled pixels. The component bounds and the image size both come from this pair, and the
// pointer positions in renderVisualiserScenes are fixed numbers for this layout, so a new size
// means revising those too.
constexpr int displayWidth = 736;  // the display's size in the editor's layout
constexpr int displayHeight = 252;

/** Four seconds of a beat-driven loop ducked on every quarter note at 120 bpm: a fast dip at each
    beat and a curved recovery over 60 % of the cycle, the newest column 30 % into a cycle. */
VisualiserState liveState (float depthDb)
{
    VisualiserState s;
    // The fixed seed makes every call draw the same sequence, so reruns give the same levels and
    // scenes of different depth share the same input. An extra draw in the loop would shift all
    // later values.
    juce::Random random (1234);
    constexpr int columnsPerCycle = 128; // 0.5 s at 256 columns per second
    constexpr float phaseNow = 0.3f;

    for (int i = 0; i < visualiserHistorySize; ++i)
    {
        // Index 0 is the oldest column and the last index is now. Subtracting floor wraps negative
        // phases into 0 to 1: 64 columns back is half a cycle, so 0.3 - 0.5 = -0.2 becomes 0.8.
        const auto cyclesAgo = (float) (visualiserHistorySize - 1 - i) / (float) columnsPerCycle;
        auto phase = phaseNow - cyclesAgo;
        phase -= std::floor (phase);

        // Shape is the fraction of full depth, with 1 the deepest point. At phase 0.3 it is (1 -
        // 0.28 / 0.6)^2, about 0.284, so a depth of -30 dB gives about -8.5 dB, a gain near 0.37.
        const auto shape = phase < 0.02f ? phase / 0.02f
                         : phase < 0.62f ? std::pow (1.0f - (phase - 0.02f) / 0.6f, 2.0f)
                                         : 0.0f;
        const auto gainDb = depthDb * shape;
        const auto gain = std::pow (10.0f, gainDb / 20.0f);

        // A kick at every beat over a busy bed.
        const auto kick = std::exp (-phase * 9.0f);
        // Ranges from about 0.35 late in the cycle to at most 0.92 on the beat, so the limit acts
        // only if these weights are raised.
        const auto peak = juce::jlimit (0.0f, 1.0f, 0.35f + 0.45f * kick + 0.12f * random.nextFloat());

        s.historyInPeak[(size_t) i] = peak;
        s.historyInRms[(size_t) i] = peak * (0.5f + 0.1f * random.nextFloat());
        s.historyOutPeak[(size_t) i] = peak * gain;
        s.historyOutRms[(size_t) i] = s.historyInRms[(size_t) i] * gain;
        s.historyGainDb[(size_t) i] = gainDb;
    }

    // These values must agree with the columns above: 8192 columns at 128 per cycle make 64
    // cycles, and the phase is that of the newest column.
    s.historyWriteCount = 8192;
    s.floorDb = depthDb;
    s.cycleSeconds = 0.5f;
    s.cyclePhase = phaseNow;
    s.cycleIndex = 64;
    s.offsetMs = 8.0f;
    return s;
}

juce::String scaleSuffix (float scale)
{
    // Whole scales get no decimals and others get two: 2 gives "@2x", 1.5 gives "@1.50x".
    return "@" + juce::String (scale, scale == std::floor (scale) ? 0 : 2) + "x";
}

// Builds a left-button event to pass straight to the handlers, without a message loop. Positions
// are local to the visualiser; for a drag, downPosition must stay at the press point, because the
// drag offset is measured from it.
juce::MouseEvent mouseEvent (DuneVisualiser& visualiser, juce::Point<float> position, juce::Point<float> downPosition)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &visualiser, &visualiser,
             now, downPosition, now, 1, false };
}

void writeScene (DuneVisualiser& visualiser, float scale, const juce::File& folder, const juce::String& name)
{
    // On the editor's surface colour, as the display sits in the editor.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) displayWidth * scale),
                       juce::roundToInt ((float) displayHeight * scale), true);
    {
        // The inner scope ends the Graphics object before the image is encoded. The scale
        // transform enlarges the drawing itself, so text and lines are rendered at the final
        // resolution.
        juce::Graphics g (image);
        g.fillAll (Palette::surface);
        g.addTransform (juce::AffineTransform::scale (scale));
        visualiser.paintEntireComponent (g, true);
    }

    const auto file = folder.getChildFile ("visualiser-" + name + scaleSuffix (scale) + ".png");
    // FileOutputStream appends to an existing file, so without this a rerun would leave the old
    // PNG at the front.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        std::cerr << "could not write " << file.getFullPathName() << "\n";
}

// One picture: state edits a copy of the shared live state, then interact sends pointer events.
// Either may be empty. Names must be unique, since they form the file name.
struct Scene
{
    const char* name;
    std::function<void (VisualiserState&)> state;
    std::function<void (DuneVisualiser&)> interact;
};
} // namespace

void renderVisualiserScenes (const juce::File& outputFolder, float scale)
{
    const auto live = liveState (-30.0f);

    // Handle positions for the default layout: the Length track runs from 86 to 650 at y 228.
    const auto lengthHandle = [] (int index) { return juce::Point<float> (86.0f + 141.0f * (float) index, 234.0f); };
    // 0 ms sits at the centre, x 368, and 50 ms is 62 pixels away, so 8 ms lands at about x 378.
    // The hover and drag scenes use 8 ms because liveState sets that offset.
    const auto offsetHandle = [] (float ms) { return juce::Point<float> (368.0f + ms / 50.0f * 62.0f, 222.0f); };

    // Idle scenes reset the whole state, while most others change a few fields and keep the live
    // history. The drag scenes never send a mouse-up, so the picture is taken mid-drag.
    const Scene scenes[] = {
        { "idle", [] (VisualiserState& s) { s = {}; s.idle = true; s.noSignal = true; }, {} },
        { "idle-invert", [] (VisualiserState& s) { s = {}; s.idle = true; s.noSignal = true; s.invert = true; s.floorDb = -18.0f; }, {} },
        { "live-deep-duck", [] (VisualiserState& s) { s = liveState (-40.0f); s.amountRecentlyChanged = true; }, {} },
        { "live", {}, {} },
        { "invert", [] (VisualiserState& s) { s.invert = true; }, {} },
        { "delta", [] (VisualiserState& s) { s.delta = true; }, {} },
        { "focus", [] (VisualiserState& s) { s.focus = 0.7f; s.focusFreq = 140.0f; }, {} },
        { "paused", [] (VisualiserState& s) { s.noSignal = true; }, {} },
        { "bypassed", [] (VisualiserState& s) { s.bypassed = true; s.focus = 0.7f; }, {} },
        { "short-cycles", [] (VisualiserState& s) { s.cycleSeconds = 0.0625f; s.cycleIndex = 517; }, {} },
        { "hover-amount", {}, [] (DuneVisualiser& v) { v.mouseMove (mouseEvent (v, { 300.0f, 170.0f }, { 300.0f, 170.0f })); } },
        { "drag-amount", {}, [] (DuneVisualiser& v) { v.mouseDown (mouseEvent (v, { 400.0f, 190.0f }, { 400.0f, 190.0f })); } },
        { "hover-length", {}, [&] (DuneVisualiser& v) { v.mouseMove (mouseEvent (v, lengthHandle (3), lengthHandle (3))); } },
        { "drag-length", {}, [&] (DuneVisualiser& v)
          {
              // Presses at x 509 and drags to x 459, about a third of the 141-pixel step towards
              // index 2.
              const auto start = lengthHandle (3);
              v.mouseDown (mouseEvent (v, start, start));
              v.mouseDrag (mouseEvent (v, start.translated (-50.0f, -4.0f), start));
          } },
        { "hover-offset", {}, [&] (DuneVisualiser& v) { v.mouseMove (mouseEvent (v, offsetHandle (8.0f), offsetHandle (8.0f))); } },
        { "drag-offset", {}, [&] (DuneVisualiser& v)
          {
              // 20 pixels to the right correspond to about 16 ms on this scale, moving the pointer
              // from 8 ms to roughly 24 ms.
              const auto start = offsetHandle (8.0f);
              v.mouseDown (mouseEvent (v, start, start));
              v.mouseDrag (mouseEvent (v, start.translated (20.0f, 2.0f), start));
          } },
    };

    for (const auto& scene : scenes)
    {
        // A new component for each scene keeps hover and drag state from carrying over into the
        // next picture.
        DuneVisualiser visualiser (Palette::accent, Palette::input, Palette::output);
        visualiser.setBounds (0, 0, displayWidth, displayHeight);
        visualiser.setVisible (true);

        auto state = live;

        // Calling an empty std::function throws, hence the checks here and before interact.
        if (scene.state)
            scene.state (state);

        // Set before the interaction, so the pointer events meet a component that already holds
        // this scene's values.
        visualiser.setState (state);

        if (scene.interact)
            scene.interact (visualiser);

        writeScene (visualiser, scale, outputFolder, scene.name);
    }
}
