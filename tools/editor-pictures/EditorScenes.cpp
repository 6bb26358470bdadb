#include "EditorScenes.h"

#include "TestSignal.h"
#include "editor/DuneEditor.h"
#include "editor/HelpOverlay.h"
#include "release/SupportFiles.h"
#include "release/SupportStateStore.h"
#include "support/DesktopWindows.h"

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double bpm = 128.0;

struct DemoPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};

/** What fires the duck in a scene. */
enum class Trigger
{
    hostSync,
    midi,     // a note-on on every half beat, with a little swing
    audio     // a kick in the signal where the MIDI scene sends its notes
};

/** A processor that has played some bars of the built-in demo chord, with its editor open. */
struct Session
{
    explicit Session (float scale, Trigger triggerIn = Trigger::hostSync) : trigger (triggerIn)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor.prepareToPlay (sampleRate, blockSize);
        processor.setPlayHead (&playHead);
        processor.setUiScale (scale);
        set ("amount", 0.75f);
        set ("length", 3.0f);
        set ("curve", 0.62f);
        set ("focus", 0.0f);
        if (trigger == Trigger::midi)
            set ("triggerMode", 1.0f);

        if (trigger == Trigger::audio)
        {
            set ("audioTrigger", 1.0f);
            set ("threshold", -18.0f);
            set ("length", 2.0f);
            set ("feel", 1.0f);
        }

        editor = std::make_unique<dune::DuneEditor> (processor);
        testsupport::showOnDesktop (*editor, { 0, 0 });
        play (4);
    }

    ~Session()
    {
        editor = nullptr;
        processor.releaseResources();
    }

    void set (const char* id, float plainValue)
    {
        auto* parameter = processor.parameterTree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /** Whether the scene's trigger fires on this sample of the song: every half beat, the
        off-beats a little late. */
    bool firesAt (int sample) const
    {
        const int samplesPerHalfBeat = (int) (sampleRate * 30.0 / bpm);
        return sample % samplesPerHalfBeat == (sample / samplesPerHalfBeat % 2 == 0 ? 0 : 1800);
    }

    /** Plays `bars` of the demo signal with the editor ticking along, 30 times a second. */
    void play (int bars)
    {
        auto signal = dune::render::makeTestSignal (sampleRate, bpm, bars);
        const int samplesPerTick = (int) (sampleRate / 30.0);
        int sinceTick = 0;

        // The audio scene's kicks: a 60 Hz body falling away over 60 ms.
        if (trigger == Trigger::audio)
            for (int i = 0; i < signal.getNumSamples(); ++i)
                if (firesAt (played + i))
                    for (int k = 0; k < (int) (0.2 * sampleRate) && i + k < signal.getNumSamples(); ++k)
                        for (int ch = 0; ch < signal.getNumChannels(); ++ch)
                            signal.addSample (ch, i + k, 0.5f * (float) (std::exp (-k / (0.06 * sampleRate))
                                                                          * std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * k / sampleRate)));

        playHead.position.setBpm (bpm);
        playHead.position.setIsPlaying (true);

        for (int start = 0; start + blockSize <= signal.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (2, blockSize);
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, signal, juce::jmin (ch, signal.getNumChannels() - 1), start, blockSize);

            juce::MidiBuffer midi;
            if (trigger == Trigger::midi)
                for (int i = 0; i < blockSize; ++i)
                    if (firesAt (played + i))
                        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), i);

            playHead.position.setPpqPosition ((double) played / sampleRate * bpm / 60.0);
            processor.processBlock (block, midi);
            played += blockSize;

            sinceTick += blockSize;
            if (sinceTick >= samplesPerTick)
            {
                sinceTick -= samplesPerTick;
                editor->timerCallback();
            }
        }

        editor->timerCallback();
        testsupport::pumpMessages (60);
    }

    juce::Image snapshot() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    Trigger trigger;
    DemoPlayHead playHead;
    // Made as the VST3 wrapper makes it, so that the window names its format as in a DAW.
    bool madeAsVst3 = (juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3), true);
    dune::DuneProcessor processor;
    std::unique_ptr<dune::DuneEditor> editor;
    juce::int64 played = 0;
};

/** The editor with every other window of ours that is showing (a popup menu) painted where it
    lies on screen; the picture grows to hold them all, on the editor's background colour. */
juce::Image snapshotWithPopups (dune::DuneEditor& editor)
{
    auto& desktop = juce::Desktop::getInstance();
    auto area = editor.getScreenBounds();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
            area = area.getUnion (window->getScreenBounds());

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (embervault::gui::Palette::black);

    const auto paintWindow = [&] (juce::Component& window) {
        const auto offset = window.getScreenPosition() - area.getPosition();
        g.drawImageAt (window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f), offset.x, offset.y);
    };

    paintWindow (editor);
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window != &editor && window->isShowing())
            paintWindow (*window);

    return image;
}

bool save (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

juce::Array<juce::File> renderEditorScenes (const juce::File& folder)
{
    juce::Array<juce::File> written;
    const auto write = [&] (const juce::Image& image, const char* name) {
        const auto file = folder.getChildFile (name);
        if (save (image, file))
            written.add (file);
    };

    {
        Session session (1.0f);
        write (session.snapshot(), "editor-closed.png");

        session.editor->setAdvancedOpen (true);
        session.play (1);
        write (session.snapshot(), "editor-advanced.png");
        session.editor->setAdvancedOpen (false);

        auto& e = *session.editor;
        const auto overAmount = e.getLocalPoint (&e.findKnob ("amount")->slider, e.findKnob ("amount")->slider.getLocalBounds().getCentre());
        e.updateHoverHelp (true, overAmount);
        write (session.snapshot(), "editor-hover.png");
        e.updateHoverHelp (false, overAmount);

        // A popup menu closes itself while none of the program's windows has the focus.
        e.toFront (true);
        e.grabKeyboardFocus();
        testsupport::pumpMessages (100);
        e.showSettingsMenu();
        testsupport::pumpMessages (300);
        write (snapshotWithPopups (e), "editor-menu.png");
        juce::PopupMenu::dismissAllActiveMenus();
        testsupport::pumpMessages (100);

        const char* helpPictures[] = { "help-guide.png", "help-controls.png", "help-recipes.png", "help-about.png" };
        for (int tab = 0; tab < 4; ++tab)
        {
            e.showHelp (tab);
            testsupport::pumpMessages (60);
            write (session.snapshot(), helpPictures[tab]);
        }
    }

    {
        Session session (0.75f);
        write (session.snapshot(), "editor-scale-0.75.png");
    }

    {
        Session session (2.0f);
        write (session.snapshot(), "editor-scale-2.png");
    }

    {
        Session session (1.0f, Trigger::midi);
        write (session.snapshot(), "editor-midi.png");
    }

    {
        Session session (1.0f, Trigger::audio);
        session.editor->setAdvancedOpen (true);
        session.play (1);
        write (session.snapshot(), "editor-audio.png");
    }

    // The weekly support card: a schedule that fell due a minute ago (the tool runs with a home
    // folder of its own, see render-pictures.sh).
    juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).createDirectory();
    if (const auto folder = quillbourne::release::sharedSupportFolder(); folder.createDirectory())
    {
        const auto now = quillbourne::release::currentTimeMs();
        quillbourne::release::SupportState due;
        due.firstSeenMs = now - 8 * 86400000LL;
        due.nextDueMs = now - 60000;
        due.lastSeenMs = now - 120000;

        if (quillbourne::release::SupportStateStore (folder).writeState (due))
        {
            Session session (1.0f);
            write (session.snapshot(), "editor-support-card.png");
        }
    }

    return written;
}
