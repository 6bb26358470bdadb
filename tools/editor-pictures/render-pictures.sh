#!/bin/sh
# Renders the editor pictures and refreshes the README's picture of the editor.
#   tools/editor-pictures/render-pictures.sh [build folder] [output folder]
# The pictures are rendered on a 3840 x 2160 virtual screen, so that no scene is shrunk to fit
# a display, with the real fonts of the machine.
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$root/build"}
out=${2:-"$build/editor-pictures"}
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target dune_editor_pictures
# A home of its own: the pictures never read or write the user's support-reminder schedule.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" xvfb-run -a -s "-screen 0 3840x2160x24" "$build/tools/editor-pictures/dune_editor_pictures" "$out"
mkdir -p "$root/docs/images"
cp "$out/editor-closed.png" "$root/docs/images/editor.png"
