#pragma once

// The support-reminder tests' own pieces: temporary folders standing in for the user's shared
// folder, byte-exact file access, schedules, and a small editor around a real DuneProcessor that
// owns a reminder the way Dune's editor does. Windows, clicks, the clock and processors made as a
// wrapper makes them come from the test-support library.

#include "plugin/DuneProcessor.h"
#include "release/ReleaseSettings.h"
#include "release/Reminder.h"
#include "release/SupportStateStore.h"
#include "support/DesktopWindows.h"
#include "support/ManualClock.h"
#include "support/WrappedProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace remindertest
{
using quillbourne::release::Reminder;
using quillbourne::release::SupportState;
using quillbourne::release::SupportStateStore;
using testsupport::ManualClock;

constexpr int64_t week = SupportStateStore::intervalMs;
constexpr int64_t someTime = 1700000000000;     // November 2023, a plausible wall clock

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
    juce::File sharedFolder() const
    {
        return folder.getChildFile (quillbourne::release::makerNameCaps())
                     .getChildFile (quillbourne::release::sharedFolderName());
    }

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

inline Reminder::Environment environmentFor (const juce::File& folder, testsupport::ManualClock& clock,
                                             juce::String url = "https://quillbourne.com/support")
{
    return { [folder] { return folder; }, clock.wallClock(), std::move (url) };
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
} // namespace remindertest
