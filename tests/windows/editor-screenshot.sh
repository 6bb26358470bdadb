#!/usr/bin/env bash
# Runs the Windows editor test under Wine and takes X's screenshot for it: the plug-in's editor
# draws into a child window of its own, so only the X server sees what the user sees.
# Usage: editor-screenshot.sh <emulator> <test program> <folder for the screenshots>
# The folder keeps screen.xwd and windows-editor.png (the editor's window) for a person to look at.
set -euo pipefail
emulator=$1
program=$2
folder=$3

rm -rf "$folder"
mkdir -p "$folder"
DUNE_SCREENSHOT_DIR="Z:$folder" "$emulator" "$program" &
test_pid=$!

# The test writes "ready" once its editor is on screen and painted.
for _ in $(seq 1200); do
    if [[ -f "$folder/ready" ]] || ! kill -0 "$test_pid" 2>/dev/null; then break; fi
    sleep 0.1
done

if [[ -f "$folder/ready" ]]; then
    xwd -root -silent -out "$folder/screen.part"
    mv "$folder/screen.part" "$folder/screen.xwd"
fi

wait "$test_pid"
