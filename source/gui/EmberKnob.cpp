/*
 * Combines a rotary slider with two labels beneath it and sizes all three from the component's
 * bounds. The constructor connects the slider to the look-and-feel held by this object, and the
 * destructor disconnects it. On each resize, computeLayout splits the bounds and the label heights
 * then determine the font sizes. The value text is pushed in from outside rather than read from
 * the slider.
 */
#include "EmberKnob.h"

#include "Fonts.h"
#include "Palette.h"

namespace embervault::gui
{
namespace
{
    // A 270 degree sweep from the lower left (1.25 pi) to the lower right (2.75 pi).
    constexpr float sweepStart = 1.25f * juce::MathConstants<float>::pi;
    constexpr float sweepEnd = 2.75f * juce::MathConstants<float>::pi;
}

EmberKnob::EmberKnob (const juce::String& name, juce::Image filmStrip, int numFrames,
                      juce::Colour accent, juce::Image scaleImage)
    : lookAndFeel (std::move (filmStrip), numFrames, accent, std::move (scaleImage))
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The last argument stops the drag at the ends of the sweep instead of letting it wrap round.
    slider.setRotaryParameters (sweepStart, sweepEnd, true);
    slider.setLookAndFeel (&lookAndFeel);

    nameLabel.setText (name, juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setColour (juce::Label::textColourId, Palette::textSecondary);

    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setColour (juce::Label::textColourId, Palette::textPrimary);

    addAndMakeVisible (slider);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (valueLabel);
}

EmberKnob::~EmberKnob()
{
    // JUCE expects no component to refer to a look-and-feel that is being destroyed, so the link
    // is cut before any member goes.
    slider.setLookAndFeel (nullptr);
}

void EmberKnob::setBipolar (bool shouldBeBipolar)
{
    lookAndFeel.bipolar = shouldBeBipolar;
    // bipolar is a plain flag on the look-and-feel, and setting it redraws nothing by itself.
    slider.repaint();
}

void EmberKnob::setValueText (const juce::String& text)
{
    valueLabel.setText (text, juce::dontSendNotification);
}

int EmberKnob::labelStripHeight (int height) noexcept
{
    height = juce::jmax (0, height);
    // A height of 160 gives 40, 80 gives the minimum of 28, and 20 gives 20, which leaves no room
    // for the slider.
    return juce::jmin (height, juce::jmax (height / 4, 28));
}

float EmberKnob::nameFontHeight (int labelHeight) noexcept
{
    return juce::jlimit (10.0f, 13.0f, 0.9f * static_cast<float> (labelHeight));
}

float EmberKnob::valueFontHeight (int labelHeight) noexcept
{
    return juce::jlimit (11.0f, 15.0f, 0.95f * static_cast<float> (labelHeight));
}

EmberKnob::Layout EmberKnob::computeLayout (juce::Rectangle<int> bounds) noexcept
{
    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();
    const auto d = labelStripHeight (h);

    Layout layout;
    layout.nameLabel = { x, y + h - d, w, d / 2 };
    // Takes the odd pixel when the strip does not halve evenly: 35 splits into 17 for the name and
    // 18 for the value.
    layout.valueLabel = { x, y + h - d + d / 2, w, d - d / 2 };

    // The slider is the largest square that fits above the labels, centred there. For 100 x 140
    // the strip is 35, the square 100, and it sits at (0, 2).
    const auto s = juce::jmin (w, h - d);
    layout.slider = { x + (w - s) / 2, y + (h - d - s) / 2, s, s };
    return layout;
}

void EmberKnob::resized()
{
    const auto layout = computeLayout (getLocalBounds());

    nameLabel.setBounds (layout.nameLabel);
    valueLabel.setBounds (layout.valueLabel);
    nameLabel.setFont (makeFont (nameFontHeight (layout.nameLabel.getHeight())));
    valueLabel.setFont (makeFont (valueFontHeight (layout.valueLabel.getHeight())));
    slider.setBounds (layout.slider);
}
} // namespace embervault::gui
