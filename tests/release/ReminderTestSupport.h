#pragma once

// Shared pieces of the support-reminder tests: a GUI environment that can open real windows
// under Xvfb, temporary folders standing in for the user's shared folder, byte-exact file
// access, and a small editor around a real DuneProcessor that owns a reminder the way Dune's
// editor does.

#include "plugin/DuneProcessor.h"
#include "release/Reminder.h"
#include "release/SupportStateStore.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace remindertest
{
using quillbourne::release::Reminder;
using quillbourne::release::SupportState;
using quillbourne::release::SupportStateStore;

constexpr int64_t week = SupportStateStore::intervalMs;
constexpr int64_t someTime = 1700000000000;     // November 2023, a plausible wall clock

/** Keeps the JUCE GUI subsystem alive for the whole run. A plain test program has no JUCE
    application, so JUCE leaves X errors to Xlib's default handler, which ends the process on
    harmless errors when a window is created under a bare X server: install a quiet one. */
class JuceWindowEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        {
            using ErrorHandler = int (*) (void*, void*);
            using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

            if (auto* setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
                setHandler ([] (void*, void*) { return 0; });
        }

        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

inline ::testing::Environment* const windowEnvironment = ::testing::AddGlobalTestEnvironment (new JuceWindowEnvironment);

/** A fresh empty folder, removed with everything in it (links are removed, not followed). */
class TemporaryFolder
{
public:
    // mkdtemp picks and creates the name in one step: test processes running side by side
    // never share a folder.
    TemporaryFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("dune-reminder-XXXXXX").getFullPathName().toStdString();

        if (::mkdtemp (pattern.data()) != nullptr)
            folder = juce::File (pattern);

        EXPECT_TRUE (folder.isDirectory());
    }

    ~TemporaryFolder() { folder.deleteRecursively (false); }

    const juce::File& get() const noexcept { return folder; }

    /** Where the product would put its shared folder if this were the application-data folder. */
    juce::File sharedFolder() const { return folder.getChildFile ("QUILLBOURNE").getChildFile ("Shared"); }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TemporaryFolder)
};

inline std::string readBytes (const juce::File& file)
{
    std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

/** Writes exactly these bytes (no line-end conversion), creating the folder if needed. */
inline void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out.write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
}

inline std::string scheduleText (int64_t firstSeen, int64_t nextDue, int64_t lastSeen, bool dismissed)
{
    std::ostringstream text;
    text << "1\n" << firstSeen << "\n" << nextDue << "\n" << lastSeen << "\n" << (dismissed ? 1 : 0) << "\n";
    return text.str();
}

/** A schedule in `folder` whose card is due at `dueTime`. */
inline void writeDueSchedule (const juce::File& folder, int64_t dueTime = someTime)
{
    writeBytes (folder.getChildFile ("support-v1.txt"), scheduleText (dueTime - week, dueTime, dueTime - week, false));
}

inline SupportState stateIn (const juce::File& folder)
{
    SupportState state;
    EXPECT_TRUE (SupportStateStore (folder).readState (state));
    return state;
}

/** A processor created the way a plug-in wrapper creates it, so that it knows which wrapper it
    runs in (outside a wrapper the reminder never shows). */
inline std::unique_ptr<dune::DuneProcessor> makeProcessorInside (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<dune::DuneProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

/** A test clock the reminders read; tests move it by hand. */
struct TestClock
{
    int64_t now = someTime;
    std::function<int64_t()> function() { return [this] { return now; }; }
};

inline Reminder::Environment environmentFor (const juce::File& folder, TestClock& clock,
                                             juce::String url = "https://quillbourne.com/support")
{
    return { [folder] { return folder; }, clock.function(), std::move (url) };
}

/** The smallest plug-in editor that holds a reminder the way Dune's editor does: first member,
    attached as the last step of construction. */
class CardEditor : public juce::AudioProcessorEditor
{
public:
    CardEditor (juce::AudioProcessor& processorToUse, Reminder::Environment environment, int width = 900, int height = 716)
        : juce::AudioProcessorEditor (processorToUse),
          reminder (std::move (environment))
    {
        setOpaque (true);
        setSize (width, height);
        reminder.attachTo (*this);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

    Reminder reminder;
};

/** Handles the window-system and JUCE messages that are already waiting (the shared code is
    built without modal loops, so there is no runDispatchLoopUntil; this is the framework's own
    single-step dispatcher). Never waits. */
inline void pumpMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** Opens `component` as a real window at `topLeft`. */
inline void showOnScreen (juce::Component& component, juce::Point<int> topLeft = { 60, 60 })
{
    component.setTopLeftPosition (topLeft);
    component.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    component.setVisible (true);
    pumpMessages();
}

/** A left click in the middle of `target`, delivered to the window the way the system does:
    the window decides which component is under the pointer. */
inline void clickWithMouse (juce::Component& target)
{
    auto* peer = target.getPeer();
    ASSERT_NE (peer, nullptr);

    const auto position = peer->getComponent().getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
    const auto time = juce::Time::currentTimeMillis();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    peer->handleMouseEvent (mouse, position, {}, 0.0f, 0.0f, time);
    peer->handleMouseEvent (mouse, position, left, 0.0f, 0.0f, time + 1);
    peer->handleMouseEvent (mouse, position, {}, 0.0f, 0.0f, time + 2);
    pumpMessages();
}
} // namespace remindertest
