#!/bin/sh
# Renders the widget gallery at UI scale 1 and 2 and refreshes the README's overview picture.
#   tools/gallery/render-gallery.sh [build folder] [output folder]
# Defaults: build/ and build/gallery. Runs under Xvfb when there is no display, so that the
# pictures use the same real fonts as the editor.
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$root/build"}
out=${2:-"$build/gallery"}
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target dune_gallery
if [ -n "$DISPLAY" ]; then
    "$build/tools/gallery/dune_gallery" "$out"
else
    xvfb-run -a -s "-screen 0 1920x1200x24" "$build/tools/gallery/dune_gallery" "$out"
fi
mkdir -p "$root/docs/images"
cp "$out/widget-gallery@1x.png" "$root/docs/images/widget-gallery.png"
