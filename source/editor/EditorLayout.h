#pragma once

#include "ControlTable.h"

#include "plugin/SavedState.h"
#include "gui/FrameLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace dune
{
/** Fixed numbers of the editor's design canvas, in logical pixels before the UI scale. */
namespace Canvas
{
    inline constexpr int width = 900;
    inline constexpr int closedHeight = 716;
    // The ADVANCED panel adds its 128-pixel region plus the 8-pixel gap above it.
    inline constexpr int advancedPanelHeight = 128;
    inline constexpr int openHeight = closedHeight + advancedPanelHeight + 8;
    inline constexpr float minScale = kMinUiScale;

    inline constexpr int heightFor (bool advancedOpen) noexcept { return advancedOpen ? openHeight : closedHeight; }
} // namespace Canvas

/** The scale a window shows for the user's `requested` scale (already clamped) on a display
    whose work area is `userArea`, for a canvas `canvasHeight` logical pixels high and
    `Canvas::width` wide: min (requested, max (fit, smallest scale)). A display too small even
    for the smallest scale gets the smallest scale; an empty work area (no display) fits nothing
    and keeps the request. */
float fitUiScale (float requested, juce::Rectangle<int> userArea, int canvasHeight) noexcept;

/** Where every scaled child of the editor goes, in canvas pixels. Pure arithmetic on the
    frame's regions, so every bound can be checked without a window. */
struct EditorLayout
{
    embervault::gui::FrameLayout regions;
    juce::Rectangle<int> frame, brandLogo, productLabel;
    juce::Rectangle<int> presetBox, abButton, copyButton, helpButton, menuButton;
    juce::Rectangle<int> inputMeter, outputMeter, visualiser;
    juce::Rectangle<int> gainReductionReadout, outputReadout;
    juce::Rectangle<int> advancedButton, triggerBox, statusChip;

    // Only set while the advanced panel has a size.
    bool hasAdvancedPanel = false;
    std::array<juce::Rectangle<int>, kNumAdvancedSections> sectionTitles;  // in kAdvancedSections' order
    std::array<juce::Rectangle<int>, kNumAdvancedSections - 1> separators;

    /** The cells of each region (indexed by ControlRegion), left to right: one per row of the
        control table that sits there. The advanced regions have none while the panel is closed. */
    std::array<std::vector<juce::Rectangle<int>>, kNumControlRegions> cells;

    /** A region's cell; empty for a cell that does not exist. */
    juce::Rectangle<int> cellFor (ControlRegion region, int cell) const noexcept;
    juce::Rectangle<int> boundsFor (const ControlRow& row) const noexcept { return cellFor (row.region, cellInRegion (row)); }
};

/** Lays the editor out inside `area` (the unscaled canvas) for a frame whose extra panel is
    `extraPanelHeight` high. */
EditorLayout computeEditorLayout (juce::Rectangle<int> area, int extraPanelHeight);
} // namespace dune
