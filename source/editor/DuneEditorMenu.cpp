// The header's working tools: the SET menu and its actions, the preset selector and A/B compare.

#include "DuneEditor.h"
#include "SettingsMenu.h"

#include "release/ReleaseSettings.h"
#include "release/UrlLauncher.h"

namespace dune
{
// Built afresh for each opening from the processor's current response times and the requested UI
// scale, so nothing has to keep an open or stored menu up to date.
juce::PopupMenu DuneEditor::buildSettingsMenu() const
{
    return SettingsMenu::build ({ processor.getGrResponseMs(), processor.getOutResponseMs(), getRequestedUiScale(),
                                  juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType) });
}

void DuneEditor::showSettingsMenu()
{
    // The menu is asynchronous: this method returns while it is still open, and the editor may be
    // destroyed before a choice arrives. The safe pointer then reads null and the result is
    // dropped, where a captured `this` would dangle.
    juce::Component::SafePointer<DuneEditor> safeThis (this);

    buildSettingsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&menuButton),
                                       [safeThis] (int id) {
                                           if (auto* editor = safeThis.getComponent())
                                               editor->handleMenuResult (id);
                                       });
}

void DuneEditor::handleMenuResult (int id)
{
    using namespace SettingsMenu;

    // The first match wins. The response and size helpers are tested for holding an index, not for
    // a non-zero one, so the first option of a list, index 0, still matches. The index is
    // dereferenced only inside its own branch.
    if (id == helpId)
        showHelp (0);
    else if (id == aboutId)
        showHelp (3);
    else if (const auto gr = responseIndexFor (id, grResponseBaseId))
        processor.setGrResponseMs (meteringResponseOptions[(size_t) *gr].milliseconds);
    else if (const auto out = responseIndexFor (id, outResponseBaseId))
        processor.setOutResponseMs (meteringResponseOptions[(size_t) *out].milliseconds);
    else if (const auto size = uiSizeIndexFor (id))
        applyUiScale (uiSizeOptions[(size_t) *size].scale);
    else if (id == resetId)
        resetAllToDefault();
    else if (id == websiteId)
        openWebsite();
    else if (id == copySupportInfoId)
        copySupportInfo();
    // 0 (dismissed), the disabled product line and unknown ids do nothing.
}

void DuneEditor::resetAllToDefault()
{
    for (auto* parameter : processor.getParameters())
    {
        // The begin and end calls bracket the change as one complete gesture, which hosts rely on
        // when recording automation. getDefaultValue is normalised, which is what
        // setValueNotifyingHost expects.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        parameter->endChangeGesture();
    }

    // These go through the same setters as the menu's response entries.
    processor.setGrResponseMs (kDefaultResponseMs);
    processor.setOutResponseMs (kDefaultResponseMs);
}

juce::String DuneEditor::makeSupportInfo() const
{
    const double sampleRate = processor.getSampleRate();
    const double bpm = processor.getHostBpm();

    juce::StringArray lines;
    lines.add (quillbourne::release::makerNameCaps() + " " + quillbourne::release::productName() + " "
               + quillbourne::release::productVersion() + " ("
               + juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType) + ")");
    lines.add ("OS: " + juce::SystemStats::getOperatingSystemName() + " (64-bit)");
    lines.add ("Host: " + juce::String (juce::PluginHostType().getHostDescription()));
    // A rate of 0 prints as n/a; 44100.0 prints as 44100 Hz.
    lines.add ("Sample rate: " + (sampleRate > 0.0 ? juce::String (juce::roundToInt (sampleRate)) + " Hz" : juce::String ("n/a")));
    lines.add ("Block size: " + juce::String (processor.getBlockSize()) + " samples");
    // A NaN or infinite tempo prints as 0.0; 127.96 prints as 128.0.
    lines.add ("Host tempo: " + juce::String (std::isfinite (bpm) ? bpm : 0.0, 1) + " BPM");
    lines.add ("UI size: " + juce::String (juce::roundToInt (getRequestedUiScale() * 100.0f)) + " %");
    return lines.joinIntoString ("\n");
}

void DuneEditor::copySupportInfo()
{
    juce::SystemClipboard::copyTextToClipboard (makeSupportInfo());
}

void DuneEditor::openWebsite()
{
    quillbourne::release::openWebPage (quillbourne::release::websiteBaseUrl());
}

void DuneEditor::presetBoxChanged()
{
    const int id = presetBox.getSelectedId();
    // JUCE reports 0 when nothing is selected. Otherwise the user presets are asked first: when
    // choose returns true, the index-based path below must not run.
    if (id < 1 || userPresets->choose (id))
        return;

    // Box ids start at 1 because JUCE reserves 0, while preset indices start at 0: id 1 is preset
    // 0.
    shownPreset = id - 1;
    processor.selectPresetFromEditor (id - 1);
    userPresets->refresh (true);
}

void DuneEditor::switchAbSlot()
{
    // The switch comes first, so the name read afterwards is that of the slot now active.
    abCompare.switchSlot();
    abButton.setButtonText (abCompare.getActiveName());
}

void DuneEditor::copyToOtherSlot()
{
    abCompare.copyToOther();
}
} // namespace dune
