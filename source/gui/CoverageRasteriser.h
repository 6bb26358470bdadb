#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace embervault::gui
{
/** Anti-aliased path filling by exact signed-area accumulation, for shapes with thousands of
    short edges. Every edge adds the area it bounds to the cells of the scanlines it crosses and
    marks those cells; a running sum along each row then gives each pixel's coverage, and the runs
    between marked cells are blended whole. Unlike the framework's edge tables there is no
    per-scanline sort, so the cost grows with the edges' length and the pixels covered, not with
    how many edges cross a scanline.

    Fills follow the non-zero rule, like juce::Path by default: a pixel's coverage is the
    absolute accumulated winding area, at most 1. Open sub-paths are closed. The grid is reused:
    memory grows only when a larger size is set. */
class CoverageRasteriser
{
public:
    /** Sizes the grid in pixels and clears it. */
    void setSize (int width, int height);

    int getWidth() const noexcept  { return width; }
    int getHeight() const noexcept { return height; }

    /** Adds the path, mapped into grid pixels by the transform (flattened with the same tolerance
        the framework's renderer uses). Parts outside the grid are clipped; non-finite points are
        ignored. */
    void addPath (const juce::Path& path, const juce::AffineTransform& toPixels);

    /** Adds one straight edge in grid pixels, directed from (x0, y0) to (x1, y1). */
    void addEdge (float x0, float y0, float x1, float y1) noexcept;

    /** The coverage (0..1) of a pixel from everything added so far, for tests. */
    float coverageAt (int x, int y) const noexcept;

    /** Blends rowColour (y), a premultiplied colour per row, times each pixel's coverage into the
        target (whose top-left pixel is grid pixel 0, 0), then clears the grid for the next shape. */
    template <typename RowColour>
    void blendInto (const juce::Image::BitmapData& target, RowColour&& rowColour);

private:
    /** The coverage of an accumulated winding area as a blend level, 0..255, on the framework's
        scale: 256ths of a pixel, with a whole pixel (or more) at 255. */
    static int coverageLevel (float winding) noexcept
    {
        const float magnitude = winding < 0.0f ? -winding : winding;
        return magnitude >= 255.5f / 256.0f ? 255 : (int) (magnitude * 256.0f + 0.5f);
    }

    /** Adds the area of one edge's piece within row y, from x = from to x = to (both inside the
        grid), of signed height d. */
    void accumulate (int y, float from, float to, float d) noexcept;

    /** Marks count cells of row y from firstCell on. */
    void markCells (int y, int firstCell, int count) noexcept;

    /** The first marked cell of row y at or after cell, or −1; clears the marks it passes. */
    int takeNextMark (int y, int cell) noexcept;

    /** Blends one row of cells into its pixels and clears the row. */
    void blendRow (int y, juce::PixelARGB* pixels, int columns, juce::PixelARGB colour) noexcept;

    void clearRows (int firstRow, int endRow) noexcept;

    int width = 0, height = 0, stride = 2, marksStride = 1;
    std::vector<float> cells;     // stride = width + 2 cells per row: edges at x = width write one past it
    std::vector<uint64_t> marks;  // one bit per cell: an edge added area there
    int touchedTop = 0, touchedBottom = 0; // rows touched since the last blend: [touchedTop, touchedBottom)
};

template <typename RowColour>
void CoverageRasteriser::blendInto (const juce::Image::BitmapData& target, RowColour&& rowColour)
{
    jassert (target.pixelFormat == juce::Image::ARGB);
    const int top = juce::jmax (touchedTop, 0);
    const int rows = target.pixelFormat == juce::Image::ARGB ? juce::jmin (touchedBottom, height, target.height) : top;
    const int columns = juce::jmin (width, target.width);

    for (int y = top; y < rows; ++y)
        blendRow (y, reinterpret_cast<juce::PixelARGB*> (target.getLinePointer (y)), columns, rowColour (y));

    clearRows (juce::jmax (rows, top), touchedBottom); // rows the target did not reach
    touchedTop = height;
    touchedBottom = 0;
}
} // namespace embervault::gui
