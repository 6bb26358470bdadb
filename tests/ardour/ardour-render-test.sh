#!/bin/bash
# ardour-render-test.sh GRID_CHECK DUNE_RENDER VST3_BUNDLE LV2_BUNDLE [CASE...]
#
# Renders Dune in Debian's Ardour 7, headless, and checks that it ducks where it should.
# For each CASE (vst3, lv2, vst3-midi; all by default): ardour7-lua makes a 48 kHz session at
# 128 bpm, 4/4, with one stereo audio track and Dune as its first insert (make-session.lua); the
# test tone goes in as a region by editing the session file (add-region.sh); ardour7-export
# renders the session range; ardour-grid-check finds every dip and its offset in samples from
# the same input rendered by dune-render (the command-line host, VST3) at the same tempo.
#   vst3, lv2   Dune at its defaults (Host Sync): one dip on every beat of Ardour's grid.
#   vst3-midi   Trigger set to MIDI, notes off the beat grid on a MIDI track that feeds Dune's
#               insert through a MIDI side-chain input: one dip on every note. (The LV2's
#               parameters are patch properties, which Ardour's Lua cannot set.)
#
# The test runs in a folder of its own with its own HOME and LV2_PATH, holding copies of the
# bundles given, so an installed Dune is never the one loaded and a rebuild during the run does
# not change what is tested. Ardour finds the VST3 only through its scan cache, which the
# scanner fills for the copy in $HOME/.vst3 alone.
#
# Ardour 7.3's headless export now and then never starts (a deadlock of its own at the start of
# the export, with or without a plug-in; docs/building.md) or crashes on its way out: each case
# gets up to DUNE_ARDOUR_TRIES tries (3) of at most DUNE_ARDOUR_TRY_SECONDS (90) each, all within
# DUNE_ARDOUR_BUDGET_SECONDS (340) for the whole run (CTest's timeout is a little longer). A try
# takes 5-10 s on 2 busy cores, so 90 s only ever cuts off a stalled one, and one stall in every
# case still fits the budget. A try that fails is started again from a new session. When every
# try fails the test fails and prints Ardour's output. DUNE_ARDOUR_KEEP=1 keeps the work folder.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
grid_check=$1 dune_render=$2 vst3_bundle=$3 lv2_bundle=$4
shift 4
cases=("$@")
(( ${#cases[@]} )) || cases=(vst3 lv2 vst3-midi)

tries=${DUNE_ARDOUR_TRIES:-3}
try_seconds=${DUNE_ARDOUR_TRY_SECONDS:-90}
budget_seconds=${DUNE_ARDOUR_BUDGET_SECONDS:-340}
deadline=$(( SECONDS + budget_seconds ))

rate=48000 bpm=128 beats=16
frames=$(( beats * rate * 60 / bpm ))   # 16 beats of 22,500 samples

# Notes for the MIDI case, in beats: off the beat grid, at least 1.25 beats apart so that each
# 1/4-note dip ends before the next note, and on whole samples (a quarter beat is 5,625).
note_beats=(0.5 1.75 3.25 5 6.75 8.25 10.5 12.25 14)

# The largest offset accepted, in samples. Ardour keeps musical time in ticks of 1/1920 beat
# and hands a plug-in its position in beats rounded to the tick: at 128 bpm and 48 kHz a tick
# is 11.7 samples, so a dip may land up to half a tick (5.9 samples) from the exact grid.
tolerance=6

ardour_lua=$(command -v ardour7-lua || true)
ardour_export=$(command -v ardour7-export || true)
vst3_scanner=/usr/lib/ardour7/ardour-vst3-scanner

fail() { echo "FAIL: $*"; exit 1; }
[[ -x $ardour_lua && -x $ardour_export && -x $vst3_scanner ]] \
    || fail "Debian's ardour package (7.x: ardour7-lua, ardour7-export, $vst3_scanner) is not installed"
for tool in "$grid_check" "$dune_render"; do
    [[ -x $tool ]] || fail "$tool is not built"
done
[[ -d $vst3_bundle ]] || fail "no VST3 bundle at $vst3_bundle"

work=$(mktemp -d "${TMPDIR:-/tmp}/dune-ardour.XXXXXX")
if [[ ${DUNE_ARDOUR_KEEP:-0} == 1 ]]; then
    echo "work folder: $work"
else
    trap 'rm -rf "$work"' EXIT
fi

export HOME=$work/home LV2_PATH=$work/lv2-path
mkdir -p "$HOME/.vst3" "$LV2_PATH"
cp -r "$vst3_bundle" "$HOME/.vst3/Dune.vst3"
# Ardour trusts a scan only if its cache file (stamped to the whole second) is newer than the
# bundle; a copy made in the same second as the scan would be skipped as changed since.
find "$HOME/.vst3/Dune.vst3" -exec touch -d '-1 minute' {} +
if [[ " ${cases[*]} " == *" lv2 "* ]]; then
    [[ -d $lv2_bundle ]] || fail "no LV2 bundle at $lv2_bundle"
    cp -r "$lv2_bundle" "$LV2_PATH/Dune.lv2"
fi

"$grid_check" tone "$work/input.wav" "$frames" "$rate" || fail "could not write the test tone"
"$grid_check" notes "$work/notes.mid" "${note_beats[@]}" || fail "could not write the notes"

# The references: dune-render at the same tempo, on the grid and (with the same notes, in
# seconds) in MIDI mode.
note_options=()
for beat in "${note_beats[@]}"; do
    note_options+=(--note "$(awk -v b="$beat" -v t="$bpm" 'BEGIN { printf "%.10g", b * 60 / t }')")
done
"$dune_render" --quiet --plugin "$HOME/.vst3/Dune.vst3" --bpm "$bpm" --block-size 1024 \
    "$work/input.wav" -o "$work/reference-grid.wav" || fail "dune-render could not render the reference"
"$dune_render" --quiet --plugin "$HOME/.vst3/Dune.vst3" --bpm "$bpm" --block-size 1024 --set triggerMode=MIDI \
    "${note_options[@]}" "$work/input.wav" -o "$work/reference-midi.wav" || fail "dune-render could not render the MIDI reference"

seconds_left() { echo $(( deadline - SECONDS )); }

# One try: a new session, the region, the export. Leaves $out with the rendering on success.
# Every command Ardour runs is bounded in time; `timeout` signals the whole process group.
render_once() {
    local test_case=$1 folder=$2 out=$3 limit=$4 session=$2/session
    local lua_arguments=() notes=()
    case $test_case in
        vst3) lua_arguments=(VST3) ;;
        lv2) lua_arguments=(LV2) ;;
        vst3-midi) lua_arguments=(VST3 midi) notes=("$work/notes.mid") ;;
    esac
    rm -rf "$session" "$out"

    echo "== ardour7-lua make-session.lua"
    timeout -k 10 "$limit" "$ardour_lua" "$here/make-session.lua" "$session" dune "$rate" "$bpm" "${lua_arguments[@]}" \
        || { echo "ardour7-lua failed or timed out (status $?)"; return 1; }
    "$here/add-region.sh" "$session" dune "$work/input.wav" "$frames" "$rate" "${notes[@]}" || return 1

    limit=$(( $(seconds_left) < limit ? $(seconds_left) : limit ))
    (( limit > 0 )) || { echo "no time left for the export"; return 1; }
    echo "== ardour7-export (at most $limit s)"
    timeout -k 10 "$limit" "$ardour_export" -b float -o "$out" "$session" dune \
        || { echo "ardour7-export failed or timed out (status $?)"; return 1; }

    local written
    written=$("$grid_check" frames "$out" 2>/dev/null || echo 0)
    [[ $written == "$frames" ]] || { echo "ardour7-export wrote $written frames, not $frames"; return 1; }

    # Now and then (once in five renders here, on 2 busy cores) Ardour's export plays none of the MIDI
    # track's notes to the insert: a MIDI rendering is checked within the try, and one that fails
    # counts as a failed try. The grid cases know no such flake and are checked once, below.
    if [[ $test_case == vst3-midi ]]; then
        "$grid_check" compare "$work/input.wav" "$work/reference-midi.wav" "$out" "$bpm" "$tolerance" \
            "Ardour $test_case" "${#note_beats[@]}" > "$folder/check.txt" || { tail -n 1 "$folder/check.txt"; return 1; }
    fi
}

# Fills the scan cache in $HOME for this bundle only; the Lua session reads nothing else. The
# scanner needs Ardour's libraries, which the ardour7-* wrappers put on the library path.
if [[ " ${cases[*]} " == *" vst3"* ]]; then
    LD_LIBRARY_PATH=/usr/lib/ardour7 timeout -k 10 60 "$vst3_scanner" -f "$HOME/.vst3/Dune.vst3" > "$work/scan.log" 2>&1 \
        || { cat "$work/scan.log"; fail "Ardour's VST3 scanner could not scan Dune.vst3"; }
fi

failed=()
for test_case in "${cases[@]}"; do
    case $test_case in
        vst3|lv2|vst3-midi) ;;
        *) fail "unknown case $test_case (vst3, lv2, vst3-midi)" ;;
    esac
    folder=$work/case-$test_case
    mkdir -p "$folder"

    rendered=0
    for (( attempt = 1; attempt <= tries; ++attempt )); do
        limit=$(( $(seconds_left) < try_seconds ? $(seconds_left) : try_seconds ))
        if (( limit <= 0 )); then
            echo "$test_case: the run's $budget_seconds s are used up before try $attempt"
            break
        fi
        log=$folder/try-$attempt.log
        if render_once "$test_case" "$folder" "$folder/ardour.wav" "$limit" > "$log" 2>&1; then
            rendered=1
            (( attempt > 1 )) && echo "$test_case: Ardour rendered on try $attempt"
            break
        fi
        echo "$test_case: try $attempt failed: $(tail -n 1 "$log")"
    done

    if (( ! rendered )); then
        for log in "$folder"/try-*.log; do
            echo "---- Ardour's output, $test_case, ${log##*/} (last 40 lines) ----"
            tail -n 40 "$log"
        done
        echo "FAIL $test_case: Ardour did not render the session"
        failed+=("$test_case")
        continue
    fi

    grep -E '^(inserted|routed):' "$folder/try-$attempt.log"
    if [[ $test_case == vst3-midi ]]; then
        cat "$folder/check.txt"
    else
        "$grid_check" compare "$work/input.wav" "$work/reference-grid.wav" "$folder/ardour.wav" "$bpm" "$tolerance" \
            "Ardour $test_case" || failed+=("$test_case")
    fi
done

if (( ${#failed[@]} )); then
    echo "Dune did not duck where it should in Ardour: ${failed[*]}"
    exit 1
fi
echo "Dune ducks where it should in Ardour: ${cases[*]}"
