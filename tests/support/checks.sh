# Sourced by the shell test scripts: named assertions that keep going after a failure, so a run
# reports every broken promise at once, and the closing count that CI reads.
#   check "what" command...   passes when the command succeeds
#   not command...            the command fails
#   quietly command...        its output only if it fails
#   silently command...       no output at all
#   report_checks NAME        "NAME: N passed, N failed"; fails if any failed
check_passes=0
check_failures=0

check() {
    local what=$1; shift
    if "$@"; then
        check_passes=$((check_passes + 1))
    else
        check_failures=$((check_failures + 1))
        echo "FAILED: $what" >&2
    fi
}

not() { ! "$@"; }
silently() { "$@" >/dev/null 2>&1; }

quietly() {
    local output status=0
    output=$("$@" 2>&1) || status=$?
    if (( status != 0 )); then printf '%s\n' "$output" >&2; fi
    return "$status"
}

report_checks() {
    echo "$1: $check_passes passed, $check_failures failed"
    (( check_failures == 0 ))
}
