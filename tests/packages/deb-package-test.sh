#!/usr/bin/env bash
# Dune's Debian package, checked as Debian checks a package and used as installed:
#   - lintian reports no errors (its warnings are printed);
#   - the files land where hosts and desktops look, and the dependencies were computed;
#   - both programs find every library they link;
#   - the host-level suite passes with the VST3 bundle unpacked from the package (and fails
#     with a missing one, so the unpacked copy is what it loaded), and the packaged dune-render
#     renders through it, and finds it in /usr/lib/vst3 with the package laid over the system;
#   - when the package holds Dune.lv2: lilv lists it from the unpacked copy, and the LV2
#     host-level suite, when given, passes against it.
# Usage: tests/packages/deb-package-test.sh PACKAGE.deb HOST_TESTS [LV2_HOST_TESTS]
#   HOST_TESTS      the Linux build's VST3 host-level suite (tests/host)
#   LV2_HOST_TESTS  the Linux build's LV2 host-level suite; it gets the bundle as DUNE_LV2_BUNDLE
set -euo pipefail
cd "$(dirname "$0")/../.."

package=$(realpath "$1")
host_tests=$(realpath "$2")
lv2_host_tests=${3:+$(realpath "$3")}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"

source tests/support/checks.sh

echo "== package: lintian"
lintian_status=0
lintian --fail-on error --tag-display-limit 0 "$package" >"$work/lintian" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$work/lintian" || true
check "lintian exits without failure" test "$lintian_status" -eq 0
check "lintian reports no errors" not grep -q '^E: ' "$work/lintian"

echo "== package: contents"
dpkg-deb -x "$package" "$root"
dpkg-deb -f "$package" Depends > "$work/depends"
for path in usr/lib/vst3/Dune.vst3/Contents/x86_64-linux/Dune.so usr/bin/dune-standalone usr/bin/dune-render \
            usr/share/applications/com.quillbourne.Dune.desktop usr/share/icons/hicolor/scalable/apps/com.quillbourne.Dune.svg \
            usr/share/doc/dune-plugin/copyright usr/share/doc/dune-plugin/changelog.Debian.gz; do
    check "the package holds /$path" test -f "$root/$path"
done
check "machine-readable copyright" grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$root/usr/share/doc/dune-plugin/copyright"
check "dependencies computed from the binaries" grep -q 'libc6 (>= ' "$work/depends"
check "the desktop entry starts the packaged Standalone" grep -qx 'Exec=dune-standalone' "$root/usr/share/applications/com.quillbourne.Dune.desktop"
source packaging/project-facts.sh
check "version from the project" test "$(dpkg-deb -f "$package" Version)" == "$dune_version-1"

echo "== package: programs and libraries"
for binary in usr/bin/dune-standalone usr/bin/dune-render usr/lib/vst3/Dune.vst3/Contents/x86_64-linux/Dune.so; do
    check "/$binary finds every library" not grep -q 'not found' <<<"$(ldd "$root/$binary")"
done

echo "== package: the host-level suite loads the unpacked VST3"
bundle="$root/usr/lib/vst3/Dune.vst3"
check "host_tests through the packaged bundle" gtest_passes env HOME="$work" DUNE_VST3_BUNDLE="$bundle" "$host_tests" --gtest_brief=1
check "host_tests fails without the bundle" \
    not silently env HOME="$work" DUNE_VST3_BUNDLE="$work/Missing.vst3" "$host_tests" --gtest_brief=1 --gtest_filter='HostedIdentity.*'
check "the packaged dune-render renders through the packaged bundle" \
    grep -qF "Dune $dune_version by $dune_publisher" <<<"$(HOME="$work" "$root/usr/bin/dune-render" --plugin "$bundle" --bars 1 2>&1)"

# As if installed: the package's /usr/lib laid over the system's in a mount namespace of the
# check's own (the system's folders stay untouched), where a plain dune-render must find Dune.
as_installed() {
    unshare -m --propagation private sh -c \
        'mount -t overlay overlay -o "lowerdir=$0/usr/lib:/usr/lib" /usr/lib && exec "$@"' "$root" "$@"
}
what="a plain dune-render finds the installed Dune in /usr/lib/vst3"
if silently as_installed true; then
    check "$what" grep -qF "Dune $dune_version by $dune_publisher (/usr/lib/vst3/Dune.vst3)" \
        <<<"$(as_installed env HOME="$work" "$root/usr/bin/dune-render" --bars 1 2>&1)"
else
    skip "$what" "no mount namespace with an overlay here: needs root and overlayfs"
fi

lv2="$root/usr/lib/lv2/Dune.lv2"
if [[ -d "$lv2" ]]; then
    echo "== package: the unpacked LV2"
    uris=$(LV2_PATH="$root/usr/lib/lv2" lv2ls)
    check "lilv finds one plug-in in the packaged Dune.lv2" test "$(wc -l <<<"$uris")" -eq 1
    check "lv2info describes it as Dune" grep -q 'Name: *Dune' <<<"$(LV2_PATH="$root/usr/lib/lv2" lv2info "$uris")"
    check "an LV2 host-level suite is given for the packaged Dune.lv2" test -n "$lv2_host_tests"
    # JUCE's LV2 host reads the system's LV2 folders first: where a Dune installed there would be
    # hosted in place of the packaged one, the suite skips its cases and says so (tests/lv2/HostedLv2.h).
    if [[ -n "$lv2_host_tests" ]]; then
        gtest_check "the LV2 host-level suite through the packaged bundle" \
            env HOME="$work" DUNE_LV2_BUNDLE="$lv2" "$lv2_host_tests" --gtest_brief=1
    fi
fi

report_checks package
