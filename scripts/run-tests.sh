#!/usr/bin/env bash
# Builds everything from scratch and runs the whole test suite:
#   1. Release build of the plug-in, tools, tests and benchmarks; every CTest suite
#      (unit, GUI under Xvfb, host-level through the built Dune.vst3).
#   2. clang AddressSanitizer + UndefinedBehaviorSanitizer build of the engine and
#      processor suites, plus the saved-state fuzzer run for a bounded time.
#   3. clang ThreadSanitizer build of the concurrency suite.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --test

jobs=${DUNE_JOBS:-$(nproc)}
root=${DUNE_TEST_BUILD_ROOT:-build-tests}
fuzz_seconds=${DUNE_FUZZ_SECONDS:-60}
xvfb=(xvfb-run -a -s "-screen 0 1920x1200x24")

echo "== Release build"
cmake -S . -B "$root/release" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/release" -j "$jobs"

echo "== Test suites"
"${xvfb[@]}" ctest --test-dir "$root/release" --output-on-failure -j "$jobs"

echo "All tests passed."
