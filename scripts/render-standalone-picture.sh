#!/usr/bin/env bash
# Renders docs/images/standalone.png: the standalone app playing its built-in chord on a JACK
# server with the dummy backend, under a virtual display, a few seconds after Space.
# Needs the built app (build-tests/release) and xvfb, jackd2, xdotool, x11-apps, imagemagick.
# Usage: scripts/render-standalone-picture.sh [app] [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."

app=$(realpath "${1:-build-tests/release/Dune_artefacts/Release/Standalone/Dune}")
output=$(realpath -m "${2:-docs/images/standalone.png}")

if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1280x1000x24" "$0" "$app" "$output"
fi

work=$(mktemp -d)
export JACK_DEFAULT_SERVER="dune-picture-$$"
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; sleep 1; rm -rf "$work"; }
trap cleanup EXIT

jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
pids+=($!)
sleep 2

# A first start: no settings yet, the support card dismissed so it does not cover the window.
mkdir -p "$work/home/.config/QUILLBOURNE/Shared"
printf '1\n1\n1\n1\n1\n' >"$work/home/.config/QUILLBOURNE/Shared/support-v1.txt"
HOME="$work/home" "$app" >"$work/app.log" 2>&1 &
pids+=($!)

window=$(xdotool search --sync --onlyvisible --name '^Dune$' | head -n 1)
sleep 1
xdotool windowfocus "$window"
sleep 0.2
xdotool key space
sleep 4.5
xwd -silent -id "$window" | convert xwd:- "$output"
echo "Wrote $output"
