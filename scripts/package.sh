#!/usr/bin/env bash
# Makes the release packages in dist/ (or DUNE_DIST_DIR):
#   Dune-<version>-windows-x64.zip    Dune.vst3 for 64-bit Windows hosts
#   Dune-<version>-linux-x64.tar.gz   Dune.vst3 for 64-bit Linux hosts
# Each holds the Dune.vst3 bundle, ready for the system's common VST3 folder, with INSTALL.txt
# and the licence. Builds whatever is missing: the Windows module with scripts/build-windows.sh,
# the Linux one as a Release build. DUNE_WINDOWS_BUILD_DIR and DUNE_LINUX_BUILD_DIR name
# existing build folders to package instead (default build-windows and build-release).
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(Dune VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
windows_build=${DUNE_WINDOWS_BUILD_DIR:-build-windows}
linux_build=${DUNE_LINUX_BUILD_DIR:-build-release}
dist=${DUNE_DIST_DIR:-dist}
windows_bundle="$windows_build/Dune_artefacts/Release/VST3/Dune.vst3"
linux_bundle="$linux_build/Dune_artefacts/Release/VST3/Dune.vst3"

if [[ ! -f "$windows_bundle/Contents/x86_64-win/Dune.vst3" ]]; then
    DUNE_WINDOWS_BUILD_DIR="$windows_build" scripts/build-windows.sh
fi

if [[ ! -f "$linux_bundle/Contents/x86_64-linux/Dune.so" ]]; then
    scripts/install-deps.sh
    cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DDUNE_BUILD_TESTS=OFF -DDUNE_BUILD_BENCHMARKS=OFF -DDUNE_BUILD_TOOLS=OFF
    cmake --build "$linux_build" --target Dune_VST3
fi

for tool in zip x86_64-w64-mingw32-strip; do
    command -v "$tool" >/dev/null || scripts/install-windows-deps.sh --test
done

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
mkdir -p "$dist"
dist=$(cd "$dist" && pwd)

# stage <system> <bundle> <strip command> <install text>: a package's folder, symbols stripped.
stage() {
    local folder="$staging/$1"
    mkdir -p "$folder"
    cp -R "$2" "$folder/"
    find "$folder/Dune.vst3/Contents" -type f \( -name '*.so' -o -name 'Dune.vst3' \) -exec $3 {} \;
    cp LICENSE "$folder/LICENSE.txt"
    cp resources/fonts/LICENSE-DejaVu.txt "$folder/LICENSE-DejaVu.txt"   # the embedded typeface
    printf '%s\n' "$4" > "$folder/INSTALL.txt"
    echo "$folder"
}

windows=$(stage windows "$windows_bundle" "x86_64-w64-mingw32-strip --strip-unneeded" \
"Dune $version for 64-bit Windows VST3 hosts

Copy the folder Dune.vst3 into the common VST3 folder,
    C:\\Program Files\\Common Files\\VST3
and let the host rescan its plug-ins. Dune needs no other files: the module is
self-contained and uses only libraries that come with Windows.")

linux=$(stage linux "$linux_bundle" "strip --strip-unneeded" \
"Dune $version for 64-bit Linux VST3 hosts

Copy the folder Dune.vst3 into ~/.vst3 (for you) or /usr/lib/vst3 (for everyone)
and let the host rescan its plug-ins. The module uses the system's libpng, libjpeg,
FreeType, fontconfig, ALSA and X11 libraries, present on every desktop Linux; on
Debian or Ubuntu: apt install libpng16-16 libjpeg62-turbo libfreetype6 libasound2 libx11-6.")

windows_package="$dist/Dune-$version-windows-x64.zip"
linux_package="$dist/Dune-$version-linux-x64.tar.gz"
rm -f "$windows_package" "$linux_package"
(cd "$windows" && zip -q -X -r "$windows_package" Dune.vst3 INSTALL.txt LICENSE.txt LICENSE-DejaVu.txt)
tar -C "$linux" --sort=name --owner=0 --group=0 --numeric-owner -czf "$linux_package" Dune.vst3 INSTALL.txt LICENSE.txt LICENSE-DejaVu.txt

# Each package must hold its module where hosts look for it.
grep -q ' Dune.vst3/Contents/x86_64-win/Dune.vst3$' <<<"$(unzip -l "$windows_package")"
grep -q '^Dune.vst3/Contents/x86_64-linux/Dune.so$' <<<"$(tar -tzf "$linux_package")"

echo "Packages:"
ls -l "$windows_package" "$linux_package"
