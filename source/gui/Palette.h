#pragma once

#include <juce_graphics/juce_graphics.h>

namespace embervault::gui
{
/** The product's colours. All are opaque; translucency is applied where a colour is used
    (withAlpha replaces the alpha channel). */
namespace Palette
{
    inline const juce::Colour black         { 0xff000000 }; // bottom of gradients, meter body, press shade
    inline const juce::Colour panel         { 0xff0b0b0c }; // section panels, tags, bubbles
    inline const juce::Colour surface       { 0xff141416 }; // button, readout and chip bodies
    inline const juce::Colour track         { 0xff1c1c1f }; // empty track of a readout bar
    inline const juce::Colour outline       { 0xff2a2a2e }; // borders; the knob's track arc
    inline const juce::Colour outlineMuted  { 0xff3a3a40 }; // unlit LED ring, paused pill border
    inline const juce::Colour textDim       { 0xff6a6a70 }; // inactive values, captions, ticks
    inline const juce::Colour textSecondary { 0xffa0a0a6 }; // knob names, secondary lines
    inline const juce::Colour textPrimary   { 0xfff4f5f6 }; // values, lit text, grid lines
    inline const juce::Colour accent        { 0xfff8701c }; // the product's orange
    inline const juce::Colour input         { 0xff20b8e8 }; // input signal, the IN meter
    inline const juce::Colour output        { 0xffd8d8d8 }; // output signal, the OUTPUT readout
    inline const juce::Colour alert         { 0xffff3b4e }; // clip latch, "OVER", "SIGNAL FIXED"
    inline const juce::Colour caution       { 0xffd65a0f }; // "BUFFER SAFE"
    inline const juce::Colour midi          { 0xffff8a3d }; // "MIDI TRIG"
    inline const juce::Colour safe          { 0xff2ed47a }; // the status chip's initial "SAFE"
} // namespace Palette
} // namespace embervault::gui
