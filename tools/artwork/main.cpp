// Renders the module's artwork into a folder (normally resources/):
//   dune_artwork <output folder> [preview folder]
// The optional preview folder receives the logos rendered back from their SVGs and single knob
// frames at a few positions, for review.

#include "Artwork.h"

#include <iostream>

namespace
{
    // A FileOutputStream on an existing file starts at its end, so the old file is deleted first;
    // otherwise the new PNG would follow the old bytes. The && skips the encoder when the stream
    // did not open.
    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        return stream.openedOk() && png.writeImageToStream (image, stream);
    }

    bool writeText (const juce::String& text, const juce::File& file)
    {
        // The two flags select UTF-8 without a byte order mark, and the last argument gives the
        // same line endings on every platform.
        return file.replaceWithText (text, false, false, "\n");
    }

    juce::Image renderSvg (const juce::String& svg, int width, int height, juce::Colour background)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (background);

        // The result is null for data that cannot be parsed, and the image then stays plain
        // background. The 8-pixel margin leaves 1184 x 124 of a 1200 x 140 image for the drawing.
        if (auto drawable = juce::Drawable::createFromImageData (svg.toRawUTF8(), svg.getNumBytesAsUTF8()))
            drawable->drawWithin (g, image.getBounds().toFloat().reduced (8.0f), juce::RectanglePlacement::centred, 1.0f);

        return image;
    }

    void writePreviews (const juce::File& folder, const juce::String& wordmark, const juce::String& icon)
    {
        folder.createDirectory();
        const juce::Colour panel { 0xff0b0b0c };
        writePng (renderSvg (wordmark, 1200, 140, panel), folder.getChildFile ("wordmark-preview.png"));
        writePng (renderSvg (icon, 512, 512, panel), folder.getChildFile ("icon-preview.png"));

        juce::Image frames (juce::Image::ARGB, 5 * 190, 190, true);
        {
            // The inner scope destroys the Graphics before the image is saved, so that all drawing
            // has reached the pixels by then.
            juce::Graphics g (frames);
            g.fillAll (panel);

            // The five knob positions are 0, 0.25, 0.5, 0.75 and 1, drawn with their left edges at
            // x = 5, 195, 385, 575 and 765.
            for (int i = 0; i < 5; ++i)
                g.drawImageAt (dune::artwork::renderKnobFrame (static_cast<float> (i) / 4.0f), 5 + i * 190, 5);
        }
        writePng (frames, folder.getChildFile ("knob-frames-preview.png"));

        // One frame three times larger, pixel for pixel, to judge edges and gradients.
        const auto frame = dune::artwork::renderKnobFrame (0.62f);
        juce::Image zoom (juce::Image::ARGB, frame.getWidth() * 3, frame.getHeight() * 3, true);
        {
            juce::Graphics g (zoom);
            g.fillAll (panel);
            // Low quality takes the nearest pixel, so each source pixel becomes a plain 3 x 3
            // block instead of a smoothed one.
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            g.drawImageTransformed (frame, juce::AffineTransform::scale (3.0f));
        }
        writePng (zoom, folder.getChildFile ("knob-frame-zoom.png"));
    }
}

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: dune_artwork <output folder> [preview folder]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;

    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    out.createDirectory();

    const auto wordmark = dune::artwork::makeWordmarkSvg();
    const auto icon = dune::artwork::makeIconSvg();

    // In the lines below, each write stands to the left of &&, so it runs even after an earlier
    // one failed. One failure still leaves ok false to the end and gives exit status 1.
    auto ok = writePng (dune::artwork::renderKnobFilmStrip(), out.getChildFile ("knob_macro_180.png"));
    ok = writePng (dune::artwork::renderBigScaleRing(), out.getChildFile ("big_knob_scale_white.png")) && ok;
    ok = writePng (dune::artwork::renderSmallScaleRing(), out.getChildFile ("small_scale_white.png")) && ok;
    ok = writeText (wordmark, out.getChildFile ("logo_wordmark_white.svg")) && ok;
    ok = writeText (icon, out.getChildFile ("logo_icon_white.svg")) && ok;

    // A preview that cannot be written does not change the exit status; ok covers the five artwork
    // files alone.
    if (argc > 2)
        writePreviews (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]), wordmark, icon);

    if (! ok)
    {
        std::cerr << "could not write the artwork into " << out.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "artwork written to " << out.getFullPathName() << "\n";
    return 0;
}
