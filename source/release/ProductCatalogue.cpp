/*
 * Holds the product table and picks out the row whose name matches the build's productName(). Rows
 * carry pointers to string literals, so the entry returned by value stays usable for the whole
 * run.
 */
#include "ProductCatalogue.h"

#include "ReleaseSettings.h"

#include <cstring>
#include <string>

namespace quillbourne::release
{
namespace
{
constexpr CatalogueEntry entry (const char* name, const char* tagline, const char* slug)
{
    // Derives the length from the name, so the two cannot disagree: "Dune" gives 4.
    return { name, std::char_traits<char>::length (name), tagline, slug };
}
} // namespace

const std::array<CatalogueEntry, 7> productCatalogue {
    entry ("Basalt",  "Dense low-end saturation with a tone tilt and a safe output clip.",     "basalt"),
    entry ("Cinder",  "Warm tape-style drive with wow, flutter and a noise floor you set.",   "cinder"),
    entry ("Dune",    "Shape gain movement with envelope and MIDI control.",                   "dune"),
    entry ("Haze",    "Diffuse stereo reverb for pads, vocals and effect returns.",           "haze"),
    entry ("Mirage",  "Tempo-synced stereo delay with filtered, drifting repeats.",           "mirage"),
    entry ("Oasis",   "Gentle multiband compression that glues buses without pumping.",       "oasis"),
    entry ("Sirocco", "Rhythmic filter gate with step patterns, swing and MIDI triggering.",  "sirocco"),
};

CatalogueEntry findOwnCatalogueEntry()
{
    // Converted once, on the first call, then reused.
    static const auto ownName = productName().toStdString();

    for (const auto& row : productCatalogue)
        if (row.nameLength == ownName.size() && std::memcmp (row.name, ownName.data(), ownName.size()) == 0)
            return row;

    return { "Dune", 4, "", "" };
}
} // namespace quillbourne::release
