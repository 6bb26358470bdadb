/*
 * Shows a modal-looking question over a dimmed background, with a message, an optional name field
 * and one or two buttons. Buttons, field and keyboard all end in close, which reports the answer
 * and the field's text through onClose. The dialog neither hides nor deletes itself; that is left
 * to whoever set onClose. It answers once in its lifetime, so each question needs a new instance.
 */
#include "PresetDialog.h"

#include "gui/Fonts.h"
#include "gui/Palette.h"

namespace dune
{
namespace Palette = embervault::gui::Palette;

PresetDialog::PresetDialog (const juce::String& messageText, const juce::String& okText, const juce::String& cancelText,
                            bool nameField, const juce::String& initialName)
    : okButton (okText), cancelButton (cancelText), hasNameField (nameField)
{
    setComponentID ("presetDialog");
    setTitle ("Preset");
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    message.setText (messageText, juce::dontSendNotification);
    message.setFont (embervault::gui::makeFont (14.0f));
    message.setColour (juce::Label::textColourId, Palette::textPrimary);
    message.setJustificationType (juce::Justification::centredLeft);
    message.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (message);

    if (hasNameField)
    {
        name.setComponentID ("presetDialog.name");
        name.setTitle ("Preset name");
        // Passing false sets the text without a change notification.
        name.setText (initialName, false);
        name.setFont (embervault::gui::makeFont (14.0f));
        name.setColour (juce::TextEditor::backgroundColourId, Palette::black);
        name.setColour (juce::TextEditor::textColourId, Palette::textPrimary);
        name.setColour (juce::TextEditor::outlineColourId, Palette::outline);
        name.setColour (juce::TextEditor::focusedOutlineColourId, Palette::accent);
        // A focused text editor handles Return and Escape itself, so keyPressed would not see
        // them.
        name.onReturnKey = [this] { close (true); };
        name.onEscapeKey = [this] { close (false); };
        addAndMakeVisible (name);
    }

    for (auto* button : { &okButton, &cancelButton })
    {
        button->setColour (juce::TextButton::buttonColourId, Palette::surface);
        button->setColour (juce::TextButton::textColourOffId, Palette::textPrimary);
    }

    okButton.setComponentID ("presetDialog.ok");
    // Has to follow the loop, which gives both buttons the primary text colour.
    okButton.setColour (juce::TextButton::textColourOffId, Palette::accent);
    okButton.onClick = [this] { close (true); };
    addAndMakeVisible (okButton);

    cancelButton.setComponentID ("presetDialog.cancel");
    cancelButton.onClick = [this] { close (false); };
    addChildComponent (cancelButton);
    // An empty caption means there is nothing to cancel; keyPressed reads this visibility to
    // decide what Escape answers.
    cancelButton.setVisible (cancelText.isNotEmpty());
}

void PresetDialog::close (bool ok)
{
    // A second press while the owner is still closing must not answer twice.
    if (closed)
        return;

    // Set before the callback, so a close triggered from inside onClose is ignored too.
    closed = true;

    if (onClose != nullptr)
        onClose (ok, name.getText());
}

void PresetDialog::paint (juce::Graphics& g)
{
    g.fillAll (Palette::black.withAlpha (0.6f));

    // Must match the rectangle in resized, or the children drift off the painted panel. A 400 px
    // wide dialog gets a 380 px panel, a 600 px one stops at 440.
    const auto panel = getLocalBounds().withSizeKeepingCentre (juce::jmin (getWidth() - 20, 440), hasNameField ? 150 : 120).toFloat();
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (panel, 6.0f);
    g.setColour (Palette::accent.withAlpha (0.8f));
    g.drawRoundedRectangle (panel.reduced (0.5f), 6.0f, 1.0f);
}

void PresetDialog::resized()
{
    // With a name field, 150 px less the margins leaves 122; buttons, gap and field take 66, so
    // the message gets 56.
    auto panel = getLocalBounds().withSizeKeepingCentre (juce::jmin (getWidth() - 20, 440), hasNameField ? 150 : 120).reduced (16, 14);
    auto buttons = panel.removeFromBottom (28);
    okButton.setBounds (buttons.removeFromRight (96));
    buttons.removeFromRight (8);
    cancelButton.setBounds (buttons.removeFromRight (96));

    if (hasNameField)
    {
        panel.removeFromBottom (10);
        name.setBounds (panel.removeFromBottom (28));
    }

    message.setBounds (panel);
}

bool PresetDialog::keyPressed (const juce::KeyPress& key)
{
    // Comparing with a bare key code matches only without modifiers. Escape counts as OK when no
    // Cancel button is shown.
    if (key == juce::KeyPress::returnKey)
        close (true);
    else if (key == juce::KeyPress::escapeKey)
        close (! cancelButton.isVisible());
    else
        return false;

    return true;
}

// Call once the dialog is showing, since JUCE gives focus only to visible components. Selecting
// the initial name lets typing replace it.
void PresetDialog::takeFocus()
{
    if (hasNameField)
    {
        name.grabKeyboardFocus();
        name.selectAll();
    }
    else
    {
        grabKeyboardFocus();
    }
}
} // namespace dune
