#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <map>

namespace dune
{
/** Which preset the user chose last, factory or their own, and the values it set, so that the
    preset box can name it and mark it modified once a parameter moves away from it.

    "Modified" compares the live values with the ones the preset set, for the parameters that
    preset sets (a factory preset leaves Trigger, Invert and Auto-Gain alone, so those never
    count against it). Moving a knob back to the preset's value therefore clears the mark, and
    host automation, A/B and resets count like any other change. A restored project brings
    back the user preset's name and whether it was modified; its values come from the project,
    never from the file, which may have changed or gone.

    Message thread; the lock only guards against hosts that save state from other threads. */
class PresetSelection
{
public:
    /** A factory preset was applied: its plain values, by parameter id. */
    void chooseFactory (const std::map<juce::String, float>& values, const juce::AudioProcessorValueTreeState& tree);

    /** A user preset was applied: its name and the plain values it set. */
    void chooseUser (const juce::String& name, const std::map<juce::String, float>& values,
                     const juce::AudioProcessorValueTreeState& tree);

    /** The chosen user preset's file got a new name; the values it set stay the reference. */
    void rename (const juce::String& newName);

    /** A restored state: the user preset name it recorded (empty for a factory preset), whether
        it was modified then, and the factory preset's values when the state names one. The
        tree must hold the restored values already. */
    void restore (const juce::String& userPresetName, bool wasModified,
                  const std::map<juce::String, float>& factoryValues,
                  const juce::AudioProcessorValueTreeState& tree);

    /** Empty while a factory preset is the choice. */
    juce::String getUserPresetName() const;

    bool isModified (const juce::AudioProcessorValueTreeState& tree) const;

    /** Changes with every choice and restore, so the editor can tell that the box needs a new
        text without comparing names on every tick. */
    int getChangeCount() const noexcept { return changeCount.load(); }

private:
    void setReference (const juce::String& name, const std::map<juce::String, float>& values,
                       const juce::AudioProcessorValueTreeState& tree, bool unknownBase);

    mutable juce::CriticalSection lock;
    juce::String userPresetName;
    std::map<juce::String, float> reference;    // normalised values the preset set
    bool modifiedAtRestore = false;             // a project saved modified: no reference to compare with
    std::atomic<int> changeCount { 0 };
};
} // namespace dune
