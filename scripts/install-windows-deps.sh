#!/usr/bin/env bash
# Installs the Debian packages of the Windows cross build when any is missing.
# Usage: scripts/install-windows-deps.sh [--test]
#   (no option)  MinGW-w64 GCC 12 and its zlib: enough for scripts/build-windows.sh
#   --test       adds what the Windows test run needs: GoogleTest's sources, Wine, Xvfb,
#                xwd (the X screenshot of the Windows editor), zip and NSIS (the packages)
set -euo pipefail

packages=(
    cmake ninja-build patch juce-modules-source
    g++-mingw-w64-x86-64-posix mingw-w64-tools   # the cross compiler (posix threads) and windres
    libz-mingw-w64-dev                           # zlib for JUCE's juce_core
)

if [[ "${1:-}" == "--test" ]]; then
    packages+=(
        googletest                  # sources; the cross build compiles them
        wine64                      # runs the Windows tests
        xvfb xauth x11-apps         # a display for Wine's windows; xwd for the screenshot
        x11-utils                   # xwininfo: the installed Standalone's window
        zip nsis                    # scripts/package.sh: the zip and the installer
    )
fi

"$(dirname "$0")/apt-install.sh" "${packages[@]}"
