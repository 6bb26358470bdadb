#include "HostedDune.h"

#include "HostedParameters.h"
#include "PluginLoader.h"
#include "Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <limits>

namespace dune::host_test
{
juce::File builtBundle()
{
    // The packaging tests point the suites at an installed or unpacked copy instead.
    const auto chosen = juce::SystemStats::getEnvironmentVariable ("DUNE_VST3_BUNDLE", {});
    return juce::File (chosen.isNotEmpty() ? chosen : juce::String (DUNE_VST3_BUNDLE_PATH));
}

namespace
{
    /** JUCE's message manager for the whole test run. It is shut down when the tests end,
        inside main(): shutting it down from a static destructor at exit would delete JUCE's
        singletons after parts of the runtime they use are gone. */
    class JuceEnvironment final : public ::testing::Environment
    {
    public:
        void SetUp() override    { initialise(); }
        void TearDown() override { juce.reset(); }

        void initialise()
        {
            if (juce == nullptr)
            {
               #if ! JUCE_WINDOWS
                // Two copies of JUCE share this process (ours and the loaded module's), each
                // with a socket-based message queue; a message posted while the other end is
                // closing raises SIGPIPE. Hosts ignore it, and so must a test host.
                std::signal (SIGPIPE, SIG_IGN);
               #endif
                juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
            }
        }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    };

    JuceEnvironment& juceEnvironment()
    {
        // GoogleTest owns the environment once it is registered.
        static auto* environment = static_cast<JuceEnvironment*> (::testing::AddGlobalTestEnvironment (new JuceEnvironment));
        return *environment;
    }

    // Registered before main() runs the tests.
    [[maybe_unused]] const auto& registeredEnvironment = juceEnvironment();
} // namespace

void initialiseJuce()
{
    juceEnvironment().initialise();
}

std::unique_ptr<juce::PluginDescription> describeBuiltDune()
{
    initialiseJuce();
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, builtBundle().getFullPathName());

    if (types.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in class in " << builtBundle().getFullPathName() << ", found " << types.size();
        return nullptr;
    }

    return std::make_unique<juce::PluginDescription> (*types.getFirst());
}

std::unique_ptr<juce::AudioPluginInstance> loadBuiltDune (double sampleRate, int blockSize)
{
    initialiseJuce();
    auto loaded = render::loadVst3Plugin (builtBundle(), sampleRate, blockSize);

    if (loaded.instance == nullptr)
        ADD_FAILURE() << loaded.error;

    return std::move (loaded.instance);
}

void expectStereoEffectTakingMidiWithoutLatency (juce::AudioPluginInstance& plugin)
{
    EXPECT_EQ (plugin.getName(), "Dune");
    EXPECT_TRUE (plugin.acceptsMidi());
    EXPECT_FALSE (plugin.producesMidi());

    plugin.prepareToPlay (48000.0, 512);
    EXPECT_EQ (plugin.getLatencySamples(), 0);
    EXPECT_EQ (plugin.getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin.getTotalNumOutputChannels(), 2);
    plugin.releaseResources();
}

juce::AudioProcessorParameter* hostedParameter (juce::AudioPluginInstance& plugin, const char* identifier)
{
    return render::findHostedParameter (plugin, identifier);
}

float normalisedFor (juce::AudioPluginInstance& plugin, const char* identifier, const char* plainValue)
{
    auto* parameter = hostedParameter (plugin, identifier);

    if (parameter == nullptr)
    {
        ADD_FAILURE() << "no hosted parameter " << identifier;
        return std::numeric_limits<float>::quiet_NaN();
    }

    juce::String error;
    const auto value = render::normalisedValueFor (*parameter, plainValue, error);

    if (! value.has_value())
    {
        ADD_FAILURE() << identifier << ": " << error;
        return std::numeric_limits<float>::quiet_NaN();
    }

    return *value;
}

void deliverParameterChanges (juce::AudioPluginInstance& plugin, double sampleRate)
{
    plugin.prepareToPlay (sampleRate, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    // An LV2 plug-in hears the host's changes in the first block and answers in its output,
    // which the host reads after the block; a VST3 has them all after the first.
    for (int block = 0; block < 2; ++block)
    {
        buffer.clear();
        plugin.processBlock (buffer, midi);
    }

    plugin.releaseResources();
}

juce::MemoryBlock savedProject (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock data;
    plugin.getStateInformation (data);
    return data;
}

juce::AudioBuffer<float> renderPlaying (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input)
{
    render::RenderSettings settings;
    settings.sampleRate = 48000.0;
    settings.blockSize = 480;
    settings.bpm = 124.0;
    settings.startPpq = 3.25;
    auto result = render::renderThrough (plugin, input, settings);
    EXPECT_TRUE (result.error.isEmpty()) << result.error;
    return std::move (result.output);
}

std::unique_ptr<juce::XmlElement> processorStateIn (const juce::MemoryBlock& projectData)
{
    const auto project = juce::AudioProcessor::getXmlFromBinary (projectData.getData(), static_cast<int> (projectData.getSize()));

    if (project == nullptr)
        return nullptr;

    auto* component = project->getChildByName ("IComponent");
    juce::MemoryBlock componentState;

    if (component == nullptr || ! componentState.fromBase64Encoding (component->getAllSubText()))
        return nullptr;

    // The wrapper appends its own data after the processor's; the binary XML header
    // carries its length, so the trailing bytes are ignored.
    return juce::AudioProcessor::getXmlFromBinary (componentState.getData(), static_cast<int> (componentState.getSize()));
}

double savedValue (const juce::XmlElement& state, const char* identifier)
{
    for (auto* child : state.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == identifier && child->hasAttribute ("value"))
            return child->getDoubleAttribute ("value");

    return std::numeric_limits<double>::quiet_NaN();
}

std::vector<std::pair<double, double>> windowedGainDb (const juce::AudioBuffer<float>& input,
                                                       const juce::AudioBuffer<float>& output,
                                                       double sampleRate)
{
    std::vector<std::pair<double, double>> gains;
    const auto window = static_cast<int> (0.005 * sampleRate);
    const auto length = juce::jmin (input.getNumSamples(), output.getNumSamples());

    for (int start = 0; start + window <= length; start += window)
    {
        double in = 0.0, out = 0.0;

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            for (int i = start; i < start + window; ++i)
            {
                in += juce::square (static_cast<double> (input.getSample (channel, i)));
                out += juce::square (static_cast<double> (output.getSample (juce::jmin (channel, output.getNumChannels() - 1), i)));
            }

        if (in > 1.0e-7 * window * input.getNumChannels())
            gains.emplace_back ((start + 0.5 * window) / sampleRate, 10.0 * std::log10 (juce::jmax (out, 1.0e-30) / in));
    }

    return gains;
}

namespace
{
    struct BeatProfile
    {
        double deepestDb = 0.0;     // lowest gain in the beat
        double deepestAt = 0.0;     // where, as a fraction of the beat
        double tailDb = -100.0;     // highest gain in the beat's last tenth
    };

    std::vector<BeatProfile> profileBeats (const std::vector<std::pair<double, double>>& gains, int beats, double beatSeconds)
    {
        std::vector<BeatProfile> profiles (static_cast<size_t> (beats));

        for (const auto& [time, db] : gains)
        {
            const auto beat = static_cast<int> (time / beatSeconds);
            const auto phase = time / beatSeconds - beat;

            if (beat >= beats)
                continue;

            auto& profile = profiles[static_cast<size_t> (beat)];

            if (db < profile.deepestDb)
            {
                profile.deepestDb = db;
                profile.deepestAt = phase;
            }

            if (phase >= 0.9)
                profile.tailDb = std::max (profile.tailDb, db);
        }

        return profiles;
    }
} // namespace

void expectOneDipAtTheStartOfEachBeat (const std::vector<std::pair<double, double>>& gains, int beats, double beatSeconds)
{
    const auto profiles = profileBeats (gains, beats, beatSeconds);

    for (int beat = 0; beat < beats; ++beat)
    {
        SCOPED_TRACE ("beat " + std::to_string (beat));
        const auto& profile = profiles[static_cast<size_t> (beat)];
        EXPECT_LT (profile.deepestDb, -4.0) << "Amount 50 % ducks by about 6 dB";
        EXPECT_LT (profile.deepestAt, 0.3) << "the dip sits at the start of the beat";
        EXPECT_GT (profile.tailDb, -1.0) << "and has recovered before the next one";
    }
}
} // namespace dune::host_test
