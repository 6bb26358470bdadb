#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace dune
{
/** A/B compare: two whole settings snapshots of a parameter tree, one of which is live. Both
    start as copies of the tree as it is when the compare is made. Presets and host automation
    change only the live tree; the slots change only through the two actions here. */
class AbCompare
{
public:
    explicit AbCompare (juce::AudioProcessorValueTreeState& tree);

    /** Stores the live settings in the active slot and makes the other slot live. */
    void switchSlot();

    /** Copies the live settings into the other slot; the live one stays active. */
    void copyToOther();

    int getActiveSlot() const noexcept { return active; }
    /** "A" or "B", as the header button shows it. */
    juce::String getActiveName() const { return active == 0 ? "A" : "B"; }
    const juce::ValueTree& getSlot (int index) const noexcept { return slots[(size_t) juce::jlimit (0, 1, index)]; }

private:
    juce::AudioProcessorValueTreeState& tree;
    std::array<juce::ValueTree, 2> slots;
    int active = 0;
};
} // namespace dune
