#!/usr/bin/env bash
# Installs the Debian packages Dune needs to build, test and run, when any is missing.
# Usage: scripts/install-deps.sh [--test]   (--test adds what the test suite needs)
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config patch
    juce-modules-source                # JUCE 7.0.5 modules and its CMake package
    libasound2-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev zlib1g-dev
    libjack-jackd2-dev                 # JACK headers; the standalone app loads libjack at run time
    fonts-dejavu-core
)

if [[ "${1:-}" == "--test" ]]; then
    packages+=(
        libgtest-dev libgmock-dev libbenchmark-dev
        clang lld libclang-rt-14-dev     # sanitizer builds and the libFuzzer target
        xvfb xauth libxtst6              # GUI tests render under a virtual display; XTEST clicks
        jackd2                           # the standalone app's end-to-end test runs a JACK server
        lv2-dev sordi lilv-utils         # LV2 schemas, sord_validate and lv2info check the LV2 bundle
        lintian                          # the Debian package's checks
        ardour                           # a real DAW: the Ardour suite renders Dune in it, headless
        fonts-liberation                 # a second sans-serif: Dune's text must not change with it
    )
fi

"$(dirname "$0")/apt-install.sh" "${packages[@]}"
