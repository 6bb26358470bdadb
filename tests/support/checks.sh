# shellcheck shell=bash
# Sourced by the shell test scripts: named assertions that keep going after a failure, so a run
# reports every broken promise at once, and the closing count that CI reads.
#   check "what" command...   passes when the command succeeds
#   not command...            the command fails
#   silently command...       no output at all
#   gtest_passes command...   a GoogleTest program passes with at least one test run; says how many
#   skip "what" "why"         a check this machine cannot make, said as such
#   report_checks NAME        "NAME: N passed, N failed[, N skipped]"; fails if any failed
check_passes=0
check_failures=0
check_skips=0

check() {
    local what=$1; shift
    if "$@"; then
        check_passes=$((check_passes + 1))
    else
        check_failures=$((check_failures + 1))
        echo "FAILED: $what" >&2
    fi
}

skip() {
    check_skips=$((check_skips + 1))
    echo "SKIPPED: $1 ($2)" >&2
}

not() { ! "$@"; }
silently() { "$@" >/dev/null 2>&1; }

gtest_passes() {
    local output status=0 passed
    output=$("$@" 2>&1) || status=$?
    passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\.$/\1/p' <<<"${output//$'\r'/}" | tail -n 1)
    if (( status != 0 )) || (( ${passed:-0} == 0 )); then
        printf '%s\n' "$output" >&2
        return 1
    fi
    echo "   $passed tests passed"
}

report_checks() {
    echo "$1: $check_passes passed, $check_failures failed$( (( check_skips == 0 )) || echo ", $check_skips skipped")"
    (( check_failures == 0 ))
}
