#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// Shared pieces of the widget-kit tests: a JUCE GUI environment for the whole run, a way to see
// repaint requests, and rendering a widget into an image.
namespace kittest
{
/** Keeps the JUCE GUI subsystem (message manager, fonts) alive while the tests run. */
class JuceGuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

inline ::testing::Environment* const juceGuiEnvironment = ::testing::AddGlobalTestEnvironment (new JuceGuiEnvironment);

/** Counts the repaint requests of one component. A component hands every repaint request to
    its cached image before anything else, so this sees exactly what repaint() was asked for. */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    int count = 0;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}
};

/** Makes the component visible, gives it a size if it has none, and starts counting its repaints. */
inline RepaintCounter& watchRepaints (juce::Component& component)
{
    if (component.getBounds().isEmpty())
        component.setBounds (0, 0, 100, 100);

    component.setVisible (true);
    auto* counter = new RepaintCounter();
    component.setCachedComponentImage (counter);
    counter->count = 0;     // installing the counter repaints once by itself
    return *counter;
}

/** Paints a component (with its children) into an opaque image at a scale. */
inline juce::Image render (juce::Component& component, juce::Colour background, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (static_cast<float> (component.getWidth()) * scale),
                       juce::roundToInt (static_cast<float> (component.getHeight()) * scale), true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

/** True when two colours differ by at most `tolerance` in every channel. */
inline bool closeColours (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance
        && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

inline std::string describe (juce::Colour c)
{
    return c.toDisplayString (true).toStdString();
}

/** A synthetic film strip: every frame a solid, distinct colour, so a pixel tells the frame. */
inline juce::Colour frameColour (int index)
{
    return juce::Colour (static_cast<juce::uint8> (index * 2), static_cast<juce::uint8> (255 - index),
                         static_cast<juce::uint8> ((index * 37) % 256));
}

inline juce::Image makeNumberedStrip (int frames, int frameSize)
{
    juce::Image strip (juce::Image::ARGB, frameSize, frameSize * frames, true);
    juce::Graphics g (strip);

    for (int i = 0; i < frames; ++i)
    {
        g.setColour (frameColour (i));
        g.fillRect (0, i * frameSize, frameSize, frameSize);
    }

    return strip;
}
} // namespace kittest
