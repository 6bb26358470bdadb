#pragma once

#include "VisualiserDecorations.h"
#include "VisualiserGeometry.h"
#include "VisualiserLiveLayers.h"
#include "VisualiserState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace embervault::gui
{
/** The duck-lane display: four seconds of input and output envelopes with the removed band, the
    duck lane with its depth line, the scrolling cycle grid and the rail with the Length and Offset
    handles. It is also a control: dragging the lane sets Amount, dragging the handles sets Length
    and Offset, each drag one gesture reported through the three callbacks. It never reads the
    processor; the editor hands it a VisualiserState. */
class DuneVisualiser : public juce::Component
{
public:
    enum class Highlight
    {
        none,
        lengthHover,
        lengthDrag,
        offsetHover,
        offsetDrag
    };

    DuneVisualiser (juce::Colour accentColour, juce::Colour inputColour, juce::Colour outputColour);
    ~DuneVisualiser() override;

    void setState (const VisualiserState& newState);
    const VisualiserState& getState() const noexcept { return state; }

    void setLengthChoices (const juce::StringArray& names, const juce::Array<float>& beats);

    // Gesture callbacks; the int is a VisualiserTarget. Empty ones are not called.
    std::function<void (int)> onGestureStart;
    std::function<void (int, float)> onValueChange;
    std::function<void (int)> onGestureEnd;

    void paint (juce::Graphics&) override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusLost (FocusChangeType) override;

    // Observable interaction and cache state, for the editor's help and for tests.
    VisualiserZone getHoverZone() const noexcept { return hoverZone; }
    VisualiserZone getDragZone() const noexcept { return dragZone; }
    Highlight getHighlight() const noexcept { return highlight; }
    bool isDragging() const noexcept { return dragZone != VisualiserZone::none; }

    /** How many times the static background layer has been rendered. */
    int getBackgroundRenderCount() const noexcept { return backgroundRenderCount; }

    /** The storage of the five per-paint series buffers: it stays the same from paint to paint. */
    std::vector<const void*> getSeriesBufferAddresses() const;

    /** What a new state with only live changes (history, cycle position, depth, tags) repaints:
        the plotting area and what reaches just past it, never the rail. */
    juce::Rectangle<int> getLiveBounds() const noexcept;

    /** Tiles of the live layers drawn so far: new history draws only the few it touches. */
    int getLiveTilesDrawn() const noexcept { return liveLayers.getTilesDrawn(); }

    /** Rail and handle geometry for the current size and state (handles at their shown positions). */
    struct Handles
    {
        RailGeometry rail;
        juce::Point<float> lengthPoint, offsetPoint;
        juce::Rectangle<float> lengthBox, offsetBox;
    };

    Handles computeHandles() const noexcept;
    VisualiserLayout getLayout() const noexcept;

private:
    // Painting (DuneVisualiser.cpp, the rail and Amount handle in DuneVisualiserRail.cpp)
    void refreshBackground (float scale);
    void paintCycleGrid (juce::Graphics&, const VisualiserLayout&);
    void paintStartPrompt (juce::Graphics&, const VisualiserLayout&);
    void paintDepthLine (juce::Graphics&, juce::Rectangle<float> lane);
    void paintKeyThreshold (juce::Graphics&, juce::Rectangle<float> upper);
    void paintNow (juce::Graphics&, juce::Rectangle<float> area);
    void paintFocusChip (juce::Graphics&, juce::Rectangle<float> upper);
    void paintPausedPill (juce::Graphics&, juce::Rectangle<float> area);
    void paintRail (juce::Graphics&, const VisualiserLayout&);
    void paintAmountHandle (juce::Graphics&, juce::Rectangle<float> lane);
    int shownLengthIndex() const noexcept;
    float shownOffset() const noexcept;
    int numLengthChoices() const noexcept { return lengthNames.size(); }
    void rebuildLengthTexts();
    const juce::String& lengthBubbleText (int index) const; // "LENGTH " + the name and mark, clamped index
    const juce::String& lengthStripText (int index) const;  // the name and mark, clamped index

    // Interaction (DuneVisualiserInput.cpp)
    VisualiserZone zoneAt (juce::Point<float>) const noexcept;
    void applyHoverLook (VisualiserZone);
    void setCursorFor (VisualiserZone);
    void amountDragStep (juce::Point<float>);
    void cancelDrag();
    void sendGestureStart (VisualiserTarget);
    void sendValue (VisualiserTarget, float);
    void sendGestureEnd (VisualiserTarget);

    juce::Colour accent, inputColour, outputColour;
    VisualiserState state;
    juce::StringArray lengthNames { "1/32", "1/16", "1/8", "1/4", "1/2" };
    juce::Array<float> lengthBeats { 0.125f, 0.25f, 0.5f, 1.0f, 2.0f };
    VisualiserFonts fonts;

    // Interaction state
    VisualiserZone hoverZone = VisualiserZone::none;
    VisualiserZone dragZone = VisualiserZone::none;
    Highlight highlight = Highlight::none;
    bool moved = false;
    float startX = 0.0f;
    float startAmount = 0.0f;
    int startLengthIndex = 0, currentLengthIndex = 0;
    float startOffset = 0.0f, currentOffset = 0.0f;
    juce::Point<float> lastMousePosition;

    // Static layer cache, at physical resolution
    juce::Image background;
    float backgroundScale = 0.0f;
    int backgroundRenderCount = 0;

    // The envelopes and the duck lane, kept from paint to paint and extended by the new history
    VisualiserLiveLayers liveLayers;

    // Per-paint storage, grown once and reused
    juce::Path gridPath, brightGridPath, depthDashes, thresholdDashes, promptPath, dashedPromptPath, trianglePath;

    // Texts that depend on the state or the choices, rebuilt only when their value changes
    juce::StringArray lengthBubbleTexts, lengthStripTexts;
    juce::String depthLabel;
    int depthLabelValue = 1;
    juce::String focusLabel;
    int focusLabelValue = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DuneVisualiser)
};
} // namespace embervault::gui
