/*
 * Draws the widget kit off screen, in fixed states, and saves the pictures as PNG files. Small
 * factory functions build each widget and put it into its state; renderScene() then paints it on a
 * margin of panel colour and writes it under a name that carries the scale. Overview places many
 * of the same widgets on one canvas, which is saved last as a single picture. The displayed texts
 * are passed in separately from the values, so a scene has to keep the two in agreement itself.
 */
#include "Scenes.h"

#include "DuneBinaryData.h"
#include "gui/EmberButton.h"
#include "gui/EmberFrame.h"
#include "gui/EmberKnob.h"
#include "gui/EmberMeter.h"
#include "gui/EmberStatusChip.h"
#include "gui/Fonts.h"
#include "gui/InfoReadout.h"
#include "gui/Palette.h"

#include <iostream>

using namespace embervault::gui;

namespace
{
    // The images that the knobs share, decoded from the data built into the program.
    struct Artwork
    {
        juce::Image filmStrip = juce::ImageCache::getFromMemory (DuneBinaryData::knob_macro_180_png,
                                                                 DuneBinaryData::knob_macro_180_pngSize);
        juce::Image bigScale = juce::ImageCache::getFromMemory (DuneBinaryData::big_knob_scale_white_png,
                                                                DuneBinaryData::big_knob_scale_white_pngSize);
        juce::Image smallScale = juce::ImageCache::getFromMemory (DuneBinaryData::small_scale_white_png,
                                                                  DuneBinaryData::small_scale_white_pngSize);
    };

    const Artwork& artwork()
    {
        // Built at the first call, not at program start, and then reused by every knob.
        static const Artwork images;
        return images;
    }

    //==============================================================================
    // Widgets in a state

    std::unique_ptr<EmberKnob> makeKnob (const juce::String& name, double value, const juce::String& valueText,
                                         bool bipolar = false, bool big = false)
    {
        // The value is a position from 0 to 1, while valueText is shown as given and never
        // computed from it. The OUTPUT knobs, for example, pair 0.8 with "+3.6 dB" and 0.3 with
        // "-2.4 dB", which both fit a linear range of -6 to +6 dB. Change a value and its text
        // together.
        const auto& art = artwork();
        auto knob = std::make_unique<EmberKnob> (name, art.filmStrip, 128, Palette::accent,
                                                 big ? art.bigScale : art.smallScale);
        knob->slider.setRange (0.0, 1.0);
        knob->slider.setValue (value, juce::dontSendNotification);
        knob->setBipolar (bipolar);
        knob->setValueText (valueText);
        return knob;
    }

    std::unique_ptr<EmberButton> makeButton (const juce::String& caption, bool on, bool danger,
                                             juce::Button::ButtonState state = juce::Button::buttonNormal)
    {
        // The hover or pressed look comes from the state passed in, so no mouse is needed. On/off
        // and danger are independent of it, which allows a danger button in both its off and its
        // on look.
        auto button = std::make_unique<EmberButton> (caption, Palette::accent);
        button->setToggleState (on, juce::dontSendNotification);
        button->setDanger (danger);
        button->setState (state);
        return button;
    }

    // The input each meter is fed; noSignal differs from minus12 only in the flag set at the end
    // of makeMeter().
    enum class MeterScene { silence, minus12, clipped, noSignal };

    // The meter is fed by hand, without a timer: 30 pushes at a declared rate of 30 per second
    // stand for one second of running time.
    std::unique_ptr<EmberMeter> makeMeter (const juce::String& label, juce::Colour colour, MeterScene scene)
    {
        auto meter = std::make_unique<EmberMeter> (colour);
        meter->setLabel (label);
        meter->setRefreshRate (30.0f);

        // A second of refresh ticks brings the ballistics to a steady picture.
        const auto minus12 = std::pow (10.0f, -12.0f / 20.0f);
        // Levels are linear gains, not decibels: -12 dB becomes about 0.251 for the peak and -18
        // dB about 0.126 for the RMS.
        const auto rmsLevel = std::pow (10.0f, -18.0f / 20.0f);

        for (int tick = 0; tick < 30; ++tick)
        {
            switch (scene)
            {
                case MeterScene::silence:   meter->pushLevels (0.0f, 0.0f); break;
                case MeterScene::minus12:
                case MeterScene::noSignal:  meter->pushLevels (minus12, rmsLevel); break;
                // A single peak of 1.12, about 1 dB over full scale, at tick 10; the 19 ticks
                // after it stay at 0.7, about -3 dB. The picture therefore shows what the meter
                // keeps of an over once the level has dropped again.
                case MeterScene::clipped:   meter->pushLevels (tick == 10 ? 1.12f : 0.7f, 0.45f); break;
            }
        }

        // noSignal has received the same levels as minus12 by now, so any difference between their
        // two pictures comes from this flag.
        meter->setSignalPresent (scene != MeterScene::noSignal);
        return meter;
    }

    // The fraction is the filled part of a scale on which 48 dB is full, as the callers compute
    // it: 12.4 dB gives 12.4 / 48, about 0.26. The ticks at the quarters then stand for 12, 24 and
    // 36 dB.
    std::unique_ptr<InfoReadout> makeGainReductionReadout (const juce::String& text, float fraction)
    {
        auto readout = std::make_unique<InfoReadout> ("GAIN REDUCTION", Palette::accent);
        readout->setTicks ({ 0.25f, 0.5f, 0.75f }, -1.0f);
        readout->setValue (text, fraction);
        return readout;
    }

    // The callers place a level on a scale from -60 to +6 dB, 66 dB in all, as (dB + 60) / 66. The
    // ticks in elevenths are steps of 6 dB on it: 6/11 is -24 dB, 8/11 is -12, 9/11 is -6 and
    // 10/11 is 0 dB. A reading of -12 dB gives 48 / 66 and so lands exactly on the second tick.
    std::unique_ptr<InfoReadout> makeOutputReadout (const juce::String& text, float fraction)
    {
        auto readout = std::make_unique<InfoReadout> ("OUTPUT", Palette::output);
        readout->setTicks ({ 6.0f / 11.0f, 8.0f / 11.0f, 9.0f / 11.0f, 10.0f / 11.0f }, 10.0f / 11.0f);
        readout->setValue (text, fraction);
        return readout;
    }

    // One status chip: the part of the picture's file name that tells it apart, the caption and
    // its colour.
    struct ChipState
    {
        const char* file;
        const char* text;
        juce::Colour colour;
    };

    // Overview picks HOST SYNC from this table by its index, 4, so inserting or reordering rows
    // changes which chip it shows at the bottom right. It also stacks all rows in one column,
    // which grows with the table.
    const ChipState chipStates[] = {
        { "safe",         "SAFE",         Palette::safe },
        { "signal-fixed", "SIGNAL FIXED", Palette::alert },
        { "buffer-safe",  "BUFFER SAFE",  Palette::caution },
        { "midi-trig",    "MIDI TRIG",    Palette::midi },
        { "host-sync",    "HOST SYNC",    Palette::accent },
        { "sync-ready",   "SYNC READY",   Palette::textDim },
    };

    std::unique_ptr<EmberStatusChip> makeChip (const ChipState& state)
    {
        auto chip = std::make_unique<EmberStatusChip>();
        chip->setStatus (state.text, state.colour);
        return chip;
    }

    //==============================================================================
    // Rendering

    juce::String scaleSuffix (float scale)
    {
        // Whole scales get no decimals and others get two: 2 gives "@2x", 1.5 gives "@1.50x".
        return "@" + juce::String (scale, scale == std::floor (scale) ? 0 : 2) + "x";
    }

    void writePng (const juce::Image& image, const juce::File& file)
    {
        // A FileOutputStream on an existing file starts writing at its end, so the old picture has
        // to go first or the new one would be appended to it.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;

        // A failure is only reported on stderr; the remaining pictures are still attempted, and
        // the caller gets no result to check.
        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
            std::cerr << "could not write " << file.getFullPathName() << "\n";
    }

    // Paints a widget on the panel colour it sits on in the editor, with a small margin.
    juce::Image renderWidget (juce::Component& widget, int width, int height, float scale)
    {
        constexpr int margin = 8;
        // The widget has no parent here, so its size must be set before painting; this also
        // triggers its layout.
        widget.setBounds (0, 0, width, height);

        // The margin is scaled along with the widget: 129 x 100 at scale 2 gives (129 + 16) * 2 =
        // 290 by (100 + 16) * 2 = 232 pixels. Fractional sizes are rounded to whole pixels.
        juce::Image image (juce::Image::ARGB, juce::roundToInt (static_cast<float> (width + 2 * margin) * scale),
                           juce::roundToInt (static_cast<float> (height + 2 * margin) * scale), true);
        juce::Graphics g (image);
        g.fillAll (Palette::panel);
        // Moves first and scales second, so the margin grows too: at scale 2 the widget starts at
        // pixel 16, in line with the image size above. The background is already filled, in
        // unscaled pixels.
        g.addTransform (juce::AffineTransform::translation (margin, margin).scaled (scale));
        widget.paintEntireComponent (g, true);
        return image;
    }

    void renderScene (juce::Component& widget, int width, int height, float scale,
                      const juce::File& folder, const juce::String& name)
    {
        writePng (renderWidget (widget, width, height, scale), folder.getChildFile (name + scaleSuffix (scale) + ".png"));
    }

    //==============================================================================
    // The overview: the editor's canvas with the extra panel open, every region showing widgets
    // in a different state.

    class Overview : public juce::Component
    {
    public:
        Overview()
        {
            // The frame goes in before the widgets because later children are painted on top of
            // earlier ones. All bounds below are fixed coordinates on the 900 x 852 canvas that
            // renderKitScenes() sets.
            frame.setExtraPanelHeight (128);
            addAndMakeVisible (frame);

            wordmark = juce::Drawable::createFromImageData (DuneBinaryData::logo_wordmark_white_svg,
                                                            DuneBinaryData::logo_wordmark_white_svgSize);

            add (makeMeter ("IN", Palette::input, MeterScene::minus12), { 25, 72, 44, 248 });
            add (makeMeter ("OUT", Palette::accent, MeterScene::clipped), { 831, 72, 44, 248 });

            // Where the duck-lane display sits in the editor: the rest of the states.
            add (makeMeter ("IN", Palette::input, MeterScene::silence), { 100, 80, 44, 232 });
            add (makeMeter ("OUT", Palette::accent, MeterScene::noSignal), { 156, 80, 44, 232 });

            // Rows are 38 apart: the six chips start at 84, 122 and so on down to 274, and the
            // last one ends at 294.
            int y = 84;
            for (const auto& state : chipStates)
            {
                add (makeChip (state), { 222, y, 154, 20 });
                y += 38;
            }

            add (makeButton ("HOVER", false, false, juce::Button::buttonOver), { 398, 84, 197, 34 });
            add (makeButton ("DOWN", true, false, juce::Button::buttonDown), { 398, 130, 197, 34 });
            add (makeButton ("BYPASS", false, true), { 398, 176, 197, 34 });
            add (makeButton ("A CAPTION FAR TOO LONG FOR ITS BUTTON", true, false), { 398, 222, 197, 34 });
            add (makeKnob ("MINIMUM", 0.0, "0 %"), { 612, 84, 96, 112 });
            add (makeKnob ("MAXIMUM", 1.0, "100 %"), { 712, 84, 96, 112 });
            add (makeOutputReadout ("-", 0.0f), { 612, 214, 196, 96 });

            // 12.4 / 48 is about 0.258, just past the first tick at 0.25.
            add (makeGainReductionReadout ("12.4 dB", 12.4f / 48.0f), { 26, 342, 320, 130 });
            add (makeKnob ("AMOUNT", 0.5, "50 %", false, true), { 360, 332, 180, 150 });
            add (makeOutputReadout ("-12.0 dB", (-12.0f + 60.0f) / 66.0f), { 554, 342, 320, 130 });

            add (makeKnob ("LENGTH", 0.5, "1/4"), { 32, 518, 194, 92 });
            add (makeKnob ("CURVE", 0.25, "25 %"), { 246, 518, 194, 92 });
            add (makeKnob ("GROOVE", 0.5, "0 %", true), { 460, 518, 194, 92 });
            add (makeKnob ("MIX", 1.0, "100 %"), { 674, 518, 194, 92 });

            add (makeButton ("INVERT", false, false), { 24, 640, 197, 34 });
            add (makeButton ("DELTA", false, false, juce::Button::buttonOver), { 237, 640, 197, 34 });
            add (makeButton ("AUTO-GAIN", true, false), { 450, 640, 199, 34 });
            add (makeButton ("BYPASS", true, true), { 675, 640, 201, 34 });

            add (makeKnob ("ATTACK", 0.0, "0.0 ms"), { 24, 712, 129, 100 });
            add (makeKnob ("HOLD", 0.3, "30 %"), { 161, 712, 129, 100 });
            add (makeKnob ("OFFSET", 0.5, "0.0 ms", true), { 298, 712, 129, 100 });
            add (makeKnob ("FOCUS", 0.75, "75 %"), { 453, 712, 129, 100 });
            add (makeKnob ("FOCUS FREQ", 0.4, "120 Hz"), { 590, 712, 129, 100 });
            add (makeKnob ("OUTPUT", 0.3, "-2.4 dB", true), { 745, 712, 131, 100 });

            add (makeChip (chipStates[4]), { 743, 829, 154, 20 });
        }

        void resized() override
        {
            // Only the frame follows the size; the widgets keep the bounds they were given in the
            // constructor.
            frame.setBounds (getLocalBounds());
        }

        // The frame covers the whole component, so the wordmark and title are drawn after the
        // children; in paint() they would lie beneath it.
        void paintOverChildren (juce::Graphics& g) override
        {
            // Drawable::createFromImageData() returns null for data it cannot read, in which case
            // only the title is drawn.
            if (wordmark != nullptr)
                wordmark->drawWithin (g, { 16.0f, 15.0f, 188.0f, 18.0f }, juce::RectanglePlacement::xLeft, 1.0f);

            g.setColour (Palette::textSecondary);
            g.setFont (makeFont (13.0f, FontStyle::bold));
            g.drawText ("DUNE  WIDGET KIT", juce::Rectangle<int> (224, 15, 300, 18), juce::Justification::centredLeft, false);
        }

    private:
        // Takes ownership of the widget. The parent component holds only a plain pointer to its
        // child, which stays valid because moving the unique_ptr into the vector does not move the
        // widget itself.
        void add (std::unique_ptr<juce::Component> widget, juce::Rectangle<int> bounds)
        {
            widget->setBounds (bounds);
            addAndMakeVisible (*widget);
            widgets.push_back (std::move (widget));
        }

        // Members are destroyed in reverse order, so the widgets go before the frame, each leaving
        // its parent's child list as it does.
        EmberFrame frame;
        std::unique_ptr<juce::Drawable> wordmark;
        std::vector<std::unique_ptr<juce::Component>> widgets;
    };
} // namespace

// Writes every scene at one scale into the folder. Where a block reuses its variable, the
// assignment destroys the previous widget, whose picture has been written by then.
void renderKitScenes (const juce::File& folder, float scale)
{
    {
        auto knob = makeKnob ("CURVE", 0.0, "0 %");
        renderScene (*knob, 129, 100, scale, folder, "knob-minimum");
        knob = makeKnob ("CURVE", 0.5, "50 %");
        renderScene (*knob, 129, 100, scale, folder, "knob-middle");
        knob = makeKnob ("CURVE", 1.0, "100 %");
        renderScene (*knob, 129, 100, scale, folder, "knob-maximum");
        knob = makeKnob ("GROOVE", 0.5, "0 %", true);
        renderScene (*knob, 129, 100, scale, folder, "knob-bipolar-centre");
        // To the right of the centre at 0.5, to show the other side of a bipolar knob from the one
        // at rest.
        knob = makeKnob ("OUTPUT", 0.8, "+3.6 dB", true);
        renderScene (*knob, 129, 100, scale, folder, "knob-bipolar-right");
        knob = makeKnob ("AMOUNT", 0.5, "50 %", false, true);
        renderScene (*knob, 180, 150, scale, folder, "knob-amount");
    }

    {
        auto button = makeButton ("INVERT", false, false);
        renderScene (*button, 197, 34, scale, folder, "button-off");
        button = makeButton ("AUTO-GAIN", true, false);
        renderScene (*button, 197, 34, scale, folder, "button-on");
        button = makeButton ("BYPASS", true, true);
        renderScene (*button, 197, 34, scale, folder, "button-danger-on");
        button = makeButton ("BYPASS", false, true);
        renderScene (*button, 197, 34, scale, folder, "button-danger-off");
        button = makeButton ("DELTA", false, false, juce::Button::buttonOver);
        renderScene (*button, 197, 34, scale, folder, "button-hover");
        button = makeButton ("DELTA", true, false, juce::Button::buttonDown);
        renderScene (*button, 197, 34, scale, folder, "button-down");
        button = makeButton ("A CAPTION FAR TOO LONG FOR ITS BUTTON", false, false);
        renderScene (*button, 197, 34, scale, folder, "button-long-caption");
    }

    {
        // One frame serves both pictures: the panel height is changed first, then renderScene()
        // gives the frame its taller bounds.
        EmberFrame frame;
        renderScene (frame, 900, 716, scale, folder, "frame");
        frame.setExtraPanelHeight (128);
        renderScene (frame, 900, 852, scale, folder, "frame-extra-panel");
    }

    {
        auto meter = makeMeter ("IN", Palette::input, MeterScene::silence);
        renderScene (*meter, 44, 248, scale, folder, "meter-silence");
        meter = makeMeter ("IN", Palette::input, MeterScene::minus12);
        renderScene (*meter, 44, 248, scale, folder, "meter-minus-12db");
        meter = makeMeter ("OUT", Palette::accent, MeterScene::clipped);
        renderScene (*meter, 44, 248, scale, folder, "meter-clipped");
        meter = makeMeter ("OUT", Palette::accent, MeterScene::noSignal);
        renderScene (*meter, 44, 248, scale, folder, "meter-no-signal");
    }

    {
        auto readout = makeGainReductionReadout ("-", 0.0f);
        renderScene (*readout, 320, 130, scale, folder, "readout-empty");
        readout = makeGainReductionReadout ("48.0 dB", 1.0f);
        renderScene (*readout, 320, 130, scale, folder, "readout-full");
        readout = makeOutputReadout ("-12.0 dB", 48.0f / 66.0f);
        renderScene (*readout, 320, 130, scale, folder, "readout-output");
        // A sliver of the scale, to show how the readout draws a value that is barely above empty.
        readout = makeGainReductionReadout ("0.1 dB", 0.0015f);
        renderScene (*readout, 320, 130, scale, folder, "readout-tiny");
    }

    for (const auto& state : chipStates)
    {
        auto chip = makeChip (state);
        renderScene (*chip, 154, 20, scale, folder, juce::String ("chip-") + state.file);
    }

    {
        // The editor's small knobs, magnified pixel for pixel: shows how the film strip survives
        // being scaled down to its smallest size.
        auto knob = makeKnob ("CURVE", 0.62, "62 %");
        // Rendered at its normal size first and enlarged afterwards, so the picture shows the
        // pixels a user would see. At scale 1 the 194 x 92 knob with its margins is 210 x 108 and
        // becomes 840 x 432.
        const auto small = renderWidget (*knob, 194, 92, scale);
        juce::Image zoom (juce::Image::ARGB, small.getWidth() * 4, small.getHeight() * 4, true);
        juce::Graphics g (zoom);
        // Low quality picks the nearest pixel, which keeps each one a sharp 4 x 4 block; smoother
        // resampling would blur the detail under inspection.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (small, juce::AffineTransform::scale (4.0f));
        writePng (zoom, folder.getChildFile ("knob-small-magnified" + scaleSuffix (scale) + ".png"));
    }

    // Setting the bounds sizes the frame through resized(). The snapshot covers exactly these
    // bounds with no margin, so scale 2 gives 1800 x 1704 pixels.
    Overview overview;
    overview.setBounds (0, 0, 900, 852);
    const auto image = overview.createComponentSnapshot (overview.getLocalBounds(), true, scale);
    writePng (image, folder.getChildFile ("widget-gallery" + scaleSuffix (scale) + ".png"));
}
