// The Windows editor on screen: the Windows Dune.vst3 loaded through JUCE's VST3 hosting under
// Wine, its editor put in a window on Xvfb, and X's own screenshot of it (the plug-in draws into
// a child window of its own, which no host-side snapshot sees). editor-screenshot.sh runs this
// program and takes the screenshot when asked; the knobs' film-strip artwork must be visible
// where the knobs are.

#include "support/HostedDune.h"
#include "DuneBinaryData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <vector>

using namespace dune::host_test;

namespace
{
juce::File screenshotFolder()
{
    const auto* folder = std::getenv ("DUNE_SCREENSHOT_DIR");
    return folder != nullptr ? juce::File (juce::String::fromUTF8 (folder)) : juce::File();
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Reads an X window dump (xwd) of a 24-bit TrueColor screen. */
juce::Image readXwd (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data) || data.getSize() < 100)
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    const auto field = [bytes] (int index) { return juce::ByteOrder::bigEndianInt (bytes + 4 * index); };

    const auto headerSize = field (0), format = field (2), width = field (4), height = field (5);
    const auto byteOrder = field (7), bitsPerPixel = field (11), bytesPerLine = field (12);
    const auto redMask = field (14), colourCount = field (19);
    const auto pixelsAt = (size_t) headerSize + (size_t) colourCount * 12;

    // Xvfb's 24-bit screens store each pixel in four bytes yet may state 24 bits per pixel:
    // the line length tells.
    const auto bytesPerPixel = width > 0 ? bytesPerLine / width : 0;

    if (format != 2 || bitsPerPixel < 24 || (bytesPerPixel != 3 && bytesPerPixel != 4) || redMask != 0xff0000
        || height == 0 || pixelsAt + (size_t) bytesPerLine * height > data.getSize())
        return {};

    juce::Image image (juce::Image::RGB, (int) width, (int) height, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < (int) height; ++y)
        for (int x = 0; x < (int) width; ++x)
        {
            const auto* p = bytes + pixelsAt + (size_t) y * bytesPerLine + (size_t) x * bytesPerPixel;
            const auto value = bytesPerPixel == 3 ? (byteOrder == 0 ? juce::ByteOrder::littleEndian24Bit (p) : juce::ByteOrder::bigEndian24Bit (p))
                                                  : (byteOrder == 0 ? juce::ByteOrder::littleEndianInt (p) : juce::ByteOrder::bigEndianInt (p));
            pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) (value >> 16), (juce::uint8) (value >> 8), (juce::uint8) value));
        }

    return image;
}

/** Brightness (0 … 1) per pixel, read once: the search below looks at each pixel many times. */
struct Brightness
{
    explicit Brightness (const juce::Image& image)
        : width (image.getWidth()), height (image.getHeight()), values ((size_t) (width * height))
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                values[(size_t) (y * width + x)] = pixels.getPixelColour (x, y).getBrightness();
    }

    int width, height;
    std::vector<float> values;
};

/** A knob frame drawn `size` pixels high and `squeeze` times as wide, sampled on every second
    pixel of its opaque disc. (Under Wine the editor's image reaches the screen narrower than
    drawn; see docs/building.md.) */
struct KnobTemplate
{
    KnobTemplate (const juce::Image& frame, int templateSize, double squeeze = 1.0) : size (templateSize)
    {
        const auto radius = 0.45 * size;
        const auto width = juce::roundToInt (size * squeeze);

        for (int y = 0; y < size; y += 2)
            for (int x = 0; x < width; x += 2)
            {
                const auto dx = (x - width / 2.0 + 0.5) / squeeze, dy = y - size / 2.0 + 0.5;
                const auto source = frame.getPixelAt (x * frame.getWidth() / width, y * frame.getHeight() / size);

                if (dx * dx + dy * dy <= radius * radius && source.getAlpha() >= 250)
                {
                    offsets.push_back ({ x - width / 2, y - size / 2 });
                    values.push_back (source.getBrightness());
                }
            }
    }

    int size;
    std::vector<juce::Point<int>> offsets;
    std::vector<float> values;
};

/** Normalised cross-correlation of the screen's brightness around (cx, cy) with the knob
    template: 1 is a perfect match, 0 none. */
double correlation (const Brightness& screen, const KnobTemplate& knob, int cx, int cy)
{
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    int n = 0;

    for (size_t i = 0; i < knob.offsets.size(); ++i)
    {
        const auto x = cx + knob.offsets[i].x, y = cy + knob.offsets[i].y;

        if (x < 0 || y < 0 || x >= screen.width || y >= screen.height)
            continue;

        const double a = knob.values[i], b = screen.values[(size_t) (y * screen.width + x)];
        sa += a; sb += b; saa += a * a; sbb += b * b; sab += a * b;
        ++n;
    }

    if (n < 50)
        return 0.0;

    const auto spread = std::sqrt ((saa - sa * sa / n) * (sbb - sb * sb / n));
    return spread > 1.0e-9 ? (sab - sa * sb / n) / spread : 0.0;
}

struct KnobMatch
{
    juce::Point<int> centre;
    int size;
    double score;
};

/** Where the knob body of the film strip (its middle frame, at any of a range of sizes) matches
    the screen inside `area` better than `threshold`: the best match of each place, places at
    least a knob apart. */
std::vector<KnobMatch> findKnobs (const Brightness& screen, juce::Rectangle<int> area, double threshold)
{
    const auto strip = juce::ImageCache::getFromMemory (DuneBinaryData::knob_macro_180_png, DuneBinaryData::knob_macro_180_pngSize);
    const auto frameSize = strip.getWidth();
    const auto frames = strip.getHeight() / frameSize;
    std::vector<KnobMatch> candidates;

    // A few frames across the sweep: the body's pointer turns with the knob's value.
    for (const auto index : { 0, frames / 4, frames / 2, 3 * frames / 4, frames - 1 })
    {
        const auto frame = strip.getClippedImage ({ 0, index * frameSize, frameSize, frameSize });

        for (int size = 30; size <= 130; size += 5)
        {
            const KnobTemplate knob (frame, size);

            for (int cy = area.getY() + size / 2; cy <= area.getBottom() - size / 2; cy += 3)
                for (int cx = area.getX() + size / 2; cx <= area.getRight() - size / 2; cx += 3)
                    if (const auto score = correlation (screen, knob, cx, cy); score > threshold)
                        candidates.push_back ({ { cx, cy }, size, score });
        }
    }

    // Refine the promising places: every frame, exact size and position. Only real knob
    // artwork keeps its score up when everything has to fit.
    std::sort (candidates.begin(), candidates.end(), [] (const auto& a, const auto& b) { return a.score > b.score; });
    std::vector<KnobMatch> refined;

    for (const auto& candidate : candidates)
    {
        const auto alreadyRefined = std::any_of (refined.begin(), refined.end(), [&candidate] (const auto& r)
        {
            return candidate.centre.getDistanceFrom (r.centre) <= juce::jmax (candidate.size, r.size) / 2;
        });

        if (alreadyRefined || refined.size() >= 12)
            continue;

        auto best = candidate;

        for (int index = 0; index < frames; index += 4)
        {
            const auto frame = strip.getClippedImage ({ 0, index * frameSize, frameSize, frameSize });

            for (int size = candidate.size - 4; size <= candidate.size + 4; ++size)
              for (const auto squeeze : { 0.7, 0.73, 0.76, 0.8, 0.9, 1.0 })
            {
                const KnobTemplate knob (frame, size, squeeze);

                for (int cy = candidate.centre.y - 3; cy <= candidate.centre.y + 3; ++cy)
                    for (int cx = candidate.centre.x - 3; cx <= candidate.centre.x + 3; ++cx)
                        if (const auto score = correlation (screen, knob, cx, cy); score > best.score)
                            best = { { cx, cy }, size, score };
            }
        }

        refined.push_back (best);
    }

    candidates = refined;
    std::sort (candidates.begin(), candidates.end(), [] (const auto& a, const auto& b) { return a.score > b.score; });
    std::vector<KnobMatch> knobs;

    for (const auto& candidate : candidates)
    {
        const auto apart = std::all_of (knobs.begin(), knobs.end(), [&candidate] (const auto& knob)
        {
            return candidate.centre.getDistanceFrom (knob.centre) > juce::jmax (candidate.size, knob.size) / 2;
        });

        if (apart)
            knobs.push_back (candidate);
    }

    return knobs;
}
} // namespace

TEST (WindowsEditor, showsTheKnobArtworkOnScreen)
{
    const auto folder = screenshotFolder();
    ASSERT_TRUE (folder.isDirectory()) << "run through editor-screenshot.sh, which takes the screenshot";

    auto plugin = loadBuiltDune();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (40, 30);
    editor->addToDesktop (0);
    editor->setVisible (true);
    pumpMessages (1500);

    EXPECT_EQ (editor->getWidth(), 900) << "Dune's own editor at its design size, not a generic one";
    EXPECT_EQ (editor->getHeight(), 716);

    // Ask for X's screenshot and keep the window alive and painted until it is there.
    const auto shot = folder.getChildFile ("screen.xwd");
    ASSERT_TRUE (folder.getChildFile ("ready").create());

    for (int i = 0; i < 600 && ! shot.existsAsFile(); ++i)
        pumpMessages (50);

    const auto bounds = editor->getScreenBounds();
    editor.reset();
    ASSERT_TRUE (shot.existsAsFile()) << "no screenshot came";

    const auto screen = readXwd (shot);
    ASSERT_TRUE (screen.isValid()) << "not a 24-bit TrueColor window dump";
    ASSERT_TRUE (screen.getBounds().contains (bounds));

    // The editor as the user sees it, for a person to look at.
    const auto window = screen.getClippedImage (bounds);
    juce::FileOutputStream out (folder.getChildFile ("windows-editor.png"));
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (window, out));

    // The knob bodies of the closed editor (AMOUNT and the control panel's five) show frames of
    // the film strip. Decoded and drawn, a body matches its frame closely (above 0.9 for the
    // control panel's 44 to 48 px bodies, above 0.95 for AMOUNT's); the best match anywhere else
    // (gradients, rings, meters) stays below 0.85.
    const Brightness brightness (screen);
    const auto matches = findKnobs (brightness, bounds, 0.6);
    int knobBodies = 0;

    for (const auto& match : matches)
    {
        std::cout << "film-strip match at " << (match.centre - bounds.getPosition()).toString() << ", "
                  << match.size << " px: " << match.score << std::endl;
        knobBodies += (match.score > 0.9 && match.size >= 40) ? 1 : 0;
    }

    EXPECT_GE (knobBodies, 3) << "knob artwork visible on screen";
}
