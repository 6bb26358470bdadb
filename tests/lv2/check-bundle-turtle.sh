#!/usr/bin/env bash
# Checks the built Dune.lv2 the way LV2 tooling sees it:
#   - its Turtle files validate against the LV2 schemas (sord_validate, Debian's sordi, with the
#     schemas from lv2-dev);
#   - dsp.ttl describes our parameters in host order, and bounded block length is optional;
#   - the ports of the first release keep their indices and symbols, and the time port (an atom
#     input that supports time:Position and not MIDI, which Ardour writes its position to) comes
#     after them;
#   - the LV2 minor version is even and not 0 (LV2 reads anything else as a development build);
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

# Dune 1.0's sixteen, then those Dune 1.1 added, in host order.
expected_parameters="amount length attack hold curve groove mix output focus focusFreq offset triggerMode invert bypass delta autoGain
feel velocity audioTrigger triggerKey threshold holdOff"
described=$(grep -B1 "a lv2:Parameter ;" "$bundle/dsp.ttl" | sed -n 's/^plug:\([A-Za-z]*\)$/\1/p' | tr '\n' ' ')
[[ "$described" == "$(echo $expected_parameters) " ]] || fail "dsp.ttl describes the parameters: $described"

# dsp.ttl as N-Triples, one statement a line, each port a blank node.
triples=$(sordi "file://$bundle/dsp.ttl" 2>/dev/null) || fail "sordi could not read dsp.ttl"
lv2="http://lv2plug.in/ns/lv2core#"

# Prints "index symbol supported-event-types..." for every port, sorted by index.
ports=$(awk -v lv2="$lv2" '
    $2 == "<" lv2 "index>"  { split ($3, v, "\""); index_of[$1] = v[2] }
    $2 == "<" lv2 "symbol>" { split ($3, v, "\""); symbol_of[$1] = v[2] }
    $2 == "<http://lv2plug.in/ns/ext/atom#supports>" { supports[$1] = supports[$1] " " $3 }
    END { for (port in index_of) print index_of[port], symbol_of[port], supports[port] }' <<<"$triples" | sort -n)

port_line() { awk -v i="$1" '$1 == i' <<<"$ports"; }

index=0
for symbol in audio_in_1 audio_in_2 audio_out_1 audio_out_2 in out latency freeWheeling enabled time; do
    [[ "$(port_line "$index" | awk '{ print $2 }')" == "$symbol" ]] || fail "port $index is not \"$symbol\": $(port_line "$index")"
    index=$((index + 1))
done

time_port=$(port_line 9)
grep -q "time#Position" <<<"$time_port" || fail "the time port does not support time:Position: $time_port"
grep -q "midi#MidiEvent" <<<"$time_port" && fail "the time port supports MIDI, so Ardour would treat it as a MIDI port: $time_port"

minor=$(awk -v uri="<$uri>" -v key="<${lv2}minorVersion>" '$1 == uri && $2 == key { split ($3, v, "\""); print v[2] }' <<<"$triples")
[[ "$minor" =~ ^[0-9]+$ ]] && (( minor > 0 && minor % 2 == 0 )) || fail "lv2:minorVersion is \"$minor\", not an even number above 0"

info=$(LV2_PATH="$(dirname "$bundle")" lv2info "$uri" 2>&1) || fail "lv2info could not describe $uri"

expect_in_info() {
    grep -qE "$1" <<<"$info" || fail "lv2info does not show: $1"
}

expect_in_info "^[[:space:]]*Name:[[:space:]]+Dune$"
expect_in_info "^[[:space:]]*Author:[[:space:]]+Quillbourne$"
expect_in_info "Optional Features:.*buf-size#boundedBlockLength"
sed -n '/Required Features/,/Optional Features/p' <<<"$info" | grep -v "Optional Features" | grep -q boundedBlockLength \
    && fail "bounded block length is still required"

for symbol in audio_in_1 audio_in_2 audio_out_1 audio_out_2 in out latency freeWheeling enabled time; do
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
echo "Dune.lv2: Turtle valid, $(echo $expected_parameters | wc -w) parameters, ports in order with the time port after them, minor version $minor, 10 presets listed"
