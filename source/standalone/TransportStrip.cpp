/*
 * Builds and lays out the row of transport controls and the message line under it. User actions
 * leave through the on... callbacks, and the owner's state comes back through the show... methods,
 * which set the tempo, source and loop controls without notification so that an update from
 * outside is not reported as a user's action. The strip holds no transport of its own: the
 * position text and tempo limits come from Transport's static members. Showing or hiding the
 * Trigger button is the one update that lays the strip out again.
 */
#include "TransportStrip.h"

#include "Transport.h"
#include "gui/Palette.h"

namespace dune::standalone
{
namespace
{
// The combo box's item ids are the source numbers plus one (0 means "nothing chosen").
int itemIdFor (SourceKind kind) { return (int) kind + 1; }
} // namespace

TransportStrip::TransportStrip()
{
    namespace Palette = embervault::gui::Palette;

    // addAndMakeVisible also shows the Trigger button, which is why it is hidden again further
    // down.
    for (auto* button : { &playButton, &returnButton, &openButton, &triggerButton, &settingsButton })
    {
        addAndMakeVisible (*button);
        // Space and T belong to the transport: no button keeps the keyboard after a click.
        button->setWantsKeyboardFocus (false);
    }

    // Set up apart from the loop above, whose braced list needs pointers of one single type; this
    // is a ToggleButton, not a TextButton.
    addAndMakeVisible (loopButton);
    loopButton.setWantsKeyboardFocus (false);
    loopButton.setToggleState (true, juce::dontSendNotification);

    playButton.setTooltip ("Play or stop (Space)");
    returnButton.setTooltip ("Return to start");
    openButton.setTooltip ("Open a WAV, AIFF or MP3 file (or drop one on the window)");
    triggerButton.setTooltip ("Fire one duck, as a MIDI note would (T)");
    loopButton.setTooltip ("Loop the audio file");

    tempoLabel.setText ("BPM", juce::dontSendNotification);
    tempoLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (tempoLabel);

    tempoSlider.setSliderStyle (juce::Slider::IncDecButtons);
    tempoSlider.setIncDecButtonsMode (juce::Slider::incDecButtonsDraggable_AutoDirection);
    tempoSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 52, 26);
    // The range has to be set before the value: a slider clamps to its current range, and the
    // default one ends far below 120.
    tempoSlider.setRange (Transport::minTempo, Transport::maxTempo, 0.1);
    tempoSlider.setValue (Transport::defaultTempo, juce::dontSendNotification);
    tempoSlider.setNumDecimalPlacesToDisplay (1);
    tempoSlider.setTooltip ("Tempo in beats per minute: type it, or drag the arrows");
    tempoSlider.setWantsKeyboardFocus (false);
    addAndMakeVisible (tempoSlider);

    positionLabel.setJustificationType (juce::Justification::centred);
    positionLabel.setColour (juce::Label::textColourId, Palette::accent);
    positionLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    positionLabel.setTooltip ("Position: bar.beat");
    addAndMakeVisible (positionLabel);
    // Gives the label its first text, "1.1", before any position is reported.
    showPosition (0.0);

    for (auto kind : { SourceKind::chord, SourceKind::beat, SourceKind::file, SourceKind::liveInput })
        sourceBox.addItem (sourceName (kind) + (kind == SourceKind::file ? "..." : ""), itemIdFor (kind));
    sourceBox.setSelectedId (itemIdFor (SourceKind::chord), juce::dontSendNotification);
    sourceBox.setWantsKeyboardFocus (false);
    sourceBox.setTooltip ("What plays into Dune");
    addAndMakeVisible (sourceBox);

    message.setJustificationType (juce::Justification::centredLeft);
    message.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.85f));
    addAndMakeVisible (message);

    triggerButton.setVisible (false);

    // The callbacks are looked up at each click, so the owner may assign them after construction.
    // The test matters because calling an empty std::function throws.
    playButton.onClick = [this] { if (onPlayToggled) onPlayToggled(); };
    returnButton.onClick = [this] { if (onReturnToStart) onReturnToStart(); };
    openButton.onClick = [this] { if (onOpenFile) onOpenFile(); };
    triggerButton.onClick = [this] { if (onTrigger) onTrigger(); };
    settingsButton.onClick = [this] { if (onShowSettings) onShowSettings(); };
    // A ToggleButton flips its own state before onClick runs, so this passes on the new state.
    loopButton.onClick = [this] { if (onLoopChanged) onLoopChanged (loopButton.getToggleState()); };
    tempoSlider.onValueChange = [this] { if (onTempoChanged) onTempoChanged (tempoSlider.getValue()); };
    sourceBox.onChange = [this]
    {
        // An id of 0 means no selection and is not reported. Otherwise the subtraction undoes
        // itemIdFor: id 1 is source number 0.
        if (onSourceChosen && sourceBox.getSelectedId() > 0)
            onSourceChosen (sourceFromNumber (sourceBox.getSelectedId() - 1));
    };

    // Comes last because setSize calls resized() at once: the controls are ready by then, and the
    // hidden Trigger button is left out of the layout.
    setSize (900, logicalHeight);
}

void TransportStrip::showPlaying (bool playing)
{
    playButton.setButtonText (playing ? "Stop" : "Play");
}

void TransportStrip::showTempo (double bpm)
{
    // The slider rounds to its 0.1 step, so 120.04 shows as 120.0; without a notification the
    // rounded value is not sent back as a new tempo.
    tempoSlider.setValue (bpm, juce::dontSendNotification);
}

void TransportStrip::showPosition (double ppq)
{
    const auto text = Transport::barBeatText (ppq);

    // The position moves continuously but its text changes only once a beat, so most frequent
    // calls end here.
    if (positionLabel.getText() != text)
        positionLabel.setText (text, juce::dontSendNotification);
}

void TransportStrip::showSource (SourceKind kind)
{
    sourceBox.setSelectedId (itemIdFor (kind), juce::dontSendNotification);
}

void TransportStrip::showLooping (bool loop)
{
    loopButton.setToggleState (loop, juce::dontSendNotification);
}

void TransportStrip::showTriggerButton (bool shown)
{
    // resized() gives the button bounds only while it is visible, so a newly shown one needs a
    // fresh layout; before its first showing it has no size at all.
    if (triggerButton.isVisible() != shown)
    {
        triggerButton.setVisible (shown);
        resized();
    }
}

void TransportStrip::showMessage (const juce::String& text)
{
    if (message.getText() != text)
        message.setText (text, juce::dontSendNotification);
}

void TransportStrip::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff17120e));
    g.setColour (embervault::gui::Palette::accent.withAlpha (0.5f));
    g.fillRect (getLocalBounds().removeFromBottom (1));
}

void TransportStrip::resized()
{
    // Of the 60 pixels of height, 52 remain inside the margins: 18 for the message, 30 for the
    // controls and 4 between them.
    auto area = getLocalBounds().reduced (8, 4);
    message.setBounds (area.removeFromBottom (18));
    auto row = area.removeFromTop (30);

    // Takes a slot off the left of the row and then a gap of 6, so the order of the calls below is
    // the order on screen.
    const auto place = [&row] (juce::Component& c, int width)
    {
        c.setBounds (row.removeFromLeft (width).reduced (0, 2));
        row.removeFromLeft (6);
    };

    place (playButton, 64);
    place (returnButton, 34);
    place (tempoLabel, 36);
    place (tempoSlider, 118);
    place (positionLabel, 60);
    place (sourceBox, 150);
    place (openButton, 70);
    place (loopButton, 64);

    // Placed from the right edge inwards. At a width of 900 the left group uses 644 of the 884
    // pixels, and settings, gap and Trigger take 196 more, leaving 44 free.
    settingsButton.setBounds (row.removeFromRight (110).reduced (0, 2));
    row.removeFromRight (6);

    if (triggerButton.isVisible())
        triggerButton.setBounds (row.removeFromRight (80).reduced (0, 2));
}
} // namespace dune::standalone
