// PNG and JPEG in the Windows build: JUCE's image formats decode and encode through the
// Windows Imaging Component there (patches/juce-7.0.5-windows-wic-image-codecs.patch). The knob
// and scale film strips are PNG resources, so without working decoding the editor has no art.

#include "DuneBinaryData.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <windows.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace
{
// Written by a standard PNG encoder (zlib, filter 0), not by JUCE or Windows.
// 3 × 2, RGBA: opaque red, half-transparent green, fully transparent blue;
//              white, (16, 32, 64) at alpha 200, (200, 100, 50) at alpha 10.
const unsigned char rgbaPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x03,
    0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d, 0x74, 0x66, 0x1a, 0x00, 0x00, 0x00, 0x1d, 0x49, 0x44, 0x41,
    0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x08, 0x1b, 0x40, 0x14, 0xc3, 0x7f, 0x20, 0x10, 0x50, 0x70, 0x38,
    0x71, 0x22, 0xc5, 0x88, 0x0b, 0x00, 0x90, 0x20, 0x0b, 0x19, 0x94, 0x57, 0x10, 0x81, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
    0x4e, 0x44, 0xae, 0x42, 0x60, 0x82
};

// Indexed as [y][x], top row first, with alpha leading each entry. The values are straight, not
// premultiplied, so they go through premultiplied() before being compared with JUCE's pixels.
const juce::uint8 rgbaPixels[2][3][4] = { // a, r, g, b
    { { 255, 255, 0, 0 }, { 128, 0, 255, 0 }, { 0, 0, 0, 255 } },
    { { 255, 255, 255, 255 }, { 200, 16, 32, 64 }, { 10, 200, 100, 50 } }
};

// 2 × 2, RGB without alpha: red, green / blue, (12, 34, 56).
const unsigned char rgbPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02,
    0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x13, 0x49, 0x44, 0x41,
    0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xc0, 0x00, 0xc2, 0x0c, 0xff, 0x79, 0x94, 0x2c, 0x00, 0x1a, 0x94, 0x03, 0x64,
    0xda, 0x2a, 0xa5, 0xa5, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82
};

// Calls the PNG format directly, skipping JUCE's format detection. The stream only refers to the
// caller's bytes (false means no copy), which is enough because decoding finishes before this
// returns. Input that cannot be decoded is expected to give an invalid image.
juce::Image decodePng (const void* data, size_t size)
{
    juce::MemoryInputStream stream (data, size, false);
    juce::PNGImageFormat png;
    return png.decodeImage (stream);
}

bool runsUnderWine()
{
    // ntdll is loaded in every Windows process, so looking up its handle is enough and nothing has
    // to be freed. Only Wine's ntdll exports wine_get_version.
    const auto ntdll = GetModuleHandleW (L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
}

/** The premultiplied pixel, as JUCE keeps ARGB images. */
juce::PixelARGB premultiplied (juce::uint8 a, juce::uint8 r, juce::uint8 g, juce::uint8 b)
{
    // For example, a channel of 200 at alpha 10 becomes 8, and at alpha 0 every colour channel
    // becomes 0, so the blue of a fully transparent pixel is not compared.
    juce::PixelARGB pixel (a, r, g, b);
    pixel.premultiply();
    return pixel;
}

// Compares raw premultiplied channels. The image must be ARGB, because the pixel pointer is read
// as a four-byte PixelARGB; convert an RGB image first. The tolerance is inclusive and applies to
// each channel separately.
void expectPixelNear (const juce::Image& image, int x, int y, juce::PixelARGB expected, int tolerance)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const auto actual = *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y));
    const auto where = "pixel (" + std::to_string (x) + ", " + std::to_string (y) + ")";

    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), tolerance) << where;
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << where;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << where;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << where;
}

/** The straight RGBA pixels of an 8-bit RGBA, non-interlaced PNG, decoded here with zlib alone:
    an independent reading to hold the system codec's result against. Empty if the file is of
    another kind. */
std::vector<juce::uint8> decodeRgbaPngIndependently (const void* data, size_t size, int& width, int& height)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    // The signature takes 8 bytes, then the header chunk's length and type take 4 each, so the
    // width starts at byte 16 and the height at byte 20, both big-endian. They are set even when
    // the result is empty.
    width = (int) juce::ByteOrder::bigEndianInt (bytes + 16);
    height = (int) juce::ByteOrder::bigEndianInt (bytes + 20);

    // 33 bytes are the signature plus the whole header chunk (4 + 4 + 13 + 4). The bytes tested
    // are the bit depth, the colour type (6 is RGBA) and the interlace method.
    if (size < 33 || bytes[24] != 8 || bytes[25] != 6 || bytes[28] != 0)
        return {};

    std::vector<juce::uint8> compressed;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, hence 12 bytes on
    // top of the data. The 13-byte header at 8 puts the next chunk at 8 + 13 + 12 = 33.
    for (size_t at = 8; at + 12 <= size;)
    {
        const auto length = (size_t) juce::ByteOrder::bigEndianInt (bytes + at);
        // An encoder may split the pixel data over several IDAT chunks. Together they form one
        // zlib stream, so they are joined before inflating.
        if (std::memcmp (bytes + at + 4, "IDAT", 4) == 0)
            compressed.insert (compressed.end(), bytes + at + 8, bytes + at + 8 + length);
        at += length + 12;
    }

    const auto stride = (size_t) width * 4;
    // Every row is preceded by one byte naming its filter. A 3 × 2 image therefore inflates to (12
    // + 1) × 2 = 26 bytes.
    std::vector<juce::uint8> filtered ((stride + 1) * (size_t) height);
    // Goes in as the buffer's capacity and comes back as the number of bytes inflated, so a stream
    // that ends early is caught by the size comparison as well as by the return code.
    auto filteredSize = (uLongf) filtered.size();

    if (uncompress (filtered.data(), &filteredSize, compressed.data(), (uLong) compressed.size()) != Z_OK
         || filteredSize != filtered.size())
        return {};

    std::vector<juce::uint8> pixels (stride * (size_t) height);

    for (size_t y = 0; y < (size_t) height; ++y)
    {
        const auto filter = filtered[y * (stride + 1)];
        const auto* in = filtered.data() + y * (stride + 1) + 1;
        auto* out = pixels.data() + y * stride;
        // Points into the output, because filters predict from the reconstructed row above, not
        // from its filtered bytes. Rows must therefore be rebuilt from top to bottom.
        const auto* up = y > 0 ? out - stride : nullptr;

        for (size_t i = 0; i < stride; ++i)
        {
            // The neighbours are the same channel of the pixel to the left (a), above (b) and
            // above left (c), four bytes per pixel. Those outside the image count as 0. The left
            // one was written earlier in this same loop, so the order matters.
            const int a = i >= 4 ? out[i - 4] : 0, b = up != nullptr ? up[i] : 0, c = (i >= 4 && up != nullptr) ? up[i - 4] : 0;
            // The Paeth filter picks the neighbour nearest to a + b - c, with ties going to a,
            // then b. With a = 50, b = 60 and c = 40, p is 70, the distances are 20, 10 and 30,
            // and b is chosen.
            const int p = a + b - c, pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
            const int paeth = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            // Indexed by the filter number: none, left, above, average, Paeth. The sum is taken in
            // int, so 200 and 100 average to 150 rather than wrapping first.
            const int predictor[] = { 0, a, b, (a + b) / 2, paeth };
            // The sum wraps modulo 256 as PNG requires: 250 + 10 gives 4. A filter number above 4
            // adds nothing.
            out[i] = (juce::uint8) (in[i] + (filter < 5 ? predictor[filter] : 0));
        }
    }

    return pixels;
}

/** Width and height as the PNG's own header states them. */
std::pair<int, int> pngHeaderSize (const void* data)
{
    // Reads bytes 16 to 23 without checking the signature, so the caller must pass at least 24
    // bytes of a PNG.
    const auto* bytes = static_cast<const juce::uint8*> (data);
    return { (int) juce::ByteOrder::bigEndianInt (bytes + 16), (int) juce::ByteOrder::bigEndianInt (bytes + 20) };
}
} // namespace

TEST (WindowsPng, decodesEveryPixelAndAlphaOfAForeignPng)
{
    const auto image = decodePng (rgbaPng, sizeof (rgbaPng));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 3);
    EXPECT_EQ (image.getHeight(), 2);
    // Fatal rather than a mere expectation, since expectPixelNear reads the pixels as ARGB.
    ASSERT_EQ (image.getFormat(), juce::Image::ARGB);
    // The default is false, so a decoder that never sets the property fails here too.
    EXPECT_TRUE ((bool) image.getProperties()->getWithDefault ("originalImageHadAlpha", false));

    // Premultiplication may round the last bit differently from JUCE's own.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const auto* p = rgbaPixels[y][x];
            expectPixelNear (image, x, y, premultiplied (p[0], p[1], p[2], p[3]), 1);
        }
}

// Without alpha there is no premultiplication and no rounding, so the colours must match exactly.
TEST (WindowsPng, anOpaquePngBecomesAnImageWithoutAlpha)
{
    const auto image = decodePng (rgbPng, sizeof (rgbPng));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getFormat(), juce::Image::RGB);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (255, 0, 0));
    EXPECT_EQ (image.getPixelAt (1, 0), juce::Colour (0, 255, 0));
    EXPECT_EQ (image.getPixelAt (0, 1), juce::Colour (0, 0, 255));
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colour (12, 34, 56));
}

TEST (WindowsPng, dunesArtworkDecodesPixelForPixel)
{
    struct Resource { const char* name; const char* data; int size; };
    const Resource artwork[] = {
        { "knob_macro_180.png", DuneBinaryData::knob_macro_180_png, DuneBinaryData::knob_macro_180_pngSize },
        { "big_knob_scale_white.png", DuneBinaryData::big_knob_scale_white_png, DuneBinaryData::big_knob_scale_white_pngSize },
        { "small_scale_white.png", DuneBinaryData::small_scale_white_png, DuneBinaryData::small_scale_white_pngSize },
    };

    for (const auto& resource : artwork)
    {
        SCOPED_TRACE (resource.name);
        int width = 0, height = 0;
        const auto expected = decodeRgbaPngIndependently (resource.data, (size_t) resource.size, width, height);
        // An unsupported PNG gives an empty vector but a non-zero width and height, so it fails
        // here instead of being read out of bounds below.
        ASSERT_EQ (expected.size(), (size_t) width * (size_t) height * 4) << "the artwork is 8-bit RGBA";

        // Unlike decodePng, this leaves JUCE to recognise the format from the data.
        const auto image = juce::ImageCache::getFromMemory (resource.data, resource.size);
        ASSERT_TRUE (image.isValid());
        ASSERT_EQ (image.getWidth(), width);
        ASSERT_EQ (image.getHeight(), height);
        ASSERT_EQ (image.getFormat(), juce::Image::ARGB);

        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        // Mismatches are counted, so a broken decoder gives one failure per image and not one per
        // pixel.
        int differing = 0, drawn = 0;

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto* e = expected.data() + ((size_t) y * (size_t) width + (size_t) x) * 4;
                // The independent decoding stores r, g, b, a, while premultiplied() takes alpha
                // first.
                const auto want = premultiplied (e[3], e[0], e[1], e[2]);
                const auto got = *reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
                const auto within1 = [] (int a, int b) { return std::abs (a - b) <= 1; };

                drawn += e[3] > 0 ? 1 : 0;
                differing += (within1 (got.getAlpha(), want.getAlpha()) && within1 (got.getRed(), want.getRed())
                              && within1 (got.getGreen(), want.getGreen()) && within1 (got.getBlue(), want.getBlue())) ? 0 : 1;
            }

        EXPECT_EQ (differing, 0) << "pixels unlike the independent decoding";
        // Two blank decodings would agree with each other, so the count of visible pixels is
        // checked as well.
        EXPECT_GT (drawn, 1000) << "the artwork is not an empty canvas";
    }
}

TEST (WindowsPng, writtenImagesReadBackUnchanged)
{
    // The fixed seed repeats the same pixels on every run.
    juce::Random random (42);

    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        // A 37-pixel RGB row is 111 bytes, not a multiple of four, so confusing row length with
        // row stride would show up as shifted pixels.
        juce::Image original (format, 37, 11, true);

        for (int y = 0; y < original.getHeight(); ++y)
            for (int x = 0; x < original.getWidth(); ++x)
                original.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt())
                                               .withAlpha (format == juce::Image::ARGB ? (juce::uint8) random.nextInt (256) : (juce::uint8) 255));

        juce::MemoryOutputStream written;
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (original, written));
        const auto read = decodePng (written.getData(), written.getDataSize());
        ASSERT_TRUE (read.isValid());
        // The alpha channel must neither be lost nor added on the way through the file.
        EXPECT_EQ (read.getFormat(), format);

        const juce::Image::BitmapData expected (original, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < original.getHeight(); ++y)
            for (int x = 0; x < original.getWidth(); ++x)
            {
                // For ARGB this is the unpremultiplied colour, so it is premultiplied again below.
                // The image read back is converted to ARGB because expectPixelNear cannot read
                // three-byte RGB pixels.
                const auto colour = expected.getPixelColour (x, y);
                // An unpremultiplied round trip of a faint pixel may move a channel by one step.
                expectPixelNear (read.convertedToFormat (juce::Image::ARGB), x, y,
                                 premultiplied (colour.getAlpha(), colour.getRed(), colour.getGreen(), colour.getBlue()), 1);
            }
    }
}

TEST (WindowsJpeg, writesAndReadsBackAtTheRequestedQuality)
{
    juce::Image original (juce::Image::RGB, 64, 32, true);
    {
        juce::Graphics g (original);
        g.fillAll (juce::Colour (200, 60, 20));
        g.setColour (juce::Colour (20, 90, 220));
        // The colours meet at x = 32, a multiple of JPEG's 8- and 16-pixel blocks, so each block
        // holds a single flat colour.
        g.fillRect (32, 0, 32, 32);
    }

    juce::MemoryOutputStream low, high;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.2f);
    ASSERT_TRUE (jpeg.writeImageToStream (original, low));
    jpeg.setQuality (0.95f);
    ASSERT_TRUE (jpeg.writeImageToStream (original, high));
    // Wine's JPEG encoder ignores the quality option; Windows' honours it.
    if (! runsUnderWine())
        EXPECT_LT (low.getDataSize(), high.getDataSize()) << "quality reaches the encoder";

    juce::MemoryInputStream stream (high.getData(), high.getDataSize(), false);
    ASSERT_TRUE (juce::JPEGImageFormat().canUnderstand (stream));
    // Recognising the format consumes bytes from the stream, so it is rewound before decoding.
    stream.setPosition (0);
    const auto read = juce::JPEGImageFormat().decodeImage (stream);
    ASSERT_TRUE (read.isValid());
    EXPECT_EQ (read.getWidth(), 64);
    EXPECT_EQ (read.getHeight(), 32);

    // One sample from the middle row of each half, well away from the edge between the colours.
    // The tolerance of 12 allows for lossy compression.
    for (const auto& [x, expected] : { std::pair { 8, juce::Colour (200, 60, 20) }, std::pair { 56, juce::Colour (20, 90, 220) } })
    {
        const auto actual = read.getPixelAt (x, 16);
        EXPECT_NEAR (actual.getRed(), expected.getRed(), 12) << x;
        EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 12) << x;
        EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 12) << x;
    }
}

TEST (WindowsPng, damagedDataGivesNoImageAndNoCrash)
{
    juce::MemoryBlock noise (2048);
    juce::Random random (7);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    EXPECT_FALSE (decodePng (noise.getData(), noise.getSize()).isValid());
    EXPECT_FALSE (decodePng (rgbaPng, 0).isValid());
    // Twenty bytes end just after the width, before the height.
    EXPECT_FALSE (decodePng (rgbaPng, 20).isValid()) << "a header cut short";

    // A PNG whose pixel data is cut short: whatever comes back, nothing breaks.
    const auto cut = decodePng (DuneBinaryData::knob_macro_180_png, DuneBinaryData::knob_macro_180_pngSize / 2);
    // Both outcomes are accepted: no image, or a partial one that still has the full width from
    // the header.
    if (cut.isValid())
        EXPECT_EQ (cut.getWidth(), pngHeaderSize (DuneBinaryData::knob_macro_180_png).first);

    // The same noise through JUCE's format detection, where no format may claim it and produce an
    // image.
    EXPECT_FALSE (juce::ImageFileFormat::loadFrom (noise.getData(), noise.getSize()).isValid());
}
