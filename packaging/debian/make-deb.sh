#!/usr/bin/env bash
# Makes Dune's Debian package from a Linux Release build folder:
#   /usr/lib/vst3/Dune.vst3, /usr/lib/lv2/Dune.lv2 (when the build has one), the Standalone as
#   /usr/bin/dune-standalone (Debian's OCaml build system already owns /usr/bin/dune),
#   /usr/bin/dune-render, the desktop entry with its icon, manual pages, copyright and changelog.
# Dependencies come from the binaries (dpkg-shlibdeps), plus the X11 libraries JUCE opens at
# run time with dlopen, which no linker record shows.
# Usage: packaging/debian/make-deb.sh BUILD OUTPUT.deb
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../project-facts.sh"

build=$(cd "$1" && pwd)
output=$(realpath -m "$2")
artefacts="$build/Dune_artefacts/Release"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
doc="$root/usr/share/doc/dune-plugin"
install -d "$root/DEBIAN" "$root/usr/bin" "$root/usr/lib/vst3" "$doc" "$root/usr/share/man/man1" \
           "$root/usr/share/applications" "$root/usr/share/icons/hicolor/scalable/apps"

# Programs and modules, stripped; modules are loaded, not run, so they are not executable.
cp -R "$artefacts/VST3/Dune.vst3" "$root/usr/lib/vst3/"
formats="VST3"
if [[ -d "$artefacts/LV2/Dune.lv2" ]]; then
    install -d "$root/usr/lib/lv2"
    cp -R "$artefacts/LV2/Dune.lv2" "$root/usr/lib/lv2/"
    formats="VST3, LV2"
fi
install -m 0755 "$artefacts/Standalone/Dune" "$root/usr/bin/dune-standalone"
install -m 0755 "$build/tools/dune-render/dune-render" "$root/usr/bin/dune-render"
find "$root/usr/lib" -type f -name '*.so' -exec strip --strip-unneeded --remove-section=.comment --remove-section=.note {} +
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/bin/"*

# Files of the desktop: the entry, and the logo in white on the product's dark panel colour,
# so that it shows on light and dark panels alike.
install -m 0644 "$here/com.quillbourne.Dune.desktop" "$root/usr/share/applications/"
sed 's|\(<svg[^>]*>\)|\1<rect width="1024" height="1024" rx="192" fill="#141416"/>|' \
    "$here/../../resources/logo_icon_white.svg" > "$root/usr/share/icons/hicolor/scalable/apps/com.quillbourne.Dune.svg"

fill() {    # fill <template>: the template with the project's facts put in
    sed -e "s|@VERSION@|$dune_version|g" -e "s|@PUBLISHER@|$dune_publisher|g" -e "s|@EMAIL@|$dune_email|g" \
        -e "s|@WEBSITE@|$dune_website|g" -e "s|@FORMATS@|$formats and Standalone|g" "$1"
}

for page in dune-render dune-standalone; do
    fill "$here/$page.1" | gzip -9n > "$root/usr/share/man/man1/$page.1.gz"
done
fill "$here/copyright" > "$doc/copyright"
# The changelog's date is the last commit's, so that the same sources make the same package.
date=$(date -R -d "@$(git -C "$here" log -1 --format=%ct 2>/dev/null || date +%s)")
fill "$here/changelog" | sed "s|@DATE@|$date|" | gzip -9n > "$doc/changelog.Debian.gz"

# dpkg-shlibdeps reads the package's name from a debian/control beside it.
mkdir -p "$work/shlibs/debian"
printf 'Source: dune-plugin\n\nPackage: dune-plugin\nArchitecture: amd64\n' > "$work/shlibs/debian/control"
mapfile -t binaries < <(find "$root/usr" -type f \( -name '*.so' -o -path '*/usr/bin/*' \) -printf '-e%p\n')
shlibs=$(cd "$work/shlibs" && dpkg-shlibdeps -O "${binaries[@]}" | sed -n 's/^shlibs:Depends=//p')
depends="$shlibs, libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1"

installed_size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
fill "$here/control" | sed -e "s|@DEPENDS@|$depends|" -e "s|@INSTALLED_SIZE@|$installed_size|" > "$root/DEBIAN/control"
if [[ ! -d "$root/usr/lib/lv2" ]]; then sed -i '/the LV2 plug-in/d' "$root/DEBIAN/control"; fi
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$root/DEBIAN/md5sums"

find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f ! -path '*/usr/bin/*' -exec chmod 0644 {} +
mkdir -p "$(dirname "$output")"
dpkg-deb --root-owner-group -Zxz --build "$root" "$output" >/dev/null
echo "$output"
