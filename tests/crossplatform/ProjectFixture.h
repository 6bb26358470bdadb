#pragma once

// The project that the fixtures in fixtures/ hold: what write_project_fixture saves and what
// the tests expect a restored instance to have. The settings move every parameter away from
// its default and start from a factory program, so the saved data carries parameters,
// the selected preset and the editor settings alike.

#include "RenderOptions.h"
#include "Renderer.h"

#include <utility>
#include <vector>

namespace dune::project_fixture
{
/** "House Groove": the program the project starts from before the settings below. */
constexpr int startingProgram = 5;

inline const std::vector<render::ParameterSetting>& settings()
{
    static const std::vector<render::ParameterSetting> values = {
        { "amount", "0.71" }, { "length", "1/8" }, { "attack", "0.23" }, { "hold", "0.12" },
        { "curve", "0.64" }, { "groove", "0.18" }, { "mix", "0.87" }, { "output", "-2.5" },
        { "focus", "0.55" }, { "focusFreq", "230" }, { "offset", "-6.5" }, { "triggerMode", "Host Sync" },
        { "invert", "off" }, { "delta", "off" }, { "autoGain", "on" }, { "bypass", "off" }
    };
    return values;
}

/** The plain values the settings stand for, as the processor saves them. */
inline const std::vector<std::pair<const char*, double>>& savedValues()
{
    static const std::vector<std::pair<const char*, double>> values = {
        { "amount", 0.71 }, { "length", 2.0 }, { "attack", 0.23 }, { "hold", 0.12 }, { "curve", 0.64 },
        { "groove", 0.18 }, { "mix", 0.87 }, { "output", -2.5 }, { "focus", 0.55 }, { "focusFreq", 230.0 },
        { "offset", -6.5 }, { "triggerMode", 0.0 }, { "invert", 0.0 }, { "delta", 0.0 }, { "autoGain", 1.0 },
        { "bypass", 0.0 }
    };
    return values;
}

/** How the reference rendering is made: two bars of the built-in signal at 126 bpm. */
constexpr double sampleRate = 48000.0;
constexpr double bpm = 126.0;
constexpr int bars = 2;

inline render::RenderSettings renderSettings()
{
    render::RenderSettings s;
    s.sampleRate = sampleRate;
    s.blockSize = 441;
    s.bpm = bpm;
    s.startPpq = 1.5;
    return s;
}

/** The files in fixtures/. */
constexpr const char* linuxProject = "project-saved-on-linux-x64.bin";
constexpr const char* windowsProject = "project-saved-on-windows-x64.bin";
constexpr const char* referenceGainProfile = "gain-profile-linux-x64.txt";
} // namespace dune::project_fixture
