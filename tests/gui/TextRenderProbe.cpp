// Renders Dune's text into PNG files, for the embedded-typeface test, which runs it once per font
// set-up of the system (JUCE 7 on Linux finds system fonts through JUCE_FONT_PATH or fonts.conf):
//   text_render_probe <output folder>
// system.png: text in the framework's own default sans-serif, before Dune's typeface is in place
//             (it changes with the system's fonts: the test's proof that the set-ups differ);
// readout.png, help.png, defaults.png: a kit widget, a help tab and widgets left with the
//             framework's default fonts, drawn as Dune's editor draws them.

#include "editor/HelpOverlay.h"
#include "gui/EmbeddedTypeface.h"
#include "gui/InfoReadout.h"
#include "gui/Palette.h"
#include "support/ComponentImages.h"

namespace
{
namespace Palette = embervault::gui::Palette;

bool save (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

juce::Image systemText()
{
    juce::Image image (juce::Image::ARGB, 360, 60, true);
    juce::Graphics g (image);
    g.fillAll (Palette::panel);
    g.setColour (Palette::textPrimary);
    g.setFont (juce::Font (15.0f));
    g.drawText ("Shape gain movement on the beat", image.getBounds().reduced (8), juce::Justification::centredLeft);
    return image;
}

/** Widgets nobody gives a font: they take the framework's default fonts. */
struct DefaultFontWidgets : juce::Component
{
    juce::Label label { {}, "Host Sync  |  -0.0 dB" };
    juce::TextButton button { "COPY" };
    juce::ComboBox box;

    DefaultFontWidgets()
    {
        box.addItemList ({ "Host Sync", "MIDI" }, 1);
        box.setSelectedId (1, juce::dontSendNotification);

        for (auto* child : std::initializer_list<juce::Component*> { &label, &button, &box })
            addAndMakeVisible (child);

        setSize (320, 96);
        label.setBounds (0, 0, 320, 30);
        button.setBounds (0, 34, 90, 26);
        box.setBounds (100, 34, 160, 26);
    }
};
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::String::fromUTF8 (argv[1]));
    folder.createDirectory();

    if (! save (systemText(), folder.getChildFile ("system.png")))
        return 1;

    const juce::SharedResourcePointer<embervault::gui::EmbeddedTypefaceAsDefault> dunesTypeface;

    embervault::gui::InfoReadout readout ("OUTPUT", Palette::output);
    readout.setSize (220, 64);
    readout.setValue ("-12.5 dB", 0.4f);

    dune::HelpOverlay help (Palette::accent);
    help.setSize (900, 716);
    help.selectTab (1);

    DefaultFontWidgets widgets;

    const auto ok = save (testsupport::render (readout, Palette::panel), folder.getChildFile ("readout.png"))
                 && save (testsupport::render (help, Palette::panel), folder.getChildFile ("help.png"))
                 && save (testsupport::render (widgets, Palette::panel), folder.getChildFile ("defaults.png"));
    return ok ? 0 : 1;
}
