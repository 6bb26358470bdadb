#include "SavedState.h"
#include "UserPresetFolder.h"
#include "XmlTextChecks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace dune
{
namespace
{
    const juce::Identifier stateVersionId { "stateVersion" };
    const juce::Identifier selectedPresetId { "selectedPreset" };
    const juce::Identifier uiScaleId { "uiScale" };
    const juce::Identifier grResponseMsId { "grResponseMs" };
    const juce::Identifier outResponseMsId { "outResponseMs" };
    const juce::Identifier userPresetId { "userPreset" };
    const juce::Identifier userPresetModifiedId { "userPresetModified" };

    // The parameter tree's children, as the framework writes them.
    const juce::Identifier parameterIdId { "id" };
    const juce::Identifier parameterValueId { "value" };

    /** The framework's binary XML wrapper: a magic number, the XML's length in bytes, the XML. */
    constexpr juce::uint32 binaryXmlMagic = 0x21324356;
    constexpr int binaryXmlHeaderSize = 8;

    /** Our own states hold one element per parameter plus the root (17 today). Any '<' may
        open an element, so capping the count of '<' caps the nesting depth the recursive
        parser can be driven into, with ample room for more parameters. */
    constexpr int maxAngleBrackets = 1024;

    /** Checks the wrapper and the shape of the text before the XML parser sees anything.
        The parser accepts text that simply stops (a truncated project file would load as a
        state with most values missing), so the XML must be as long as the header says. */
    bool isCompleteAndWithinParserLimits (const void* data, int sizeInBytes) noexcept
    {
        if (sizeInBytes <= binaryXmlHeaderSize
            || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
            return false;

        const auto declaredLength = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

        if (declaredLength == 0 || declaredLength > static_cast<juce::uint32> (sizeInBytes - binaryXmlHeaderSize))
            return false;

        const auto* text = static_cast<const char*> (data) + binaryXmlHeaderSize;
        return isPlainXmlWithinParserLimits (text, declaredLength, maxAngleBrackets);
    }

    /** The parser keeps repeated attributes, and the tree built from them keeps both: the
        framework would read the first while a later save writes only the last, so the
        project would silently change on its next save. Our writer never repeats a name. */
    bool allPropertyNamesUnique (const juce::ValueTree& root)
    {
        std::vector<juce::ValueTree> pending { root };
        std::vector<const void*> names;

        while (! pending.empty())
        {
            const auto node = pending.back();
            pending.pop_back();

            // Identifiers are pooled, so equal names share one address.
            names.clear();
            for (int i = 0; i < node.getNumProperties(); ++i)
                names.push_back (node.getPropertyName (i).getCharPointer().getAddress());

            std::sort (names.begin(), names.end());
            if (std::adjacent_find (names.begin(), names.end()) != names.end())
                return false;

            for (const auto& child : node)
                pending.push_back (child);
        }

        return true;
    }

    /** Attribute read as a double; text attributes are parsed without integer overflow. */
    double readNumber (const juce::ValueTree& tree, const juce::Identifier& name, double fallback)
    {
        if (const auto* value = tree.getPropertyPointer (name))
            return static_cast<double> (*value);

        return fallback;
    }

    /** Double to float without leaving float's range: huge finite values saturate (the
        setters then clamp them), NaN and infinities pass through for the setters to replace. */
    float toFloat (double value) noexcept
    {
        constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
        return static_cast<float> (std::isfinite (value) ? juce::jlimit (-largest, largest, value) : value);
    }

    int readSelectedPreset (const juce::ValueTree& tree, int currentPreset, int numPresets)
    {
        const int last = std::max (0, numPresets - 1);
        const double saved = readNumber (tree, selectedPresetId, currentPreset);

        if (std::isnan (saved))
            return juce::jlimit (0, last, currentPreset);

        return static_cast<int> (juce::jlimit (0.0, static_cast<double> (last), saved));
    }

    /** Non-finite values would reach the host and the editor as NaN; out-of-range ones are
        clamped here rather than relying on each parameter type's own handling. */
    void repairParameterValues (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& tree)
    {
        for (auto child : state)
        {
            // The framework reads a value from every child whose "id" names a parameter,
            // whatever the child's type, so every such child is checked.
            if (! child.hasProperty (parameterValueId))
                continue;

            const auto* parameter = tree.getParameter (child.getProperty (parameterIdId).toString());

            if (parameter == nullptr)
                continue;

            const auto& range = parameter->getNormalisableRange();
            const double saved = readNumber (child, parameterValueId, 0.0);
            const double repaired = std::isfinite (saved)
                                        ? juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), saved)
                                        : static_cast<double> (parameter->convertFrom0to1 (parameter->getDefaultValue()));

            if (! std::isfinite (saved) || repaired != saved)
                child.setProperty (parameterValueId, static_cast<float> (repaired), nullptr);
        }
    }
} // namespace

float limitUiScale (float scale) noexcept
{
    return std::isfinite (scale) ? juce::jlimit (kMinUiScale, kMaxUiScale, scale) : kDefaultUiScale;
}

float limitResponseMs (float milliseconds) noexcept
{
    return std::isfinite (milliseconds) ? juce::jlimit (kMinResponseMs, kMaxResponseMs, milliseconds)
                                        : kDefaultResponseMs;
}

void writeSavedState (juce::AudioProcessorValueTreeState& tree, const SavedSettings& settings,
                      juce::MemoryBlock& destination)
{
    // copyState flushes the current parameter values into the copy under the tree's lock.
    auto state = tree.copyState();

    state.setProperty (stateVersionId, kStateVersion, nullptr);
    state.setProperty (selectedPresetId, settings.selectedPreset, nullptr);
    state.setProperty (uiScaleId, static_cast<double> (settings.uiScale), nullptr);
    state.setProperty (grResponseMsId, static_cast<double> (settings.grResponseMs), nullptr);
    state.setProperty (outResponseMsId, static_cast<double> (settings.outResponseMs), nullptr);

    // Written only when there is something to say, so states without a user preset stay as
    // they always were. The live tree still carries what the last restore brought.
    state.removeProperty (userPresetId, nullptr);
    state.removeProperty (userPresetModifiedId, nullptr);

    if (settings.userPresetName.isNotEmpty())
    {
        state.setProperty (userPresetId, settings.userPresetName, nullptr);

        if (settings.userPresetModified)
            state.setProperty (userPresetModifiedId, true, nullptr);
    }

    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

std::optional<RestoredState> readSavedState (const void* data, int sizeInBytes,
                                             const juce::AudioProcessorValueTreeState& tree,
                                             int currentPreset, int numPresets)
{
    if (data == nullptr || sizeInBytes <= 0 || ! isCompleteAndWithinParserLimits (data, sizeInBytes))
        return std::nullopt;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    // Exact match: the framework's hasTagName ignores case, and a tree installed under another
    // type would be saved under that type from then on.
    if (xml == nullptr || xml->getTagName() != tree.state.getType().toString())
        return std::nullopt;

    RestoredState restored;
    restored.tree = juce::ValueTree::fromXml (*xml);

    if (! restored.tree.isValid() || ! allPropertyNamesUnique (restored.tree))
        return std::nullopt;

    // Unmarked states are left unmarked; lower or unreadable numbers are read as the first format.
    if (! (readNumber (restored.tree, stateVersionId, kStateVersion) >= kFirstStateVersion))
        restored.tree.setProperty (stateVersionId, kFirstStateVersion, nullptr);

    auto& settings = restored.settings;
    settings.selectedPreset = readSelectedPreset (restored.tree, currentPreset, numPresets);
    settings.uiScale = limitUiScale (toFloat (readNumber (restored.tree, uiScaleId, kDefaultUiScale)));
    settings.grResponseMs = limitResponseMs (toFloat (readNumber (restored.tree, grResponseMsId, kDefaultResponseMs)));
    settings.outResponseMs = limitResponseMs (toFloat (readNumber (restored.tree, outResponseMsId, kDefaultResponseMs)));

    const auto userPreset = presets::checkPresetName (restored.tree.getProperty (userPresetId).toString());
    if (userPreset.problem.isEmpty())
    {
        settings.userPresetName = userPreset.name;
        settings.userPresetModified = readNumber (restored.tree, userPresetModifiedId, 0.0) != 0.0;
    }

    repairParameterValues (restored.tree, tree);

    return restored;
}
} // namespace dune
