#include "ComponentImages.h"

namespace testsupport
{
juce::Image render (juce::Component& component, juce::Colour background, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (static_cast<float> (component.getWidth()) * scale),
                       juce::roundToInt (static_cast<float> (component.getHeight()) * scale), true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

bool closeColours (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance
        && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

std::string describe (juce::Colour colour)
{
    return colour.toDisplayString (true).toStdString();
}

RepaintCounter& watchRepaints (juce::Component& component)
{
    if (component.getBounds().isEmpty())
        component.setBounds (0, 0, 100, 100);

    component.setVisible (true);
    auto* counter = new RepaintCounter();
    component.setCachedComponentImage (counter);
    counter->count = 0;     // installing the counter repaints once by itself
    return *counter;
}
} // namespace testsupport
