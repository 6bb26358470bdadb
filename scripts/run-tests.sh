#!/usr/bin/env bash
# Builds everything from scratch and runs the whole test suite:
#   1. Release build of the plug-in, tools, tests and benchmarks; every CTest suite
#      (unit, GUI with real fonts under Xvfb, host-level through the built Dune.vst3).
#   2. clang AddressSanitizer + UndefinedBehaviorSanitizer build: the engine, processor,
#      saved-state and duck-lane display suites (the display's own rasteriser indexes pixel
#      rows), the editor, help, about and reminder suites, the sanitized Dune.vst3 with its
#      editor opened and closed in a host while audio runs, then the saved-state and preset-file fuzzers for a
#      bounded time.
#   3. clang ThreadSanitizer build: the audio-thread / editor-reader concurrency suite.
#   4. Windows: the MinGW-w64 cross build and its suites under Wine (scripts/run-windows-tests.sh),
#      its installer under Wine, then the Windows and Linux packages (scripts/package.sh) and
#      the Debian package's checks (tests/packages).
# Environment: DUNE_JOBS (parallel jobs), DUNE_TEST_BUILD_ROOT (build folder),
#              DUNE_FUZZ_SECONDS (fuzzing time, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --test

jobs=${DUNE_JOBS:-$(nproc)}
root=${DUNE_TEST_BUILD_ROOT:-build-tests}
fuzz_seconds=${DUNE_FUZZ_SECONDS:-60}
xvfb=(xvfb-run -a -s "-screen 0 1920x1200x24")
sanitized=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
           -DDUNE_BUILD_PLUGIN=OFF -DDUNE_BUILD_BENCHMARKS=OFF -DDUNE_BUILD_TOOLS=OFF)

step() { printf '\n== %s\n' "$*"; }

step "Release build"
cmake -S . -B "$root/release" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/release" -j "$jobs"

step "Test suites (Release)"
"${xvfb[@]}" ctest --test-dir "$root/release" --output-on-failure -j "$jobs"

step "AddressSanitizer + UndefinedBehaviorSanitizer build"
# The plug-in and the tools are on here: the host-level editor suite loads the sanitized module.
cmake -S . -B "$root/asan" "${sanitized[@]}" -DDUNE_SANITIZER=fuzzer -DDUNE_BUILD_PLUGIN=ON -DDUNE_BUILD_TOOLS=ON
# The suites labelled asan in tests/CMakeLists.txt, built by the asan_suites target.
cmake --build "$root/asan" -j "$jobs" --target asan_suites support_race_helper state_fuzzer state_fuzz_seeds preset_fuzzer preset_fuzz_seeds

step "Sanitized suites"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"${xvfb[@]}" ctest --test-dir "$root/asan" -L asan --output-on-failure -j "$jobs"

step "Saved-state fuzzer (${fuzz_seconds} s)"
seeds="$root/asan/tests/fuzz/seeds"
corpus="$root/asan/fuzz-corpus/state"
mkdir -p "$corpus"
"$root/asan/tests/fuzz/state_fuzz_seeds" "$seeds"
"$root/asan/tests/fuzz/state_fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$root/asan/" "$corpus" "$seeds"

step "Preset-file fuzzer (${fuzz_seconds} s)"
preset_seeds="$root/asan/tests/fuzz/preset-seeds"
preset_corpus="$root/asan/fuzz-corpus/preset"
mkdir -p "$preset_corpus"
"$root/asan/tests/fuzz/preset_fuzz_seeds" "$preset_seeds"
"$root/asan/tests/fuzz/preset_fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$root/asan/preset-" "$preset_corpus" "$preset_seeds"

step "ThreadSanitizer build"
cmake -S . -B "$root/tsan" "${sanitized[@]}" -DDUNE_SANITIZER=thread
cmake --build "$root/tsan" -j "$jobs" --target tsan_suites

step "Concurrency suite under ThreadSanitizer"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --test-dir "$root/tsan" -L tsan --output-on-failure -j "$jobs"

# ---- Windows part: a separate script of its own, also runnable alone --------------------------
step "Windows cross build and tests under Wine"
DUNE_JOBS="$jobs" DUNE_WINDOWS_TEST_BUILD="$root/windows" scripts/run-windows-tests.sh

step "Packages"
DUNE_WINDOWS_BUILD_DIR="$root/windows" DUNE_LINUX_BUILD_DIR="$root/release" DUNE_DIST_DIR="$root/dist" \
    scripts/package.sh

step "Debian package: lintian, and its bundles in the host-level suites"
"${xvfb[@]}" tests/packages/deb-package-test.sh \
    "$root/dist/dune-plugin_$(source packaging/project-facts.sh && echo "$dune_version")-1_amd64.deb" "$root/release/tests/host/host_tests" \
    "$root/release/tests/lv2/lv2_host_tests"
# ---- end of the Windows part ----------------------------------------------------------------------

step "All tests passed."
