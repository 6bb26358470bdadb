#!/bin/sh
# Renders the knob film strip, the scale rings and the logos again into resources/.
#   tools/artwork/regenerate.sh [build folder] [preview folder]
# The build folder defaults to build/; an optional preview folder receives review pictures.
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$root/build"}
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target dune_artwork
"$build/tools/artwork/dune_artwork" "$root/resources" ${2:+"$2"}
