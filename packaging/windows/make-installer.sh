#!/usr/bin/env bash
# Compiles Dune's 64-bit Windows installer with NSIS (Debian's makensis and its amd64-unicode
# stubs, so it runs under a 64-bit-only Wine too).
# Usage: packaging/windows/make-installer.sh BUNDLE OUTPUT.exe [STANDALONE.exe]
#   BUNDLE      the Windows Dune.vst3 folder to install (stripped by the caller)
#   STANDALONE  the cross-built Standalone, offered with a Start menu shortcut
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../project-facts.sh"

bundle=$(cd "$1" && pwd)
output=$(realpath -m "$2")
standalone=${3:+$(realpath "$3")}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The licence page shows the text as Windows edit controls expect it: CRLF line ends.
sed 's/$/\r/' "$here/../../LICENSE" > "$work/LICENSE.txt"

# The bundle's files, listed one by one: the uninstaller removes exactly these, then each of
# the bundle's folders, deepest first, only if it is left empty.
windows_path() { tr '/' '\\' <<<"$1"; }
{
    echo '!macro InstallBundleFiles'
    (cd "$bundle" && find . -type f | sed 's|^\./||' | sort) | while read -r file; do
        echo "    SetOutPath \"\${VST3_FOLDER}\\Dune.vst3\\$(windows_path "$(dirname "$file")")\""
        echo "    File \"$bundle/$file\""
    done
    echo '!macroend'
    echo '!macro RemoveBundleFiles'
    (cd "$bundle" && find . -type f | sed 's|^\./||' | sort) | while read -r file; do
        echo "    Delete \"\${VST3_FOLDER}\\Dune.vst3\\$(windows_path "$file")\""
    done
    (cd "$bundle" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r) | while read -r folder; do
        echo "    RMDir \"\${VST3_FOLDER}\\Dune.vst3\\$(windows_path "$folder")\""
    done
    echo "    RMDir \"\${VST3_FOLDER}\\Dune.vst3\""
    echo '!macroend'
} > "$work/bundle-files.nsh"

defines=(-DVERSION="$dune_version" -DPUBLISHER="$dune_publisher" -DWEBSITE="$dune_website"
         -DLICENSE_FILE="$work/LICENSE.txt" -DFILE_LISTS="$work/bundle-files.nsh" -DOUT_FILE="$output")
if [[ -n "$standalone" ]]; then defines+=(-DSTANDALONE="$standalone"); fi

mkdir -p "$(dirname "$output")"
makensis -V2 -WX -NOCD "${defines[@]}" "$here/Dune.nsi"
