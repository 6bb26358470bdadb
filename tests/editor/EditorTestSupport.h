#pragma once

#include "editor/DuneEditor.h"
#include "support/ProcessorHarness.h"
#include "support/ComponentImages.h"
#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

/** A widget of the editor by its role, as the type it is (see DuneEditor::findWidget). A missing
    or mistyped widget fails the test that asked for it. */
template <typename Widget>
Widget& widget (const dune::DuneEditor& editor, const char* role)
{
    auto* found = dynamic_cast<Widget*> (editor.findWidget (role));
    if (found == nullptr)
        throw std::runtime_error (std::string ("the editor has no widget \"") + role + "\" of that type");
    return *found;
}

// A real DuneProcessor with its real editor, fed audio through processBlock as a host would.
struct EditorFixture : ::testing::Test
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    dune::DuneProcessor processor;
    TestPlayHead playHead;
    std::unique_ptr<dune::DuneEditor> editor;
    juce::MidiBuffer noMidi;
    int64_t sampleCounter = 0;

    void prepare (double rate = sampleRate, int block = blockSize)
    {
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
        processor.setPlayHead (&playHead);
        playHead.setPlaying (120.0, 0.0);
    }

    dune::DuneEditor& openEditor()
    {
        editor.reset (dynamic_cast<dune::DuneEditor*> (processor.createEditorIfNeeded()));
        return *editor;
    }

    void TearDown() override { editor.reset(); }

    /** Processes `count` blocks of a sine at `amplitude`, moving the play head along. */
    void feedSine (int count, float amplitude, int block = blockSize)
    {
        for (int i = 0; i < count; ++i)
        {
            auto buffer = sineBlock (block, 220.0, amplitude, sampleRate, sampleCounter);
            processor.processBlock (buffer, noMidi);
            advancePlayHead (block);
        }
    }

    void feed (juce::AudioBuffer<float>& buffer)
    {
        processor.processBlock (buffer, noMidi);
        advancePlayHead (buffer.getNumSamples());
    }

    void advancePlayHead (int samples)
    {
        if (playHead.position.getIsPlaying())
        {
            const auto bpm = playHead.position.getBpm().orFallback (120.0);
            playHead.position.setPpqPosition (*playHead.position.getPpqPosition() + samples / sampleRate * bpm / 60.0);
        }
    }

    void setParam (const char* id, float plainValue) { setParameter (processor, id, plainValue); }

    float rawParam (const char* id) const { return processor.parameterTree.getRawParameterValue (id)->load(); }
};
