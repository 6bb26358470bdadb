#!/usr/bin/env bash
# Runs a Windows executable of the cross build under Wine: CTest and GoogleTest's test
# discovery call it as the cross-compiling emulator. The Wine prefix is the caller's, or a
# Dune-only one in the home folder, never ~/.wine. scripts/run-windows-tests.sh starts the
# persistent wineserver before any test runs (see there for why).
set -euo pipefail
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine-dune}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}   # no Mono/Gecko install prompts
wine=$(command -v wine64 || true)
if [[ -z "$wine" ]]; then wine=/usr/lib/wine/wine64; fi
exec "$wine" "$@"
