#pragma once

// Shared pieces of the about-panel tests: a GUI environment that can open real windows under
// Xvfb, real mouse clicks through a window's peer, a URL launcher that records instead of opening
// a browser, and a real DuneProcessor created the way the VST3 wrapper creates it.

#include "plugin/DuneProcessor.h"
#include "release/AboutActions.h"
#include "release/UrlLauncher.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

#include <memory>

namespace juce
{
// The framework's single-step message dispatcher (defined in juce_events, declared there only
// inside its own source file).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace abouttest
{
/** Keeps the JUCE GUI subsystem alive for the whole run. A plain test program has no JUCE
    application, so X errors would reach Xlib's default handler, which ends the process on
    harmless errors when a window appears under a bare X server: install a quiet one. */
class JuceWindowEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
       #if JUCE_LINUX
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        {
            using ErrorHandler = int (*) (void*, void*);
            using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

            if (auto* setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
                setHandler ([] (void*, void*) { return 0; });
        }
       #endif

        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

inline ::testing::Environment* const windowEnvironment = ::testing::AddGlobalTestEnvironment (new JuceWindowEnvironment);

inline bool hasDisplay()
{
    return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}

/** Handles the window-system and JUCE messages that arrive within the next few milliseconds.
    The shared code is built without modal loops (no runDispatchLoopUntil), so this steps the
    framework's own dispatcher, never blocking on an empty queue. */
inline void pumpMessages (int milliseconds = 20)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);

    do
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        juce::Thread::sleep (1);
    }
    while (juce::Time::getMillisecondCounter() < end);
}

/** Puts a top-level component on the desktop as its own window and waits until it shows. */
inline void showOnDesktop (juce::Component& window)
{
    window.setTopLeftPosition (40, 40);
    window.setVisible (true);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);

    for (int i = 0; i < 100 && ! window.isShowing(); ++i)
        pumpMessages (10);

    pumpMessages (30);
}

/** A real left click in the middle of `target`: move, press and release, delivered through its
    window's peer exactly as the system's mouse events are. */
inline void click (juce::Component& target)
{
    auto* window = target.getTopLevelComponent();
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr) << "the component is not in a window";

    const auto position = window->getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    const auto time = juce::Time::currentTimeMillis();
    const juce::ModifierKeys none, leftButton (juce::ModifierKeys::leftButtonModifier);

    peer->handleMouseEvent (source, position, none, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, time);
    peer->handleMouseEvent (source, position, leftButton, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, time + 1);
    peer->handleMouseEvent (source, position, none, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, time + 2);
    pumpMessages();
}

/** Replaces the system launcher while alive: records every URL and answers `result`. */
struct RecordingLauncher
{
    explicit RecordingLauncher (bool launchResult = true) : result (launchResult) {}

    juce::StringArray urls;
    bool result;

    quillbourne::release::ScopedUrlLauncher replacement {
        [this] (const juce::URL& url)
        {
            urls.add (url.toString (true));
            return result;
        }
    };
};

/** Finds one of the panel's children by its component ID; fails the test when it is missing. */
template <typename ComponentType>
ComponentType& child (quillbourne::release::AboutActions& panel, const juce::String& componentId)
{
    auto* found = dynamic_cast<ComponentType*> (panel.findChildWithID (componentId));
    EXPECT_NE (found, nullptr) << componentId;

    if (found == nullptr)
        throw std::runtime_error ("missing child " + componentId.toStdString());

    return *found;
}

inline juce::String statusOf (quillbourne::release::AboutActions& panel)
{
    return child<juce::Label> (panel, "release.status").getText();
}

inline juce::String infoOf (quillbourne::release::AboutActions& panel)
{
    return child<juce::Label> (panel, "release.info").getText();
}

/** A real DuneProcessor made as a plug-in wrapper makes it: the framework takes the processor's
    wrapper type from a per-thread "type of the next plug-in" while the constructor runs. */
inline std::unique_ptr<dune::DuneProcessor> makeProcessorAs (juce::AudioProcessor::WrapperType type)
{
    const auto previousClientType = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);

    auto processor = std::make_unique<dune::DuneProcessor>();

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = previousClientType;
    return processor;
}

/** The smallest editor around a real processor: it just hosts whatever the test adds. */
class PlainEditor : public juce::AudioProcessorEditor
{
public:
    explicit PlainEditor (juce::AudioProcessor& processorToUse) : juce::AudioProcessorEditor (processorToUse)
    {
        setSize (700, 300);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};
} // namespace abouttest
