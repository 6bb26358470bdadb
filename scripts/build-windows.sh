#!/usr/bin/env bash
# Cross-builds Dune.vst3 for 64-bit Windows hosts and the Standalone on Debian 12 with
# MinGW-w64 GCC 12:
#   build-windows/Dune_artefacts/Release/VST3/Dune.vst3/Contents/x86_64-win/Dune.vst3 (the DLL)
#   build-windows/Dune_artefacts/Release/Standalone/Dune.exe
# Installs the cross toolchain when missing. Environment: DUNE_WINDOWS_BUILD_DIR (build folder).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-windows-deps.sh

build=${DUNE_WINDOWS_BUILD_DIR:-build-windows}
cmake -S . -B "$build" -G Ninja --toolchain cmake/MinGW-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
      -DDUNE_BUILD_TESTS=OFF -DDUNE_BUILD_TOOLS=OFF -DDUNE_BUILD_BENCHMARKS=OFF
cmake --build "$build" --target Dune_VST3 Dune_Standalone

bundle="$build/Dune_artefacts/Release/VST3/Dune.vst3"
for binary in "$bundle/Contents/x86_64-win/Dune.vst3" "$build/Dune_artefacts/Release/Standalone/Dune.exe"; do
    # It must run on a plain Windows: system DLLs only, no MinGW runtime beside it.
    imports=$(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p')
    if grep -i -E '^(libstdc\+\+|libgcc|libwinpthread|zlib|libz)' <<<"$imports"; then
        echo "error: $binary needs MinGW runtime DLLs (is it linked with -static?)" >&2
        exit 1
    fi
    echo "Built $binary (imports: $(tr '\n' ' ' <<<"$imports"))"
done
