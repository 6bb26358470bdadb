#pragma once

#include <array>
#include <cstddef>

namespace quillbourne::release
{
/** One of the maker's plug-ins: its name (text and length in bytes), a one-line tagline and the
    lower-case path segment of its pages on the website. */
struct CatalogueEntry
{
    const char* name;
    std::size_t nameLength;
    const char* tagline;
    const char* slug;
};

/** The maker's plug-ins, sorted by name. Shared by every product of the maker; each product
    only reads its own row. */
extern const std::array<CatalogueEntry, 7> productCatalogue;

/** This product's row: the first whose name equals the product name. If the table ever lacks it,
    an entry with the product name and an empty tagline and slug. */
CatalogueEntry findOwnCatalogueEntry();
} // namespace quillbourne::release
