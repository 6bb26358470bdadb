#include "CoverageRasteriser.h"

#include <cmath>

// SSE2 blends four pixels at a time on every x86-64 build; elsewhere the same arithmetic runs
// one pixel at a time.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    #define EMBERVAULT_BLEND_SSE2 1
    #include <emmintrin.h>
#else
    #define EMBERVAULT_BLEND_SSE2 0
#endif

namespace embervault::gui
{
namespace
{
    /** Index of the lowest set bit of a non-zero word (de Bruijn multiplication: portable and
        branch-free). */
    int lowestSetBit (uint64_t bits) noexcept
    {
        static constexpr int positions[64] = {
             0,  1, 48,  2, 57, 49, 28,  3, 61, 58, 50, 42, 38, 29, 17,  4,
            62, 55, 59, 36, 53, 51, 43, 22, 45, 39, 33, 30, 24, 18, 12,  5,
            63, 47, 56, 27, 60, 41, 37, 16, 54, 35, 52, 21, 44, 32, 23, 11,
            46, 26, 40, 15, 34, 20, 31, 10, 25, 14, 19,  9, 13,  8,  7,  6
        };
        return positions[((bits & (~bits + 1)) * 0x03f79d71b4cb0a89ull) >> 58];
    }
} // namespace

void CoverageRasteriser::setSize (int newWidth, int newHeight)
{
    width = juce::jmax (newWidth, 0);
    height = juce::jmax (newHeight, 0);
    stride = width + 2;
    marksStride = stride / 64 + 1;

    const auto numCells = (size_t) stride * (size_t) height;
    const auto numWords = (size_t) marksStride * (size_t) height;
    if (cells.size() < numCells)
        cells.resize (numCells);
    if (marks.size() < numWords)
        marks.resize (numWords);

    std::fill (cells.begin(), cells.begin() + (std::ptrdiff_t) numCells, 0.0f);
    std::fill (marks.begin(), marks.begin() + (std::ptrdiff_t) numWords, uint64_t { 0 });
    touchedTop = height;
    touchedBottom = 0;
}

int CoverageRasteriser::takeNextMark (int y, int cell) noexcept
{
    if (cell >= stride)
        return -1;

    uint64_t* const words = marks.data() + (size_t) y * (size_t) marksStride;
    int word = cell >> 6;
    uint64_t bits = words[word] & (~uint64_t { 0 } << (cell & 63));

    for (;;)
    {
        if (bits != 0)
        {
            words[word] = bits & (bits - 1); // the marks before it were taken already
            return word * 64 + lowestSetBit (bits);
        }

        words[word] = 0;

        if (++word >= marksStride)
            return -1;

        bits = words[word];
    }
}

namespace
{
    /** Blends one premultiplied colour over a span of pixels, with exactly the arithmetic of
        juce::PixelARGB::blend: each channel becomes min (255, src + (dst × (256 − src alpha)) / 256). */
    void blendSpan (juce::PixelARGB* pixels, int count, juce::PixelARGB colour) noexcept
    {
        int x = 0;
       #if EMBERVAULT_BLEND_SSE2
        const auto zero = _mm_setzero_si128();
        const auto source = _mm_unpacklo_epi8 (_mm_set1_epi32 ((int) colour.getNativeARGB()), zero);
        const auto keep = _mm_set1_epi16 ((short) (256 - colour.getAlpha()));

        for (; x + 4 <= count; x += 4)
        {
            auto* const at = reinterpret_cast<__m128i*> (pixels + x);
            const auto destination = _mm_loadu_si128 (at);
            const auto low = _mm_add_epi16 (_mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (destination, zero), keep), 8), source);
            const auto high = _mm_add_epi16 (_mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (destination, zero), keep), 8), source);
            _mm_storeu_si128 (at, _mm_packus_epi16 (low, high));
        }
       #endif

        for (; x < count; ++x)
            pixels[x].blend (colour);
    }

    /** A run of pixels sharing one coverage level, blended as juce::PixelARGB::blend (src, level)
        blends each of them. */
    forcedinline void blendRun (juce::PixelARGB* pixels, int start, int end, juce::PixelARGB colour, int level) noexcept
    {
        if (end - start < 4)
        {
            if (level >= 255)
                for (int x = start; x < end; ++x)
                    pixels[x].blend (colour);
            else
                for (int x = start; x < end; ++x)
                    pixels[x].blend (colour, (juce::uint32) level);
            return;
        }

        if (level < 255)
        {
            // The colour scaled by the level, exactly as that blend scales it.
            juce::PixelARGB scaled (0, 0, 0, 0);
            scaled.blend (colour, (juce::uint32) level);
            colour = scaled;
        }

        blendSpan (pixels + start, end - start, colour);
    }
} // namespace

void CoverageRasteriser::blendRow (int y, juce::PixelARGB* pixels, int columns, juce::PixelARGB colour) noexcept
{
    float* const row = cells.data() + (size_t) y * (size_t) stride;
    uint64_t* const words = marks.data() + (size_t) y * (size_t) marksStride;
    float winding = 0.0f;
    int runStart = 0, runLevel = 0;

    // Each marked cell changes the coverage; the unmarked cells after it share its coverage.
    for (int word = 0; word < marksStride; ++word)
    {
        uint64_t bits = words[word];

        if (bits == 0)
            continue;

        words[word] = 0;

        do
        {
            const int cell = word * 64 + lowestSetBit (bits);
            bits &= bits - 1;

            if (runLevel > 0)
                blendRun (pixels, runStart, juce::jmin (cell, columns), colour, runLevel);

            winding += row[cell];
            row[cell] = 0.0f;
            runLevel = coverageLevel (winding);
            runStart = cell;

            if (runLevel == 0)
                winding = 0.0f; // drop rounding residue: the next marked cell starts afresh
        }
        while (bits != 0);
    }

    if (runLevel > 0)
        blendRun (pixels, runStart, columns, colour, runLevel);
}

void CoverageRasteriser::clearRows (int firstRow, int endRow) noexcept
{
    for (int y = juce::jmax (firstRow, 0); y < juce::jmin (endRow, height); ++y)
    {
        float* const row = cells.data() + (size_t) y * (size_t) stride;
        for (int cell = takeNextMark (y, 0); cell >= 0; cell = takeNextMark (y, cell + 1))
            row[cell] = 0.0f;
    }
}

forcedinline void CoverageRasteriser::markCells (int y, int firstCell, int count) noexcept
{
    uint64_t* const words = marks.data() + (size_t) y * (size_t) marksStride;
    const int bit = firstCell & 63;

    if (bit + count <= 64)
    {
        words[firstCell >> 6] |= (~uint64_t { 0 } >> (64 - count)) << bit;
        return;
    }

    for (int cell = firstCell; cell < firstCell + count; ++cell)
        words[cell >> 6] |= uint64_t { 1 } << (cell & 63);
}

forcedinline void CoverageRasteriser::accumulate (int y, float from, float to, float d) noexcept
{
    // The signed area the edge's piece in row y (from x = from to x = to, with height d) adds to
    // each cell of the row: a cell's area is what lies right of the edge within it.
    float* const row = cells.data() + (size_t) y * (size_t) stride;
    const float left = juce::jmin (from, to), right = juce::jmax (from, to);
    const int leftCell = (int) left; // both are ≥ 0 here, so truncation is the floor

    if (right <= (float) (leftCell + 1))
    {
        // Within one pixel column: the area right of the piece's mean position.
        const float mean = 0.5f * (from + to) - (float) leftCell;
        row[leftCell] += d - d * mean;
        row[leftCell + 1] += d * mean;
        markCells (y, leftCell, 2);
        return;
    }

    // Across several columns: a ramp of 1 / (width of the crossing) per column.
    const int rightCell = (float) (int) right < right ? (int) right + 1 : (int) right;
    const float s = 1.0f / (right - left);
    const float leftFraction = left - (float) leftCell;
    const float firstArea = 0.5f * s * (1.0f - leftFraction) * (1.0f - leftFraction);
    const float rightFraction = right - (float) rightCell + 1.0f;
    const float lastArea = 0.5f * s * rightFraction * rightFraction;

    row[leftCell] += d * firstArea;

    if (rightCell == leftCell + 2)
    {
        row[leftCell + 1] += d * (1.0f - firstArea - lastArea);
    }
    else
    {
        const float secondArea = s * (1.5f - leftFraction);
        row[leftCell + 1] += d * (secondArea - firstArea);

        for (int cell = leftCell + 2; cell < rightCell - 1; ++cell)
            row[cell] += d * s;

        const float beforeLast = secondArea + (float) (rightCell - leftCell - 3) * s;
        row[rightCell - 1] += d * (1.0f - beforeLast - lastArea);
    }

    row[rightCell] += d * lastArea;
    markCells (y, leftCell, rightCell - leftCell + 1);
}

void CoverageRasteriser::addEdge (float x0, float y0, float x1, float y1) noexcept
{
    // (v − v) is 0 for every finite v and NaN otherwise: one test for all four coordinates.
    if ((x0 - x0) + (y0 - y0) + (x1 - x1) + (y1 - y1) != 0.0f || y0 == y1)
        return;

    // Walk downwards; the direction gives the sign of the winding.
    float direction = 1.0f;
    if (y0 > y1)
    {
        std::swap (x0, x1);
        std::swap (y0, y1);
        direction = -1.0f;
    }

    const auto bottom = (float) height;
    if (y1 <= 0.0f || y0 >= bottom)
        return;

    if (y0 < 0.0f || y1 > bottom)
    {
        const float dxdy = (x1 - x0) / (y1 - y0);

        if (y0 < 0.0f)
        {
            x0 -= y0 * dxdy;
            y0 = 0.0f;
        }

        if (y1 > bottom)
        {
            x1 -= (y1 - bottom) * dxdy;
            y1 = bottom;
        }
    }

    // Clipping a point to the left or right edge keeps the winding it adds to the pixels inside;
    // most edges lie inside and skip it.
    const auto right = (float) width;
    const bool inside = juce::jmin (x0, x1) >= 0.0f && juce::jmax (x0, x1) <= right;
    const auto clampX = [inside, right] (float value)
    {
        return inside ? value : (value < 0.0f ? 0.0f : (value > right ? right : value));
    };

    const int firstRow = (int) y0;
    const int endRow = juce::jmin (height, (float) (int) y1 < y1 ? (int) y1 + 1 : (int) y1);
    touchedTop = juce::jmin (touchedTop, firstRow);
    touchedBottom = juce::jmax (touchedBottom, endRow);

    if (endRow - firstRow == 1)
    {
        // The many tiny edges of flattened curves lie within one row.
        accumulate (firstRow, clampX (x0), clampX (x1), (y1 - y0) * direction);
        return;
    }

    // The first and last rows may be partly crossed; every row between is crossed whole.
    const float dxdy = (x1 - x0) / (y1 - y0);
    const int lastRow = endRow - 1;
    const float firstHeight = (float) (firstRow + 1) - y0;
    float x = x0 + dxdy * firstHeight;
    accumulate (firstRow, clampX (x0), clampX (x), firstHeight * direction);

    for (int y = firstRow + 1; y < lastRow; ++y)
    {
        const float xNext = x + dxdy;
        accumulate (y, clampX (x), clampX (xNext), direction);
        x = xNext;
    }

    accumulate (lastRow, clampX (x), clampX (x1), (y1 - (float) lastRow) * direction);
}

void CoverageRasteriser::addPath (const juce::Path& path, const juce::AffineTransform& toPixels)
{
    juce::PathFlatteningIterator it (path, toPixels);
    float startX = 0.0f, startY = 0.0f, endX = 0.0f, endY = 0.0f;
    bool open = false;

    const auto closeOpenSubPath = [&]
    {
        if (open && (endX != startX || endY != startY))
            addEdge (endX, endY, startX, startY);
        open = false;
    };

    while (it.next())
    {
        if (it.subPathIndex == 0)
        {
            closeOpenSubPath();
            startX = it.x1;
            startY = it.y1;
        }

        addEdge (it.x1, it.y1, it.x2, it.y2);
        endX = it.x2;
        endY = it.y2;
        open = ! it.closesSubPath;
    }

    closeOpenSubPath();
}

float CoverageRasteriser::coverageAt (int x, int y) const noexcept
{
    if (x < 0 || x >= width || y < 0 || y >= height)
        return 0.0f;

    const float* const row = cells.data() + (size_t) y * (size_t) stride;
    float winding = 0.0f;
    for (int cell = 0; cell <= x; ++cell)
        winding += row[cell];

    return juce::jmin (std::abs (winding), 1.0f);
}
} // namespace embervault::gui
