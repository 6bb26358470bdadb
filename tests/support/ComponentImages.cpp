/*
 * Lets tests check painting in two ways: by rendering a component to an image and comparing
 * pixels, or by listening to its repaint requests. The listeners sit in the component's single
 * cached-image slot, so installing one replaces the other and ends the life of the earlier
 * reference.
 */
#include "ComponentImages.h"

namespace testsupport
{
juce::Image render (juce::Component& component, juce::Colour background, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (static_cast<float> (component.getWidth()) * scale),
                       juce::roundToInt (static_cast<float> (component.getHeight()) * scale), true);
    juce::Graphics g (image);
    // Filled before the scale is added, so the background covers the whole image: 100 × 50 at
    // scale 1.5 gives 150 × 75 pixels.
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

bool closeColours (juce::Colour a, juce::Colour b, int tolerance)
{
    // The channels are bytes, but they widen to int before subtraction, so a negative difference
    // does not wrap.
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

    // JUCE passes repaint requests to the cached image only while the component is visible.
    component.setVisible (true);
    auto* counter = new RepaintCounter();
    component.setCachedComponentImage (counter);
    counter->count = 0;     // installing the counter repaints once by itself
    return *counter;
}

std::string firstDifferentPixel (const juce::Image& a, const juce::Image& b)
{
    // Checked first because the loops below use the bounds of `a` to read both images.
    if (a.getBounds() != b.getBounds())
        return "the images differ in size: " + a.getBounds().toString().toStdString() + " and " + b.getBounds().toString().toStdString();

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return "pixel (" + std::to_string (x) + ", " + std::to_string (y) + "): " + describe (a.getPixelAt (x, y))
                       + " and " + describe (b.getPixelAt (x, y));

    return {};
}

// Unlike watchRepaints(), this neither shows nor sizes the component; the caller does that
// beforehand.
RepaintRecorder& recordRepaints (juce::Component& component)
{
    auto* recorder = new RepaintRecorder (component);
    component.setCachedComponentImage (recorder);
    recorder->areas.clear();    // installing the recorder repaints once by itself
    return *recorder;
}
} // namespace testsupport
