#!/usr/bin/env bash
# Makes the release packages in dist/ (or DUNE_DIST_DIR), <version> being the project's:
#   Dune-<version>-windows-x64-setup.exe  installer for 64-bit Windows (NSIS): Dune.vst3 into
#                                         Common Files\VST3, the Standalone when it was built
#   Dune-<version>-windows-x64.zip        Dune.vst3 for 64-bit Windows hosts, to copy by hand
#   dune-plugin_<version>-1_amd64.deb     Debian package: the VST3, the LV2, the Standalone and
#                                         dune-render (packaging/debian/make-deb.sh)
#   Dune-<version>-linux-x64.tar.gz       Dune.vst3, Dune.lv2 and the Standalone, to copy by hand
# Builds whatever is missing: the Windows module with scripts/build-windows.sh, the Linux ones
# as a Release build. DUNE_WINDOWS_BUILD_DIR and DUNE_LINUX_BUILD_DIR name existing build
# folders to package instead (default build-windows and build-release). The LV2 is required
# once the build knows how to make it.
set -euo pipefail
cd "$(dirname "$0")/.."
source packaging/project-facts.sh

version=$dune_version
windows_build=${DUNE_WINDOWS_BUILD_DIR:-build-windows}
linux_build=${DUNE_LINUX_BUILD_DIR:-build-release}
dist=${DUNE_DIST_DIR:-dist}
windows_bundle="$windows_build/Dune_artefacts/Release/VST3/Dune.vst3"
windows_standalone="$windows_build/Dune_artefacts/Release/Standalone/Dune.exe"
linux_artefacts="$linux_build/Dune_artefacts/Release"

if [[ ! -f "$windows_bundle/Contents/x86_64-win/Dune.vst3" ]]; then
    DUNE_WINDOWS_BUILD_DIR="$windows_build" scripts/build-windows.sh
fi

linux_targets=(Dune_VST3 Dune_Standalone dune-render)
if [[ ! -f "$linux_build/build.ninja" ]] || ! ninja -C "$linux_build" -t targets all | grep -q '^dune-render:'; then
    scripts/install-deps.sh
    options=(-DDUNE_BUILD_TOOLS=ON)
    if [[ ! -f "$linux_build/CMakeCache.txt" ]]; then
        options+=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DDUNE_BUILD_TESTS=OFF -DDUNE_BUILD_BENCHMARKS=OFF)
    fi
    cmake -S . -B "$linux_build" "${options[@]}"
fi
if ninja -C "$linux_build" -t targets all | grep -q '^Dune_LV2:'; then linux_targets+=(Dune_LV2); fi
cmake --build "$linux_build" --target "${linux_targets[@]}"

for tool in zip x86_64-w64-mingw32-strip makensis; do
    command -v "$tool" >/dev/null || scripts/install-windows-deps.sh --test
done

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
mkdir -p "$dist"
dist=$(cd "$dist" && pwd)

# stage <system> <strip command> <install text> <file>...: a package's folder, symbols stripped.
stage() {
    local folder="$staging/$1" strip_command=$2 text=$3
    shift 3
    mkdir -p "$folder"
    cp -R "$@" "$folder/"
    find "$folder" -type f \( -name '*.so' -o -name '*.vst3' -o -name '*.exe' -o -perm -u+x \) -exec $strip_command {} \;
    cp LICENSE "$folder/LICENSE.txt"
    cp resources/fonts/LICENSE-DejaVu.txt "$folder/LICENSE-DejaVu.txt"   # the embedded typeface
    printf '%s\n' "$text" > "$folder/INSTALL.txt"
    echo "$folder"
}

windows=$(stage windows "x86_64-w64-mingw32-strip --strip-unneeded" \
"Dune $version for 64-bit Windows VST3 hosts

The installer Dune-$version-windows-x64-setup.exe does all of this for you. By hand:
copy the folder Dune.vst3 into the common VST3 folder,
    C:\\Program Files\\Common Files\\VST3
and let the host rescan its plug-ins. Dune needs no other files: the module is
self-contained and uses only libraries that come with Windows." "$windows_bundle")

linux_files=("$linux_artefacts/VST3/Dune.vst3" "$linux_artefacts/Standalone/Dune")
if [[ -d "$linux_artefacts/LV2/Dune.lv2" ]]; then linux_files+=("$linux_artefacts/LV2/Dune.lv2"); fi
linux=$(stage linux "strip --strip-unneeded" \
"Dune $version for 64-bit Linux

On Debian 12, the package dune-plugin_$version-1_amd64.deb installs all of this
for every user: sudo apt install ./dune-plugin_$version-1_amd64.deb

By hand: copy the folder Dune.vst3 into ~/.vst3 (for you) or /usr/lib/vst3 (for
everyone), and Dune.lv2 into ~/.lv2 or /usr/lib/lv2, and let the host rescan its
plug-ins. Dune is the Standalone application: run it from anywhere. They use the
system's libpng, libjpeg, FreeType, fontconfig, ALSA and X11 libraries, present on
every desktop Linux; on Debian or Ubuntu: apt install libpng16-16 libjpeg62-turbo
libfreetype6 libasound2 libx11-6." "${linux_files[@]}")

windows_installer="$dist/Dune-$version-windows-x64-setup.exe"
windows_package="$dist/Dune-$version-windows-x64.zip"
debian_package="$dist/dune-plugin_$version-1_amd64.deb"
linux_package="$dist/Dune-$version-linux-x64.tar.gz"
rm -f "$windows_installer" "$windows_package" "$debian_package" "$linux_package"

if [[ -f "$windows_standalone" ]]; then
    x86_64-w64-mingw32-strip --strip-unneeded -o "$staging/Dune.exe" "$windows_standalone"
    packaging/windows/make-installer.sh "$windows/Dune.vst3" "$windows_installer" "$staging/Dune.exe"
else
    packaging/windows/make-installer.sh "$windows/Dune.vst3" "$windows_installer"
fi
(cd "$windows" && zip -q -X -r "$windows_package" Dune.vst3 INSTALL.txt LICENSE.txt LICENSE-DejaVu.txt)
packaging/debian/make-deb.sh "$linux_build" "$debian_package" >/dev/null
(cd "$linux" && tar --sort=name --owner=0 --group=0 --numeric-owner -czf "$linux_package" -- *)

# Each package must hold its modules where hosts look for them.
grep -q ' Dune.vst3/Contents/x86_64-win/Dune.vst3$' <<<"$(unzip -l "$windows_package")"
grep -q '^Dune.vst3/Contents/x86_64-linux/Dune.so$' <<<"$(tar -tzf "$linux_package")"
grep -qx 'Dune' <<<"$(tar -tzf "$linux_package")"
grep -q ' ./usr/lib/vst3/Dune.vst3/Contents/x86_64-linux/Dune.so$' <<<"$(dpkg-deb -c "$debian_package")"
if [[ -d "$linux_artefacts/LV2/Dune.lv2" ]]; then
    grep -q '^Dune.lv2/' <<<"$(tar -tzf "$linux_package")"
    grep -q ' ./usr/lib/lv2/Dune.lv2/' <<<"$(dpkg-deb -c "$debian_package")"
fi

echo "Packages:"
ls -l "$windows_installer" "$windows_package" "$debian_package" "$linux_package"
