#pragma once

// The about-panel tests' own pieces: a URL launcher that records instead of opening a browser,
// look-ups of the panel's parts, and the smallest editor to put the panel in. Windows, clicks and
// processors made as a wrapper makes them come from the test-support library.

#include "release/AboutActions.h"
#include "release/UrlLauncher.h"
#include "support/DesktopWindows.h"
#include "support/WrappedProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace abouttest
{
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
