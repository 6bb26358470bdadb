// Heap allocations while painting the duck-lane display. The display's own per-paint storage
// (the five series buffers, the paths, the label texts) is grown once, so after the first paint
// every paint of the same size allocates exactly as often as the one before: what remains is the
// framework's software renderer (edge tables, stroke outlines, gradient fills), which the display
// cannot avoid and whose count depends on the shapes drawn. Storage that grows, or is rebuilt
// only on some paints, breaks the equality.

#include "VisualiserTestStates.h"

#include "gui/DuneVisualiser.h"
#include "gui/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#if defined(__has_feature)
 #if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
  #define DUNE_NO_ALLOCATION_COUNTER 1
 #endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
 #define DUNE_NO_ALLOCATION_COUNTER 1
#endif

#ifndef DUNE_NO_ALLOCATION_COUNTER
namespace
{
thread_local bool countingAllocations = false;
thread_local long allocationCount = 0;
} // namespace

// Counted at malloc, which the framework's containers call directly and the standard operator
// new calls underneath. glibc lets a program replace malloc by defining these four; they
// forward to glibc's own.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size)
    {
        if (countingAllocations)
            ++allocationCount;

        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        if (countingAllocations)
            ++allocationCount;

        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        if (countingAllocations)
            ++allocationCount;

        return __libc_realloc (p, size);
    }

    void free (void* p) { __libc_free (p); }
}
#endif

namespace
{
using namespace embervault::gui;

long allocationsDuringPaint (DuneVisualiser& visualiser, float scale)
{
#ifdef DUNE_NO_ALLOCATION_COUNTER
    juce::ignoreUnused (visualiser, scale);
    return -1;
#else
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) visualiser.getWidth() * scale),
                       juce::roundToInt ((float) visualiser.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    allocationCount = 0;
    countingAllocations = true;
    visualiser.paint (g);
    countingAllocations = false;
    return allocationCount;
#endif
}
} // namespace

TEST (VisualiserAllocations, SteadyPaintsAllocateNoMoreThanThePaintBefore)
{
#ifdef DUNE_NO_ALLOCATION_COUNTER
    GTEST_SKIP() << "the sanitizer runtime owns operator new";
#endif
    DuneVisualiser visualiser (Palette::accent, Palette::input, Palette::output);
    visualiser.setSize (736, 252);

    auto state = visualiser_test_states::liveDuckState();
    state.focus = 0.5f;
    visualiser.setState (state);

    // The first paint grows the buffers, renders the background and fills the glyph caches.
    const auto first = allocationsDuringPaint (visualiser, 1.0f);

    // Under valgrind the tool's own allocator runs instead of these replacements.
    if (first == 0)
        GTEST_SKIP() << "the allocation counter is not active in this process";

    const auto second = allocationsDuringPaint (visualiser, 1.0f);
    EXPECT_LT (second, first);

    // Frames as the host plays: the cycle moves on and the grid scrolls.
    for (int frame = 0; frame < 8; ++frame)
    {
        state.cyclePhase = std::fmod (state.cyclePhase + 0.33f, 1.0f);
        state.cycleIndex += 1;
        visualiser.setState (state);
        EXPECT_EQ (allocationsDuringPaint (visualiser, 1.0f), second) << "frame " << frame;
    }

    // A wider display decimates into more buckets and grows the storage once, then is steady again.
    visualiser.setSize (1000, 252);
    allocationsDuringPaint (visualiser, 1.0f);
    const auto wide = allocationsDuringPaint (visualiser, 1.0f);
    EXPECT_EQ (allocationsDuringPaint (visualiser, 1.0f), wide);

    // At display scale 2, likewise.
    visualiser.setSize (736, 252);
    allocationsDuringPaint (visualiser, 2.0f);
    const auto doubled = allocationsDuringPaint (visualiser, 2.0f);
    EXPECT_EQ (allocationsDuringPaint (visualiser, 2.0f), doubled);

    std::cout << "[ info     ] allocations per steady paint inside the framework renderer: " << second
              << " at 736 x 252, " << doubled << " at scale 2\n";
}
