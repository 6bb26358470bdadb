// Time to paint widgets of the kit into an image at UI scale 1 and 2: one knob (a control-panel
// knob, 194 x 92), one meter (44 x 248) and the whole frame (900 x 716).

#include "DuneBinaryData.h"
#include "gui/EmberFrame.h"
#include "gui/EmberKnob.h"
#include "gui/EmberMeter.h"
#include "gui/Palette.h"

#include <benchmark/benchmark.h>

using namespace embervault::gui;

namespace
{
// The component needs its final bounds before this call, because the image size is taken from
// them: a 194 x 92 knob at scale 2 gets a 388 x 184 image.
void paintRepeatedly (benchmark::State& state, juce::Component& component)
{
    const auto scale = static_cast<float> (state.range (0));
    juce::Image image (juce::Image::ARGB, juce::roundToInt (static_cast<float> (component.getWidth()) * scale),
                       juce::roundToInt (static_cast<float> (component.getHeight()) * scale), true);

    for (auto _ : state)
    {
        // A new context for each pass starts with no transform, so the scale below doesn't
        // multiply up from one pass to the next.
        juce::Graphics g (image);
        // Covers the previous pass, so translucent pixels don't build up in the reused image. The
        // fill is part of the measured time.
        g.fillAll (Palette::panel);
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}

void paintKnob (benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the images and the component that rely on
    // JUCE.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto strip = juce::ImageCache::getFromMemory (DuneBinaryData::knob_macro_180_png,
                                                        DuneBinaryData::knob_macro_180_pngSize);
    const auto ring = juce::ImageCache::getFromMemory (DuneBinaryData::small_scale_white_png,
                                                       DuneBinaryData::small_scale_white_pngSize);
    EmberKnob knob ("CURVE", strip, 128, Palette::accent, ring);
    knob.slider.setRange (0.0, 1.0);
    knob.slider.setValue (0.63, juce::dontSendNotification);
    knob.setValueText ("63 %");
    knob.setBounds (0, 0, 194, 92);
    paintRepeatedly (state, knob);
}

void paintMeter (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    EmberMeter meter (Palette::accent);
    meter.setLabel ("OUT");

    // One full-level push at tick 3, then 26 at 0.4, all before timing starts: every timed pass
    // paints the levels left by this sequence.
    for (int tick = 0; tick < 30; ++tick)
        meter.pushLevels (tick == 3 ? 1.0f : 0.4f, 0.2f);

    meter.setBounds (0, 0, 44, 248);
    paintRepeatedly (state, meter);
}

void paintFrame (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    EmberFrame frame;
    frame.setBounds (0, 0, 900, 716);
    paintRepeatedly (state, frame);
}
} // namespace

// The argument is an integer that paintRepeatedly uses directly as the scale, so fractional scales
// can't be given here.
BENCHMARK (paintKnob)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintMeter)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintFrame)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
