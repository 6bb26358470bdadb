#!/usr/bin/env bash
# The Windows part of the test run: cross-builds Dune.vst3 and the Windows test suites with
# MinGW-w64 and runs them under Wine, through CTest and CMAKE_CROSSCOMPILING_EMULATOR:
#   engine, processor and state suites; the host-level suite loading the Windows Dune.vst3;
#   the saved-project fixtures of both systems and bad input through the host; the support
#   reminder's Windows file services; PNG and JPEG through the system's codecs; the editor on
#   screen with its knob artwork, checked on X's screenshot; then the installer, installed,
#   used and uninstalled in a Wine prefix of its own (tests/installers).
# Installs the cross toolchain and Wine when missing. Called by scripts/run-tests.sh.
# Environment: DUNE_JOBS (parallel jobs), DUNE_WINDOWS_TEST_BUILD (build folder).
set -euo pipefail
cd "$(dirname "$0")/.."

started=$SECONDS
step() { printf '\n== Windows: %s (%d s)\n' "$*" $((SECONDS - started)); }

step "cross toolchain, Wine and Xvfb"
scripts/install-windows-deps.sh --test

jobs=${DUNE_JOBS:-$(nproc)}
build=${DUNE_WINDOWS_TEST_BUILD:-build-windows-tests}

# Only the suites that make sense on Windows: every other folder of tests/ and tools/ is left
# out, so that a new Linux-only folder never breaks this build.
wanted=(engine plugin crossplatform windows dune-render)
skipped=()
for dir in tests/*/ tools/*/ bench/*/; do
    name=$(basename "$dir")
    if [[ " ${wanted[*]} " != *" $name "* ]]; then skipped+=("$name"); fi
done
suites=(engine_tests processor_tests state_tests user_preset_tests crossplatform_tests host_tests support_files_tests support_race_contender
        image_codec_tests editor_screenshot_tests)

step "cross build"
cmake -S . -B "$build" -G Ninja --toolchain cmake/MinGW-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
      -DDUNE_BUILD_TESTS=ON -DDUNE_BUILD_TOOLS=ON -DDUNE_BUILD_BENCHMARKS=OFF "-DDUNE_SKIP_SUBDIRS=$(IFS=';'; echo "${skipped[*]}")"
cmake --build "$build" -j "$jobs" --target Dune_VST3 Dune_Standalone "${suites[@]}"

step "Wine and a display"
build_path=$(cd "$build" && pwd)
export WINEPREFIX="$build_path/wine-prefix"    # cmake/wine-run.sh runs every test in it
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine_dir=/usr/lib/wine
display_file=$(mktemp)
xvfb_pid=""
stop_wine() {
    "$wine_dir/wineserver" -k >/dev/null 2>&1 || true
    if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -f "$display_file"
}
trap stop_wine EXIT

# Wine's windows (JUCE's message window, the editor) need an X display.
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [[ -s "$display_file" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$display_file")"

# A persistent wineserver and a booted prefix before any test: otherwise the first test starts
# them, Wine's helper processes inherit CTest's output pipe and keep it open, and CTest waits
# for ever. Their output goes nowhere for the same reason.
mkdir -p "$WINEPREFIX"                          # wineserver needs the folder to exist
"$wine_dir/wineserver" -p >/dev/null 2>&1 </dev/null
"$wine_dir/wine64" wineboot >/dev/null 2>&1 </dev/null

# The support reminder's schedule in the prefix says "Don't show again", as the Linux tests'
# does: a card must never cover the editor in its screenshot, however old the prefix gets.
shared="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/$(cat "$build_path/shared-support-folder.txt")"
mkdir -p "$shared"
cp tests/fixtures/support-dont-show-again.txt "$shared/support-v1.txt"

step "test suites under Wine"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300

step "the installer under Wine, in a prefix of its own"
tests/installers/windows-installer-test.sh "$build/Dune_artefacts/Release/VST3/Dune.vst3" \
    "$build/tests/windows/host_tests.exe" "$build/Dune_artefacts/Release/Standalone/Dune.exe"

step "all Windows tests passed"
