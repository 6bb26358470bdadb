// Every released version's contract with LV2 hosts, as the built Dune.lv2 describes it: the
// parameters a session addresses by URI (with their types, ranges, defaults and scale points)
// and the ports it connects by index and symbol. Read from the bundle's Turtle with lilv, as an
// LV2 host reads it.

#include "HostedLv2.h"
#include "host/ReleasedContract.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include <algorithm>
#include <cstdio>

using namespace dune::host_test;
using dune::lv2_test::builtLv2Bundle;
using dune::lv2_test::duneLv2Uri;

namespace
{
// Formats with a fixed number of decimals so that two descriptions can be compared as text: 1 and
// 1.0 in the Turtle both give "1.000000". A missing node gives "none".
juce::String sixDecimals (const LilvNode* node)
{
    if (node == nullptr)
        return "none";

    char text[32];
    std::snprintf (text, sizeof (text), "%.6f", static_cast<double> (lilv_node_as_float (node)));
    return text;
}

/** The bundle's description, loaded as a host loads it, and freed with it. */
class BundleDescription
{
public:
    BundleDescription()
    {
        // A bundle is named by a directory URI, which has to end in a slash for relative
        // references in its Turtle to resolve inside it.
        const auto bundlePath = juce::File::addTrailingSeparator (builtLv2Bundle().getFullPathName());
        auto* bundle = lilv_new_file_uri (world, nullptr, bundlePath.toRawUTF8());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);

        auto* uri = node (duneLv2Uri());
        // The world owns the plug-in, so it is not freed here; it is null when the bundle has no
        // such URI. The manifest only points to further Turtle files, and loading the plug-in as a
        // resource reads those too, for the direct queries below.
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        if (plugin != nullptr)
            lilv_world_load_resource (world, uri);
    }

    ~BundleDescription()
    {
        // Nodes go first, because they belong to the world they were made in.
        for (auto* n : nodes)
            lilv_node_free (n);
        lilv_world_free (world);
    }

    const LilvPlugin* plugin = nullptr;

    /** Each parameter: its URI, label, value type, default, minimum, maximum and scale points,
        sorted by URI (hosts find parameters by URI, never by position). */
    ContractLines parameterLines()
    {
        ContractLines lines;
        auto* found = lilv_world_find_nodes (world, nullptr, node (LILV_NS_RDF "type"), node (LILV_NS_LV2 "Parameter"));

        // The word nodes here only picks lilv's iterator functions by name; it is not the member
        // of that name.
        LILV_FOREACH (nodes, it, found)
        {
            const auto* parameter = lilv_nodes_get (found, it);
            const juce::String uri = lilv_node_as_uri (parameter);

            // Keeps the URIs made of the plug-in's own URI, a colon and an identifier, the form in
            // which a patch message names a parameter.
            if (! uri.startsWith (duneLv2Uri() + ":"))
                continue;

            // A property that is absent is written as "none" instead of being left out, so each
            // line keeps the same number of fields and a lost range shows as a difference.
            lines.push_back (dune::host_test::contractLine ({
                "lv2-parameter", uri,
                text (parameter, LILV_NS_RDFS "label"),
                "range " + text (parameter, LILV_NS_RDFS "range"),
                "default " + number (parameter, LILV_NS_LV2 "default"),
                "minimum " + number (parameter, LILV_NS_LV2 "minimum"),
                "maximum " + number (parameter, LILV_NS_LV2 "maximum"),
                "points " + scalePoints (parameter) }));
        }

        lilv_nodes_free (found);
        std::sort (lines.begin(), lines.end());
        return lines;
    }

    /** Each port in index order: its index, symbol and classes. */
    ContractLines portLines()
    {
        ContractLines lines;

        for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, i);
            juce::StringArray classes;
            // Shared with the plug-in, unlike the result of lilv_world_find_nodes, so it must not
            // be freed.
            auto* portClasses = lilv_port_get_classes (plugin, port);

            // Keeps what follows the last #, so lv2core#InputPort becomes InputPort.
            LILV_FOREACH (nodes, it, portClasses)
                classes.add (juce::String (lilv_node_as_uri (lilv_nodes_get (portClasses, it))).fromLastOccurrenceOf ("#", false, false));

            // RDF gives the classes no order; sorting makes the line the same on every read.
            classes.sort (false);
            lines.push_back (dune::host_test::contractLine ({ "lv2-port", juce::String (i),
                                                              lilv_node_as_string (lilv_port_get_symbol (plugin, port)),
                                                              classes.joinIntoString (" ") }));
        }

        return lines;
    }

private:
    LilvWorld* world = lilv_world_new();
    std::vector<LilvNode*> nodes;

    // Makes a URI node that this object owns until it is destroyed, so callers can pass the result
    // straight into a query and must not free it.
    LilvNode* node (const juce::String& uri)
    {
        nodes.push_back (lilv_new_uri (world, uri.toRawUTF8()));
        return nodes.back();
    }

    juce::String text (const LilvNode* subject, const char* predicate)
    {
        // The null object asks for the value itself. The caller owns the returned node, so its
        // text is copied into the result before it is freed; freeing null does nothing.
        auto* value = lilv_world_get (world, subject, node (predicate), nullptr);
        const juce::String result = value == nullptr ? "none" : lilv_node_as_string (value);
        lilv_node_free (value);
        return result;
    }

    juce::String number (const LilvNode* subject, const char* predicate)
    {
        auto* value = lilv_world_get (world, subject, node (predicate), nullptr);
        const auto result = sixDecimals (value);
        lilv_node_free (value);
        return result;
    }

    /** "value=label" for each scale point, by value; "none" without any. */
    juce::String scalePoints (const LilvNode* parameter)
    {
        std::vector<std::pair<float, juce::String>> points;
        auto* found = lilv_world_find_nodes (world, parameter, node (LILV_NS_LV2 "scalePoint"), nullptr);

        LILV_FOREACH (nodes, it, found)
        {
            const auto* point = lilv_nodes_get (found, it);
            auto* value = lilv_world_get (world, point, node (LILV_NS_RDF "value"), nullptr);
            auto* label = lilv_world_get (world, point, node (LILV_NS_RDFS "label"), nullptr);
            points.emplace_back (value == nullptr ? 0.0f : lilv_node_as_float (value),
                                 sixDecimals (value) + "=" + (label == nullptr ? "none" : lilv_node_as_string (label)));
            lilv_node_free (value);
            lilv_node_free (label);
        }

        lilv_nodes_free (found);
        // Pairs compare by number first, then by text, so 2 comes before 10, which sorting the
        // texts would reverse.
        std::sort (points.begin(), points.end());

        juce::StringArray texts;
        for (const auto& point : points)
            texts.add (point.second);

        return texts.isEmpty() ? juce::String ("none") : texts.joinIntoString (", ");
    }
};

struct ReleasedLv2Contract : dune::lv2_test::HostedLv2Test,
                             ::testing::WithParamInterface<const char*> {};
} // namespace

TEST_P (ReleasedLv2Contract, parametersKeepTheirUrisRangesAndPointsAndPortsComeFirstUnchanged)
{
    const auto fixture = releasedContractFile (GetParam());
    ASSERT_TRUE (fixture.existsAsFile()) << fixture.getFullPathName();
    auto released = readContract (fixture);

    BundleDescription bundle;
    ASSERT_NE (bundle.plugin, nullptr) << "no " << duneLv2Uri() << " in " << builtLv2Bundle().getFullPathName();

    // Parameters only need to be present, wherever they stand and whatever was added. Ports are
    // connected by index, so the released ones must also keep their places, with new ones after
    // them.
    expectReleasedLinesPresent (released["lv2-parameter"], bundle.parameterLines(), "lv2-parameter");
    expectReleasedLinesComeFirst (released["lv2-port"], bundle.portLines(), "lv2-port");
}

TEST_P (ReleasedLv2Contract, programsComeFirstUnchangedThroughJucesLv2Hosting)
{
    auto released = readContract (releasedContractFile (GetParam()));
    auto plugin = dune::lv2_test::loadBuiltDuneLv2();
    ASSERT_NE (plugin, nullptr);

    // JUCE's LV2 host lists the presets by their URIs, not in program order: compare the names.
    auto names = [] (const ContractLines& lines)
    {
        std::vector<std::string> result;
        for (const auto& line : lines)
            result.push_back (juce::String (line).fromLastOccurrenceOf (" | ", false, false).toStdString());
        std::sort (result.begin(), result.end());
        return result;
    };

    const auto releasedNames = names (released["program"]);
    const auto todaysNames = names (programLines (*plugin));
    // Without this an empty list would let the loop below pass without checking a thing.
    ASSERT_FALSE (releasedNames.empty());

    for (const auto& name : releasedNames)
        EXPECT_NE (std::find (todaysNames.begin(), todaysNames.end(), name), todaysNames.end()) << name;
}

// Each version listed here runs both tests against its own fixture. Test names allow no dots, so
// 1.0.0 becomes Dune100.
INSTANTIATE_TEST_SUITE_P (Releases, ReleasedLv2Contract, ::testing::Values ("1.0.0"),
                          [] (const auto& info) { return "Dune" + juce::String (info.param).removeCharacters (".").toStdString(); });
