#!/usr/bin/env bash
# Checks the built Dune.lv2 the way LV2 tooling sees it:
#   - its Turtle files validate against the LV2 schemas (sord_validate, Debian's sordi, with the
#     schemas from lv2-dev);
#   - dsp.ttl describes the sixteen parameters, and bounded block length is optional;
#   - lv2info (Debian's lilv-utils), given only this bundle's folder as LV2_PATH, lists Dune
#     with its ports and ten presets.
# Usage: check-bundle-turtle.sh <path to Dune.lv2> <plug-in URI>
set -euo pipefail

bundle=$(realpath "$1")    # lilv takes absolute paths only
uri="$2"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The schemas lv2-dev installs, and nothing else there: other bundles in /usr/lib/lv2 (Dune's
# own, once installed, or other plug-ins) are not ours to validate.
schemas=$(dpkg -L lv2-dev 2>/dev/null | grep '^/usr/lib/lv2/.*\.ttl$' | sort || true)
[[ -n "$schemas" ]] || { echo "FAIL: no LV2 schemas in /usr/lib/lv2 (install lv2-dev)"; exit 1; }

# shellcheck disable=SC2086   # one argument per schema file
if ! validation=$(sord_validate $schemas "$bundle"/*.ttl 2>&1); then
    fail "sord_validate exited with an error"
fi
echo "$validation" | tail -n 1
echo "$validation" | grep -q "^Found 0 errors" || { echo "$validation" | grep -A3 "^error" | head -40; fail "the Turtle does not validate"; }

parameters=$(grep -c "a lv2:Parameter ;" "$bundle/dsp.ttl" || true)
[[ "$parameters" == 16 ]] || fail "dsp.ttl describes $parameters parameters, not 16"

info=$(LV2_PATH="$(dirname "$bundle")" lv2info "$uri" 2>&1) || fail "lv2info could not describe $uri"

expect_in_info() {
    grep -qE "$1" <<<"$info" || fail "lv2info does not show: $1"
}

expect_in_info "^[[:space:]]*Name:[[:space:]]+Dune$"
expect_in_info "^[[:space:]]*Author:[[:space:]]+Quillbourne$"
expect_in_info "Optional Features:.*buf-size#boundedBlockLength"
sed -n '/Required Features/,/Optional Features/p' <<<"$info" | grep -v "Optional Features" | grep -q boundedBlockLength \
    && fail "bounded block length is still required"

for symbol in audio_in_1 audio_in_2 audio_out_1 audio_out_2 in out latency freeWheeling enabled; do
    expect_in_info "Symbol:[[:space:]]+$symbol$"
done

for preset in "Default" "Subtle Pump" "Strong Pump" "Hard Club Duck" "Techno Tight" "House Groove" \
              "Psy Rolling Space" "DnB Fast Duck" "Utility Safe" "Creative Abuse"; do
    expect_in_info "^[[:space:]]+$preset$"
done

presets=$(awk '/Presets:/ { listing = 1; next } listing && /^[[:space:]]*$/ { exit } listing { count++ } END { print count + 0 }' <<<"$info")
[[ "$presets" == 10 ]] || fail "lv2info lists $presets presets, not 10"

if (( failures > 0 )); then
    echo "$info" | head -40
    exit 1
fi
echo "Dune.lv2: Turtle valid, 16 parameters, ports and 10 presets listed"
