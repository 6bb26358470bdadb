#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace dune
{
/** A small panel over the editor for the preset actions: a question or a message, an optional
    name field, and one or two buttons. It is a child of the editor, not a desktop window, so it
    stays inside the host's plug-in window. Return presses the main button, Escape the other;
    the component ID "presetDialog" finds it, its children are "presetDialog.name",
    "presetDialog.ok" and "presetDialog.cancel". */
class PresetDialog : public juce::Component
{
public:
    /** `cancelText` empty: a message with one button. `nameField` shows an editable name. */
    PresetDialog (const juce::String& message, const juce::String& okText, const juce::String& cancelText,
                  bool nameField, const juce::String& initialName);

    /** Called once with the choice (and the name typed); the dialog is closed by its owner. */
    std::function<void (bool ok, const juce::String& name)> onClose;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    /** Puts the keyboard focus in the name field (all of it selected, so typing replaces it), or
        on the dialog when it has none. Call once it is showing. */
    void takeFocus();

    void close (bool ok);

private:
    juce::Label message;
    juce::TextEditor name;
    juce::TextButton okButton, cancelButton;
    bool hasNameField = false;
    bool closed = false;
};
} // namespace dune
