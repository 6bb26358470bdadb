// What a DAW sees when it scans and loads the built Dune.vst3: identity, buses, MIDI,
// latency and tail, the parameters (Dune 1.0's sixteen, then 1.1's) and the factory programs.

#include "support/HostedDune.h"
#include "HostedParameters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dune::host_test;

namespace
{
// The VST3 wrapper's own parameters, identified by their fixed IDs.
constexpr juce::uint32 programChangeParameterId = 0x70727374;   // 'prst'
// Start of a half-open range: the parameter test rejects ids from here up to, but not including,
// this value plus midiControllerIdCount (2080).
constexpr juce::uint32 firstMidiControllerId    = 0x6d636d00;   // 'mcm\0', emulated MIDI CCs
constexpr juce::uint32 midiControllerIdCount    = 16 * 130;

// What one parameter must look like to a host. Values are written in plain units and pass through
// normalised() before they are compared, because the hosted parameter works in 0 to 1.
struct ParameterExpectation
{
    const char* id;
    const char* name;
    const char* label;
    // Counts values, not intervals: a choice with indices 0 to 4 has 5, a switch has 2.
    int steps;                // 0 for continuous
    float low, high;          // plain range (index range for choices and switches)
    float defaultPlain;
    const char* defaultText;
    // A second point for checking the value text, besides the default. Several rows pick a value
    // that shows the rounding, such as 37.5 % read as "38 %" or 139.6 Hz as "140 Hz".
    float samplePlain;
    const char* sampleText;
};

// Focus Freq is skewed so that 140 Hz sits at the middle of its range, Hold-off so that 80 ms does.
const double focusFreqSkew = std::log (0.5) / std::log ((140.0 - 40.0) / (600.0 - 40.0));
// Solves proportion ^ skew = 0.5 for the centre value. For 80 ms the proportion is 70 / 490 =
// 0.143, which gives a skew of about 0.356, and 0.143 ^ 0.356 is 0.5 again.
const double holdOffSkew = std::log (0.5) / std::log ((80.0 - 10.0) / (500.0 - 10.0));

// Maps a plain value to the host's 0 to 1 scale: first its linear place in the range, then the
// skew. Output at -1 dB gives 11 / 24 = 0.458; Hold-off at 50 ms gives 40 / 490 = 0.082, which the
// skew lifts to about 0.41. The plain value must lie within low and high, since a negative
// proportion has no real result under a fractional power.
float normalised (const ParameterExpectation& p, float plain)
{
    const auto proportion = (plain - p.low) / (p.high - p.low);
    const auto id = std::string (p.id);
    // The skewed parameters are picked by identifier, so another skewed parameter needs its own
    // case here. A skew of 1 leaves the proportion linear.
    const auto skew = id == "focusFreq" ? focusFreqSkew : id == "holdOff" ? holdOffSkew : 1.0;
    return static_cast<float> (std::pow (proportion, skew));
}

// The row order is part of the expectation: row i is compared with the host's parameter i, and
// "bypass" is also looked up by its fixed position 13. A row inserted in the middle shifts the
// ones after it, so new parameters belong at the end.
const ParameterExpectation ourParameters[] = {
    { "amount",      "Amount",     "%",  0,   0.0f,   1.0f,   0.5f, "50 %",      0.125f, "12 %" },   // ties to even
    { "length",      "Length",     "",   5,   0.0f,   4.0f,   3.0f, "1/4",       1.0f,   "1/16" },
    { "attack",      "Attack",     "%",  0,   0.0f,   1.0f,   0.1f, "10 %",      0.5f,   "50 %" },
    { "hold",        "Hold",       "%",  0,   0.0f,   1.0f,   0.0f, "0 %",       0.375f, "38 %" },
    { "curve",       "Curve",      "%",  0,   0.0f,   1.0f,   0.5f, "50 %",      1.0f,   "100 %" },
    { "groove",      "Groove",     "%",  0,  -0.5f,   0.5f,   0.0f, "0 %",      -0.12f,  "-12 %" },
    { "mix",         "Mix",        "%",  0,   0.0f,   1.0f,   1.0f, "100 %",     0.0f,   "0 %" },
    { "output",      "Output",     "dB", 0, -12.0f,  12.0f,   0.0f, "0.0 dB",   -1.0f,   "-1.0 dB" },
    { "focus",       "Focus",      "%",  0,   0.0f,   1.0f,   0.0f, "0 %",       0.25f,  "25 %" },
    { "focusFreq",   "Focus Freq", "Hz", 0,  40.0f, 600.0f, 140.0f, "140 Hz",  139.6f,   "140 Hz" },
    { "offset",      "Offset",     "ms", 0, -50.0f,  50.0f,   0.0f, "0.0 ms",  -12.5f,   "-12.5 ms" },
    { "triggerMode", "Trigger",    "",   2,   0.0f,   1.0f,   0.0f, "Host Sync", 1.0f,   "MIDI" },
    { "invert",      "Invert",     "",   2,   0.0f,   1.0f,   0.0f, "Off",       1.0f,   "On" },
    { "bypass",      "Bypass",     "",   2,   0.0f,   1.0f,   0.0f, "Off",       1.0f,   "On" },
    { "delta",       "Delta",      "",   2,   0.0f,   1.0f,   0.0f, "Off",       1.0f,   "On" },
    { "autoGain",    "Auto-Gain",  "",   2,   0.0f,   1.0f,   0.0f, "Off",       1.0f,   "On" },
    // Dune 1.1
    { "feel",        "Feel",       "",   3,   0.0f,   2.0f,   0.0f, "Straight",  2.0f,   "Dotted" },
    { "velocity",    "Velocity",   "%",  0,   0.0f,   1.0f,   0.0f, "0 %",       0.5f,   "50 %" },
    { "audioTrigger", "Audio Trigger", "", 2, 0.0f,   1.0f,   0.0f, "Off",       1.0f,   "On" },
    { "triggerKey",  "Key",        "",   3,   0.0f,   2.0f,   0.0f, "Auto",      2.0f,   "Sidechain" },
    { "threshold",   "Threshold",  "dB", 0, -60.0f,   0.0f, -24.0f, "-24.0 dB", -30.0f,  "-30.0 dB" },
    { "holdOff",     "Hold-off",   "ms", 0,  10.0f, 500.0f,  50.0f, "50.0 ms",  80.0f,   "80.0 ms" },
};

// An int, because it is compared with JUCE's signed array sizes and indices.
constexpr int numOurParameters = static_cast<int> (std::size (ourParameters));

// The position in this list is the program number a host uses, so the order matters as much as the
// names. The program change test relies on number 8 being "Utility Safe".
const char* const factoryPresetNames[] = {
    "Default", "Subtle Pump", "Strong Pump", "Hard Club Duck", "Techno Tight",
    "House Groove", "Psy Rolling Space", "DnB Fast Duck", "Utility Safe", "Creative Abuse"
};
} // namespace

TEST (HostedIdentity, scannerSeesDuneByQuillbourneAsAnFxWithMidiIn)
{
    const auto description = describeBuiltDune();
    ASSERT_NE (description, nullptr);

    EXPECT_EQ (description->name, "Dune");
    EXPECT_EQ (description->manufacturerName, "Quillbourne");
    EXPECT_EQ (description->version, "1.1.0");
    EXPECT_EQ (description->pluginFormatName, "VST3");
    // Searched rather than compared, because a VST3 category string can join several subcategories
    // with '|'.
    EXPECT_TRUE (description->category.contains ("Fx")) << description->category;
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 2);
    EXPECT_EQ (description->numOutputChannels, 2);
}

TEST (HostedIdentity, acceptsMidiProducesNoneAndHasNoLatencyOrTail)
{
    auto plugin = loadBuiltDune();
    ASSERT_NE (plugin, nullptr);

    expectStereoEffectTakingMidiWithoutLatency (*plugin);

    // The tail is read between prepareToPlay and releaseResources, so the expected zero is that of
    // an instance ready to play.
    plugin->prepareToPlay (48000.0, 512);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    plugin->releaseResources();
}

TEST (HostedIdentity, takesMonoAndStereoButNotMonoIntoStereo)
{
    auto plugin = loadBuiltDune();
    ASSERT_NE (plugin, nullptr);

    // Besides the main buses, the VST3 offers a sidechain input that is off until the host
    // turns it on: without it Dune is the effect it always was.
    ASSERT_EQ (plugin->getBusCount (true), 2);
    // The argument picks the direction: true counts inputs, false outputs. The input count is
    // asserted before getBus (true, 1) is dereferenced, as a missing bus would give a null
    // pointer.
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 1)->getName(), "Sidechain");
    EXPECT_FALSE (plugin->getBus (true, 1)->isEnabled());

    // Builds a layout with the same bus counts as the plug-in, two inputs and one output. The main
    // input has to be added before the sidechain, because buses are matched by position. Leaving
    // out the last argument keeps the sidechain in the layout but disabled.
    const auto layout = [] (juce::AudioChannelSet in, juce::AudioChannelSet out,
                            juce::AudioChannelSet sidechain = juce::AudioChannelSet::disabled())
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.inputBuses.add (sidechain);
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(),
                                                            juce::AudioChannelSet::stereo())));
    // The sidechain's width is independent of the main buses: a mono key is accepted beside stereo
    // audio.
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(),
                                                            juce::AudioChannelSet::mono())));

    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
}

TEST (HostedParameters, exactlyOursInOrderWithNamesDefaultsAndTexts)
{
    auto plugin = loadBuiltDune();
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    // Guards the indexing in the loop below. The exact count is checked at the end, so a surplus
    // parameter does not hide the comparison of the expected ones.
    ASSERT_GE (parameters.size(), numOurParameters);

    for (size_t i = 0; i < std::size (ourParameters); ++i)
    {
        const auto& expected = ourParameters[i];
        SCOPED_TRACE (expected.id);
        auto& parameter = *parameters[static_cast<int> (i)];

        // Position i holds the parameter the wrapper derived from our identifier.
        EXPECT_EQ (dune::render::hostedParameterId (parameter), dune::render::vst3ParameterIdFor (expected.id));
        EXPECT_EQ (parameter.getName (128), expected.name);
        EXPECT_EQ (parameter.getLabel(), expected.label);
        EXPECT_TRUE (parameter.isAutomatable());
        EXPECT_EQ (parameter.isDiscrete(), expected.steps > 0);

        // The step count is compared for choices and switches alone; the table's 0 marks a
        // continuous parameter and is not a count the host would report.
        if (expected.steps > 0)
            EXPECT_EQ (parameter.getNumSteps(), expected.steps);

        // Compared on the normalised scale: Threshold's -24 dB in -60 to 0 must come back as 36 /
        // 60 = 0.6.
        EXPECT_NEAR (parameter.getDefaultValue(), normalised (expected, expected.defaultPlain), 1.0e-6);
        EXPECT_EQ (parameter.getText (parameter.getDefaultValue(), 128), expected.defaultText);
        // Goes from plain value to normalised to text, so it also checks the range: Offset at
        // -12.5 ms is 0.375, and a different range would print another number.
        EXPECT_EQ (parameter.getText (normalised (expected, expected.samplePlain), 128), expected.sampleText);
    }

    EXPECT_EQ (plugin->getBypassParameter(), parameters[13]) << "\"bypass\" is the host's bypass switch";

    // Besides ours, only the wrapper's program selector may follow (when there are programs);
    // no emulated MIDI controller parameters, no wrapper-made bypass.
    const auto expectedCount = numOurParameters + (plugin->getNumPrograms() > 1 ? 1 : 0);
    // With the ten factory programs this is 22 + 1 = 23.
    EXPECT_EQ (parameters.size(), expectedCount);

    for (int i = numOurParameters; i < parameters.size(); ++i)
    {
        // A parameter without an id becomes 0, which is not the program selector's id, so it fails
        // the check below.
        const auto id = dune::render::hostedParameterId (*parameters[i]).value_or (0);
        EXPECT_EQ (id, programChangeParameterId) << parameters[i]->getName (128);
        EXPECT_FALSE (id >= firstMidiControllerId && id < firstMidiControllerId + midiControllerIdCount);
    }
}

// Covers the text entry of the parameter itself, where a bare number is a percentage. The settings
// parser in the next test reads a bare "0.8" as a fraction instead.
TEST (HostedParameters, percentTextBoxesTakePercentNumbers)
{
    auto plugin = loadBuiltDune();
    ASSERT_NE (plugin, nullptr);

    // Typing "35" into Amount means 35 %; typing "-20" into Groove means -20 %.
    EXPECT_NEAR (hostedParameter (*plugin, "amount")->getValueForText ("35"), 0.35f, 1.0e-6f);
    EXPECT_NEAR (hostedParameter (*plugin, "groove")->getValueForText ("-20"), 0.3f, 1.0e-6f); // -0.2 in -0.5 … 0.5
}

TEST (HostedParameters, identifiersAndPlainValuesReachTheRightParameters)
{
    auto plugin = loadBuiltDune();
    ASSERT_NE (plugin, nullptr);

    // One setting as text and the normalised value it must give. Output "-3" is 9 / 24 = 0.375,
    // and Length "1/8" is index 2 of 0 to 4, so 0.5.
    struct Case { const char* id; const char* plain; float expected; };
    const Case cases[] = {
        { "amount", "0.8", 0.8f },           // a fraction, not a percentage
        { "amount", "80%", 0.8f },           // … unless written with the sign
        { "groove", "-0.25", 0.25f },
        { "output", "-3", 0.375f },          // dB in -12 … 12
        { "output", "6 dB", 0.75f },
        { "focusFreq", "140", 0.5f },        // the skew's centre
        { "offset", "-12.5", 0.375f },
        { "length", "1/8", 0.5f },           // choice text
        { "length", "4", 1.0f },             // choice index
        { "triggerMode", "midi", 1.0f },     // any case
        { "invert", "on", 1.0f },
        { "bypass", "false", 0.0f },
        { "autoGain", "1", 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (normalisedFor (*plugin, c.id, c.plain), c.expected, 1.0e-4f) << c.id << "=" << c.plain;

    // Refused: out of range, not a number, not a choice.
    const Case refused[] = { { "amount", "1.5", 0 }, { "output", "13", 0 }, { "offset", "abc", 0 },
                             { "length", "1/3", 0 }, { "invert", "maybe", 0 }, { "focusFreq", "39", 0 } };

    for (const auto& c : refused)
    {
        // Declared inside the loop so that a message from an earlier case cannot satisfy the check
        // for this one.
        juce::String error;
        EXPECT_FALSE (dune::render::normalisedValueFor (*hostedParameter (*plugin, c.id), c.plain, error).has_value())
            << c.id << "=" << c.plain;
        EXPECT_TRUE (error.isNotEmpty());
    }

    EXPECT_EQ (hostedParameter (*plugin, "noSuchParameter"), nullptr);
}

TEST (HostedPrograms, theTenFactoryPresetsInOrder)
{
    auto plugin = loadBuiltDune();
    ASSERT_NE (plugin, nullptr);

    // Fatal on a mismatch, because the loop below uses the plug-in's count to index the list of
    // names.
    ASSERT_EQ (plugin->getNumPrograms(), static_cast<int> (std::size (factoryPresetNames)));

    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        EXPECT_EQ (plugin->getProgramName (i), factoryPresetNames[i]) << "program " << i;

    EXPECT_EQ (plugin->getCurrentProgram(), 0);
}

TEST (HostedPrograms, aHostProgramChangeAppliesThePresetInsideThePlugin)
{
    auto plugin = loadBuiltDune();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumPrograms(), 10);

    plugin->setCurrentProgram (8); // "Utility Safe"

    // The change reaches the processor with the next process() call.
    plugin->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    // JUCE does not clear a newly allocated AudioBuffer, so without this the plug-in would be fed
    // undefined samples.
    buffer.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);
    plugin->releaseResources();

    // Saved after the processed block; a state taken before it could still hold the old values.
    juce::MemoryBlock project;
    plugin->getStateInformation (project);
    const auto state = processorStateIn (project);
    ASSERT_NE (state, nullptr);

    // Output and Amount differ from their defaults of 0 dB and 0.5, so they show that the preset
    // was applied. Length 3 is the index of "1/4", which is also its default.
    EXPECT_NEAR (savedValue (*state, "output"), -1.0, 1.0e-4);
    EXPECT_NEAR (savedValue (*state, "amount"), 0.4, 1.0e-4);
    EXPECT_NEAR (savedValue (*state, "length"), 3.0, 1.0e-4);
    // The fallback of -1 is no valid program, so a missing attribute fails here.
    EXPECT_EQ (state->getIntAttribute ("selectedPreset", -1), 8);
}
