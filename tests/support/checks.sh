# shellcheck shell=bash
# Sourced by the shell test scripts: named assertions that keep going after a failure, so a run
# reports every broken promise at once, and the closing count that CI reads.
#   check "what" command...   passes when the command succeeds
#   not command...            the command fails
#   silently command...       no output at all
#   gtest_passes command...   a GoogleTest program passes with at least one test run; says how many
#   gtest_check "what" command...
#                             a GoogleTest program as one check: passed as above, or skipped when
#                             the program itself skipped every test (with its first reason)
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

# Reads GoogleTest's closing summary in a run's output into gtest_passed and gtest_skipped.
gtest_summary() {
    local output=${1//$'\r'/}
    gtest_passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\.$/\1/p' <<<"$output" | tail -n 1)
    gtest_skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}[.,].*$/\1/p' <<<"$output" | tail -n 1)
    gtest_passed=${gtest_passed:-0}
    gtest_skipped=${gtest_skipped:-0}
}

gtest_passes() {
    local output status=0
    output=$("$@" 2>&1) || status=$?
    gtest_summary "$output"
    if (( status != 0 )) || (( gtest_passed == 0 )); then
        printf '%s\n' "$output" >&2
        return 1
    fi
    echo "   $gtest_passed tests passed"
}

gtest_check() {
    local what=$1; shift
    local output status=0
    output=$("$@" 2>&1) || status=$?
    gtest_summary "$output"
    if (( status == 0 && gtest_passed == 0 && gtest_skipped > 0 )); then
        skip "$what" "$(grep -m 1 -A 1 ': Skipped$' <<<"${output//$'\r'/}" | tail -n 1)"
    elif (( status == 0 && gtest_passed > 0 )); then
        check "$what" true
        echo "   $gtest_passed tests passed, $gtest_skipped skipped"
    else
        printf '%s\n' "$output" >&2
        check "$what" false
    fi
}

report_checks() {
    echo "$1: $check_passes passed, $check_failures failed$( (( check_skips == 0 )) || echo ", $check_skips skipped")"
    (( check_failures == 0 ))
}
