# shellcheck shell=bash
# Sourced by the packaging scripts: the facts every package states, read from CMakeLists.txt
# so that a release changes them in one place.
#   dune_version   project(Dune VERSION ...)
#   dune_publisher the maker's name (DUNE_MAKER_NAME)
#   dune_website   the maker's site (DUNE_WEBSITE_BASE_URL's default)
#   dune_email     the maker's support address (DUNE_SUPPORT_EMAIL's default)
dune_cmake_lists="$(dirname "${BASH_SOURCE[0]}")/../CMakeLists.txt"

dune_cache_default() {
    sed -n "s/^set($1 \"\([^\"]*\)\" CACHE.*/\1/p" "$dune_cmake_lists"
}

dune_version=$(sed -n 's/^project(Dune VERSION \([0-9.]*\).*/\1/p' "$dune_cmake_lists")
# The publisher is the maker, whose name is set once at the top of CMakeLists.txt.
dune_publisher=$(sed -n 's/^set(DUNE_MAKER_NAME "\([^"]*\)")$/\1/p' "$dune_cmake_lists")
dune_website=$(dune_cache_default DUNE_WEBSITE_BASE_URL)
dune_email=$(dune_cache_default DUNE_SUPPORT_EMAIL)

for fact in dune_version dune_publisher dune_website dune_email; do
    if [[ -z "${!fact}" ]]; then
        echo "error: $fact not found in $dune_cmake_lists" >&2
        exit 1
    fi
done
