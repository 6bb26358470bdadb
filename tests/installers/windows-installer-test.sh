#!/usr/bin/env bash
# Dune's Windows installer, run under Wine in a prefix of its own as a user would run it:
#   - an earlier install is replaced cleanly (a file only the earlier version had is gone);
#   - silent install puts Dune.vst3 into Common Files\VST3, byte for byte, and the
#     "Apps & features" entry into the 64-bit registry; installing twice leaves one copy;
#   - the Start menu shortcut opens the installed Standalone's window, when there is one;
#   - the Windows host-level suite loads the installed copy (and fails on a missing one, so the
#     copy really is what it loaded);
#   - the registered quiet-uninstall command removes the bundle, the uninstaller, its folders
#     and the entry, and leaves the user's own files in the VST3 folder.
# Usage: tests/installers/windows-installer-test.sh BUNDLE HOST_TESTS.exe [STANDALONE.exe]
#   BUNDLE      the Windows Dune.vst3 the installer is made from
#   HOST_TESTS  the Windows build's host-level suite (tests/host)
#   STANDALONE  the cross-built Standalone, when there is one
# Needs wine64, makensis, xwininfo and an X display for the hosted plug-in (DISPLAY, or Xvfb started here).
set -euo pipefail
cd "$(dirname "$0")/../.."

bundle=$(cd "$1" && pwd)
host_tests=$(realpath "$2")
standalone=${3:+$(realpath "$3")}

work=$(mktemp -d)
xvfb_pid=""
wine_dir=/usr/lib/wine
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
finish() {
    "$wine_dir/wineserver" -k >/dev/null 2>&1 || true
    if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap finish EXIT

source tests/support/checks.sh

wine() { "$wine_dir/wine64" "$@" </dev/null 2>/dev/null; }
wine_run=cmake/wine-run.sh  # for test programs: it starts one again when Wine fails to start it
wait_for_wine() { "$wine_dir/wineserver" -w; }

if [[ -z "${DISPLAY:-}" ]]; then
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
    export DISPLAY=":$(head -n 1 "$work/display")"
fi

echo "== installers: a new Wine prefix"
mkdir -p "$WINEPREFIX"
wine wineboot --init
wait_for_wine

drive_c="$WINEPREFIX/drive_c"
vst3_folder="$drive_c/Program Files/Common Files/VST3"
installed="$vst3_folder/Dune.vst3"
install_folder="$drive_c/Program Files/Quillbourne/Dune"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Dune.lnk"
entry='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Dune'

echo "== installers: make the installer and an earlier version's"
earlier_bundle="$work/earlier/Dune.vst3"
mkdir -p "$work/earlier"
cp -R "$bundle" "$earlier_bundle"
echo "only the earlier version had this" > "$earlier_bundle/Contents/from-the-earlier-version.txt"
packaging/windows/make-installer.sh "$earlier_bundle" "$work/Dune-earlier-windows-x64-setup.exe"
packaging/windows/make-installer.sh "$bundle" "$work/Dune-windows-x64-setup.exe" ${standalone:+"$standalone"}

# The user's own files in the VST3 folder, there before Dune.
mkdir -p "$vst3_folder/Other.vst3/Contents"
echo "another maker's plug-in" > "$vst3_folder/Other.vst3/Contents/module.txt"
echo "my notes" > "$vst3_folder/notes.txt"

same_tree() { diff -r "$1" "$2" >/dev/null; }
module_count() { find "$vst3_folder" -type f -iname 'Dune.vst3' | wc -l; }
registry_value() {
    wine reg query "$entry" /v "$1" | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
equals() { [[ "$1" == "$2" ]]; }
window_appears() {    # a top-level X window of this title within 30 s
    for _ in $(seq 60); do
        if xwininfo -root -tree | grep -qF "\"$1\": ("; then return 0; fi
        sleep 0.5
    done
    return 1
}
has_entry() { wine reg query "$entry" >/dev/null; }

echo "== installers: earlier version, then this one over it, silently"
wine "$work/Dune-earlier-windows-x64-setup.exe" /S
wait_for_wine
check "the earlier version installs" test -f "$installed/Contents/from-the-earlier-version.txt"
wine "$work/Dune-windows-x64-setup.exe" /S
wait_for_wine
check "installing over the earlier version removes its files" test ! -e "$installed/Contents/from-the-earlier-version.txt"
check "the installed bundle is the one packaged, file for file" same_tree "$bundle" "$installed"
check "one copy of the module after an update" equals "$(module_count)" 1

echo "== installers: the Apps & features entry"
check "DisplayName" equals "$(registry_value DisplayName)" "Dune"
source packaging/project-facts.sh
check "DisplayVersion" equals "$(registry_value DisplayVersion)" "$dune_version"
check "Publisher" equals "$(registry_value Publisher)" "$dune_publisher"
check "URLInfoAbout" equals "$(registry_value URLInfoAbout)" "$dune_website"
check "HelpLink" equals "$(registry_value HelpLink)" "$dune_website/support"
uninstaller='C:\Program Files\Quillbourne\Dune\Uninstall.exe'
check "UninstallString" equals "$(registry_value UninstallString)" "\"$uninstaller\""
quiet_uninstall=$(registry_value QuietUninstallString)
check "QuietUninstallString" equals "$quiet_uninstall" "\"$uninstaller\" /S"
size_kib=$(( $(registry_value EstimatedSize) ))
bundle_kib=$(( $(du -sk "$bundle" | cut -f1) ))
check "EstimatedSize (${size_kib} KiB) counts at least the bundle (${bundle_kib} KiB)" test "$size_kib" -ge $((bundle_kib * 9 / 10))
check "the uninstaller is under Program Files" test -f "$install_folder/Uninstall.exe"

if [[ -n "$standalone" ]]; then
    check "the Standalone is installed" cmp -s "$standalone" "$install_folder/Dune.exe"
    check "the Start menu shortcut exists" test -f "$shortcut"
fi

echo "== installers: installing twice"
wine "$work/Dune-windows-x64-setup.exe" /S
wait_for_wine
check "one copy of the module after installing twice" equals "$(module_count)" 1
check "still the packaged bundle" same_tree "$bundle" "$installed"
check "one entry after installing twice" equals "$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' | tr -d '\r' | grep -c '\\Dune$')" 1

if [[ -n "$standalone" ]]; then
    echo "== installers: the Start menu shortcut starts the installed Standalone"
    wine start 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Dune.lnk'
    check "the Standalone's window opens" window_appears "Dune"
    "$wine_dir/wineserver" -k
    wait_for_wine
fi

echo "== installers: the host-level suite loads the installed copy"
installed_module='C:\Program Files\Common Files\VST3\Dune.vst3\Contents\x86_64-win\Dune.vst3'
check "host_tests through the installed copy" \
    gtest_passes env DUNE_VST3_BUNDLE="$installed_module" "$wine_run" "$host_tests" --gtest_brief=1
# The same suite pointed at a copy that is not there must fail: the passing run loaded the
# installed copy, not the one in the build folder.
check "host_tests fails without the installed copy" \
    not silently env DUNE_VST3_BUNDLE='C:\Program Files\Common Files\VST3\Missing.vst3\Contents\x86_64-win\Missing.vst3' \
        "$wine_run" "$host_tests" --gtest_brief=1 --gtest_filter='HostedIdentity.*'
wait_for_wine

echo "== installers: the registered quiet uninstall"
# The command checked above, run as Windows would split it. The uninstaller copies itself to
# the temporary folder and returns at once: wait for Wine.
wine "$uninstaller" /S
wait_for_wine
check "the bundle is gone" test ! -e "$installed"
check "the uninstaller and its folders are gone" test ! -e "$drive_c/Program Files/Quillbourne"
check "the entry is gone" not has_entry
check "the user's file in the VST3 folder stays" equals "$(cat "$vst3_folder/notes.txt")" "my notes"
check "another plug-in in the VST3 folder stays" test -f "$vst3_folder/Other.vst3/Contents/module.txt"
if [[ -n "$standalone" ]]; then
    check "the Start menu shortcut is gone" test ! -e "$shortcut"
fi

report_checks installers
