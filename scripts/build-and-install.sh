#!/usr/bin/env bash
# Builds Dune (Release), installs Dune.vst3 into ~/.vst3 and Dune.lv2 into ~/.lv2 (where Ardour,
# Qtractor, Carla and other LV2 hosts look), and renders the built-in demo through the installed
# plug-in with the command-line host.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build_dir=${DUNE_BUILD_DIR:-build-release}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DDUNE_BUILD_TESTS=OFF -DDUNE_BUILD_BENCHMARKS=OFF
cmake --build "$build_dir" --target Dune_VST3 Dune_LV2 Dune_Standalone dune-render

install_bundle() { # <built bundle> <user plug-in folder>
    mkdir -p "$2"
    rm -rf "${2:?}/$(basename "$1")"
    cp -R "$1" "$2/"
    echo "Installed $2/$(basename "$1")"
}
install_bundle "$build_dir/Dune_artefacts/Release/VST3/Dune.vst3" "$HOME/.vst3"
install_bundle "$build_dir/Dune_artefacts/Release/LV2/Dune.lv2" "$HOME/.lv2"
echo "Standalone: $build_dir/Dune_artefacts/Release/Standalone/Dune"

# The main job: render the built-in test signal through the installed plug-in.
"$build_dir/tools/dune-render/dune-render" --output "$build_dir/dune-demo.wav"
