/*
 * Builds the settings popup from the current values and maps chosen ids back to table rows. build
 * ticks the options that match MenuState; the two response sub-menus share one option table and
 * are told apart by their base id. responseIndexFor and uiSizeIndexFor do the reverse and return
 * nothing for an id outside their own range, so a caller can try them in turn.
 */
#include "SettingsMenu.h"

#include "release/ReleaseSettings.h"

#include <cmath>

namespace dune::SettingsMenu
{
namespace
{
// Row i gets the id baseId + i, which responseIndexFor undoes, so the two must stay in step.
juce::PopupMenu responseMenu (int baseId, float currentMs)
{
    juce::PopupMenu menu;

    for (size_t i = 0; i < meteringResponseOptions.size(); ++i)
    {
        const auto& option = meteringResponseOptions[i];
        const auto text = juce::String (option.label) + "  (" + juce::String (juce::roundToInt (option.milliseconds)) + " ms)";
        // A restored time between the offered ones ticks nothing.
        menu.addItem (baseId + (int) i, text, true, std::abs (currentMs - option.milliseconds) < 1.0f);
    }

    return menu;
}
} // namespace

juce::PopupMenu build (const MenuState& state)
{
    namespace release = quillbourne::release;
    juce::PopupMenu menu;

    menu.addItem (helpId, "Help & Quick Start...");
    menu.addItem (aboutId, "About & Legal...");
    menu.addSeparator();

    juce::PopupMenu metering;
    metering.addSubMenu ("Gain-reduction readout", responseMenu (grResponseBaseId, state.grResponseMs));
    metering.addSubMenu ("Output readout", responseMenu (outResponseBaseId, state.outResponseMs));
    menu.addSubMenu ("Metering response", metering);

    juce::PopupMenu sizes;
    // The tolerance absorbs float rounding in the scale; a size that is not offered leaves no
    // tick.
    for (const auto& option : uiSizeOptions)
        sizes.addItem (option.id, juce::String (juce::roundToInt (option.scale * 100.0f)) + " %", true,
                       std::abs (state.uiScale - option.scale) < 0.001f);
    menu.addSubMenu ("UI Size", sizes);

    menu.addSeparator();
    menu.addItem (resetId, "Reset all settings to default");
    menu.addItem (websiteId, "Visit " + release::websiteDomain());
    menu.addItem (copySupportInfoId, "Copy support info");
    menu.addSeparator();
    // Disabled, so the entry only shows its text and cannot be chosen.
    menu.addItem (productLineId,
                  release::productName() + " " + release::productVersion() + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "))
                      + state.wrapperDescription,
                  false);
    return menu;
}

std::optional<int> responseIndexFor (int id, int baseId) noexcept
{
    // Compared before subtracting: a hostile id near the integer limits must not overflow.
    if (id < baseId || id >= baseId + (int) meteringResponseOptions.size())
        return std::nullopt;
    // With base 200, id 203 gives row 3 (Steady), while 303 was already refused above.
    return id - baseId;
}

std::optional<int> uiSizeIndexFor (int id) noexcept
{
    for (size_t i = 0; i < uiSizeOptions.size(); ++i)
        if (uiSizeOptions[i].id == id)
            return (int) i;
    return std::nullopt;
}
} // namespace dune::SettingsMenu
