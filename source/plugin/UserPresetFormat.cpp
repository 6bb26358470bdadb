#include "UserPresetFormat.h"

#include "XmlTextChecks.h"

#include <cmath>
#include <limits>

namespace dune::presets
{
namespace
{
    const juce::Identifier productAttribute { "product" };
    const juce::Identifier versionAttribute { "version" };
    const juce::Identifier stateVersionAttribute { "stateVersion" };
    const juce::Identifier paramTag { "PARAM" };
    const juce::Identifier idAttribute { "id" };
    const juce::Identifier valueAttribute { "value" };

    /** A preset holds one element per parameter; the bound is only there to keep hostile files
        away from the parser's deep recursion, with ample room for parameters yet to come. */
    constexpr int maxAngleBrackets = 1024;

    /** Strict: the whole text must be one number. "nan" and "inf" (which other tools write)
        read as non-finite rather than as garbage; anything else that is not a number is NaN. */
    double parseValue (const juce::String& text)
    {
        const auto trimmed = text.trim();
        const auto lower = trimmed.toLowerCase();

        if (lower == "inf" || lower == "+inf" || lower == "infinity")
            return std::numeric_limits<double>::infinity();

        if (lower == "-inf" || lower == "-infinity")
            return -std::numeric_limits<double>::infinity();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
            return std::numeric_limits<double>::quiet_NaN();

        auto cursor = trimmed.getCharPointer();
        const double value = juce::CharacterFunctions::readDoubleValue (cursor);
        return cursor.isEmpty() ? value : std::numeric_limits<double>::quiet_NaN();
    }

    juce::String listOf (const juce::StringArray& ids)
    {
        constexpr int shown = 4;
        auto text = juce::StringArray (ids.begin(), juce::jmin (shown, ids.size())).joinIntoString (", ");
        return ids.size() > shown ? text + ", ..." : text;
    }

    /** Text from the file as it can be quoted in a one-line message: cut to a length and with
        control characters (line breaks, tabs) as '?', so a hostile file cannot break the
        message over lines. */
    juce::String quotable (const juce::String& text, int maxLength = 40)
    {
        juce::String result;

        for (const auto c : text.substring (0, maxLength))
            result << (c < 0x20 || c == 0x7f ? juce::juce_wchar ('?') : c);

        return result;
    }

    juce::String count (int n, const char* singular, const char* plural)
    {
        return juce::String (n) + " " + (n == 1 ? singular : plural);
    }
} // namespace

bool presetHoldsParameter (const juce::String& parameterId)
{
    return parameterId != "bypass" && parameterId != "delta";
}

juce::String writePresetText (const std::vector<PresetValue>& values, const juce::String& productVersion,
                              int stateVersion)
{
    juce::XmlElement root (rootTag);
    root.setAttribute (productAttribute, "Dune");
    root.setAttribute (versionAttribute, productVersion);
    root.setAttribute (stateVersionAttribute, stateVersion);

    for (const auto& value : values)
    {
        auto* param = root.createNewChildElement (paramTag.toString());
        param->setAttribute (idAttribute, value.id);
        param->setAttribute (valueAttribute, value.valueText);
    }

    // Non-ASCII characters (a version string could carry one) are escaped, so the file always
    // passes the reader's ASCII check.
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 1000;   // one line per element, root attributes included
    return root.toString (format);
}

juce::String ReadPreset::warning() const
{
    juce::StringArray parts;

    if (! unknownIds.isEmpty())
        parts.add ("skipped " + count (unknownIds.size(), "unknown setting", "unknown settings")
                   + " (" + listOf (unknownIds) + ")");

    if (! missingIds.isEmpty())
        parts.add (count (missingIds.size(), "missing setting took its default", "missing settings took their defaults")
                   + " (" + listOf (missingIds) + ")");

    if (parts.isEmpty())
        return {};

    auto line = parts.joinIntoString ("; ");
    return line.substring (0, 1).toUpperCase() + line.substring (1) + ".";
}

PresetReadResult readPresetText (const void* data, size_t size, const juce::StringArray& knownIds,
                                 int newestStateVersion)
{
    auto refuse = [] (juce::String reason) { return PresetReadResult { std::nullopt, std::move (reason) }; };

    if (data == nullptr || size == 0)
        return refuse ("The file is empty.");

    if (size > maxFileBytes)
        return refuse ("The file is too large to be a Dune preset.");

    const auto* text = static_cast<const char*> (data);

    if (! isPlainXmlWithinParserLimits (text, size, maxAngleBrackets))
        return refuse ("The file is not a Dune preset (it is not plain XML).");

    const juce::String document (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + size));
    const juce::String closingTag = juce::String ("</") + rootTag + ">";

    // The parser accepts a document that simply stops, which would load as a preset with most
    // values missing: a file cut short by a full disk or a broken download is refused instead.
    if (! document.trimEnd().endsWith (closingTag))
        return refuse (document.contains (juce::String ("<") + rootTag) ? "The file is cut short: the preset's end is missing."
                                                                        : "The file is not a Dune preset.");

    juce::XmlDocument parser (document);
    const auto root = parser.getDocumentElement();

    if (root == nullptr)
        return refuse ("The file is not a Dune preset (its XML is broken).");

    // Exact tag, case included: the framework's own comparison ignores case.
    if (root->getTagName() != rootTag)
        return refuse ("The file is not a Dune preset.");

    const auto formatText = root->getStringAttribute (stateVersionAttribute, juce::String (newestStateVersion));
    const double format = parseValue (formatText);

    if (! std::isfinite (format) || format < 1.0)
        return refuse ("The preset's format number \"" + quotable (formatText, 20) + "\" is not one Dune knows.");

    if (format > newestStateVersion)
        return refuse ("The preset was saved by a newer Dune (format " + quotable (formatText, 20)
                       + "); this Dune reads format " + juce::String (newestStateVersion) + ".");

    ReadPreset preset;
    preset.writtenBy = root->getStringAttribute (versionAttribute);
    juce::StringArray seen;

    for (const auto* child : root->getChildIterator())
    {
        if (child->getTagName() != paramTag.toString())
            continue;

        const auto id = child->getStringAttribute (idAttribute);

        if (! knownIds.contains (id))
        {
            if (id.isNotEmpty())
                preset.unknownIds.addIfNotAlreadyThere (quotable (id));

            continue;
        }

        if (seen.contains (id))
            return refuse ("The preset sets \"" + quotable (id) + "\" twice.");

        seen.add (id);
        preset.values.emplace_back (id, parseValue (child->getStringAttribute (valueAttribute)));
    }

    for (const auto& id : knownIds)
        if (! seen.contains (id))
            preset.missingIds.add (id);

    return { std::move (preset), {} };
}
} // namespace dune::presets
