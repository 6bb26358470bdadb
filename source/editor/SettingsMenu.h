#pragma once

#include "plugin/SavedState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

// The SET button's menu: its entries, their ids and ticks. The editor performs the actions.
namespace dune::SettingsMenu
{
struct ResponseOption
{
    const char* label;
    float milliseconds;
};

inline constexpr std::array<ResponseOption, 5> meteringResponseOptions { {
    { "Fast", 250.0f }, { "Quick", 450.0f }, { "Balanced", 700.0f }, { "Steady", 900.0f }, { "Slow", 1500.0f } } };

struct UiSizeOption
{
    int id;
    float scale;
};

inline constexpr std::array<UiSizeOption, 5> uiSizeOptions { {
    { 10, 0.75f }, { 11, 1.0f }, { 12, 1.25f }, { 13, 1.5f }, { 14, 2.0f } } };

inline constexpr int resetId = 1;
inline constexpr int aboutId = 2;
inline constexpr int websiteId = 3;
inline constexpr int productLineId = 4;
inline constexpr int helpId = 5;
inline constexpr int copySupportInfoId = 6;
inline constexpr int grResponseBaseId = 200;
inline constexpr int outResponseBaseId = 300;

/** What the menu shows ticked, and the wrapper named on its product line. */
struct MenuState
{
    float grResponseMs = kDefaultResponseMs;
    float outResponseMs = kDefaultResponseMs;
    float uiScale = 1.0f;   // the user's choice, not the scale a small display fitted it to
    juce::String wrapperDescription;
};

juce::PopupMenu build (const MenuState& state);

/** The row of meteringResponseOptions that `id` picks in the sub-menu starting at `baseId`. */
std::optional<int> responseIndexFor (int id, int baseId) noexcept;
/** The row of uiSizeOptions that `id` picks. */
std::optional<int> uiSizeIndexFor (int id) noexcept;
} // namespace dune::SettingsMenu
