#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace dune
{
/** The header's preset selector: a combo box whose popup also offers the user-preset actions
    below the presets. The actions live only in the popup, never among the box's items, so the
    arrow keys step through presets and can never land on "Delete". */
class PresetBox : public juce::ComboBox
{
public:
    /** Called before the popup is built, so the list can be read again from the folder. */
    std::function<void()> onPopupOpening;
    /** Adds the action entries (ids outside the box's item ids) below a separator. */
    std::function<void (juce::PopupMenu&)> addActions;
    /** Runs an action entry the user chose. */
    std::function<void (int actionId)> onAction;

    /** Opens the popup (mouse, keyboard or accessibility). */
    void showPopup() override;

    /** What the popup would show, for the opening hooks and tests. */
    juce::PopupMenu buildPopup();

private:
    void popupFinished (int result);
};
} // namespace dune
