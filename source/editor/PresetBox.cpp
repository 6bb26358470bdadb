#include "PresetBox.h"

namespace dune
{
juce::PopupMenu PresetBox::buildPopup()
{
    juce::PopupMenu menu;
    const auto selected = getSelectedId();

    for (juce::PopupMenu::MenuItemIterator it (*getRootMenu()); it.next();)
    {
        auto item = it.getItem();

        if (item.itemID != 0)
            item.isTicked = item.itemID == selected;

        menu.addItem (item);
    }

    if (addActions != nullptr)
    {
        menu.addSeparator();
        addActions (menu);
    }

    return menu;
}

void PresetBox::showPopup()
{
    if (onPopupOpening != nullptr)
        onPopupOpening();

    auto menu = buildPopup();
    menu.setLookAndFeel (&getLookAndFeel());

    juce::Component::SafePointer<PresetBox> safeThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth())
                            .withItemThatMustBeVisible (getSelectedId()),
                        [safeThis] (int result) {
                            if (auto* box = safeThis.getComponent())
                                box->popupFinished (result);
                        });
}

void PresetBox::popupFinished (int result)
{
    hidePopup();

    if (result == 0)
        return;

    // A box showing "name *" has no item selected, so choosing that preset again counts as a
    // change and applies it as saved; choosing the entry already selected does nothing.
    if (indexOfItemId (result) >= 0)
        setSelectedId (result, juce::sendNotificationSync);
    else if (onAction != nullptr)
    {
        onAction (result);
    }
}
} // namespace dune
