#include "AbCompare.h"

namespace dune
{
AbCompare::AbCompare (juce::AudioProcessorValueTreeState& t)
    : tree (t)
{
    slots[0] = tree.copyState();
    slots[1] = slots[0].createCopy();
}

void AbCompare::switchSlot()
{
    slots[(size_t) active] = tree.copyState();
    active = 1 - active;
    // The slot keeps its own copy, so later changes to the live tree never reach it.
    tree.replaceState (slots[(size_t) active].createCopy());
}

void AbCompare::copyToOther()
{
    slots[(size_t) (1 - active)] = tree.copyState();
}
} // namespace dune
