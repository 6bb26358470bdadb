#!/usr/bin/env bash
# Runs a Windows executable of the cross build under Wine: CTest and GoogleTest's test
# discovery call it as the cross-compiling emulator. The Wine prefix is the caller's, or a
# Dune-only one in the home folder, never ~/.wine. scripts/run-windows-tests.sh starts the
# persistent wineserver before any test runs (see there for why).
#
# Now and then Wine fails to start a program at all: it exits at once with an error status and
# prints nothing (seen in CI: a test "failed" in 0.01 s with no output, where every test takes
# 0.09 s at least just to start). Every program run through here prints something when it
# fails, so a failure that printed nothing is a failed start, and the program is started again,
# twice at most. A failure that printed anything is passed on as it is, never retried.
set -euo pipefail
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine-dune}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}   # no Mono/Gecko install prompts
wine=$(command -v wine64 || true)
if [[ -z "$wine" ]]; then wine=/usr/lib/wine/wine64; fi

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

attempts=3
for ((attempt = 1; ; ++attempt)); do
    status=0
    "$wine" "$@" >"$out" 2>"$err" || status=$?
    if ((status == 0 || attempt == attempts)) || [[ -s "$out" || -s "$err" ]]; then break; fi
    echo "wine-run.sh: Wine exited with status $status and printed nothing (start $attempt of $attempts); starting $1 again" >&2
done

cat "$out"
cat "$err" >&2
exit "$status"
