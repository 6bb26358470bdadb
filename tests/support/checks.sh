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

# Runs a GoogleTest program, keeping its output (gtest_output), exit status (gtest_status) and
# the counts of its closing summary (gtest_passed, gtest_skipped).
gtest_run() {
    gtest_status=0
    gtest_output=$("$@" 2>&1) || gtest_status=$?
    gtest_output=${gtest_output//$'\r'/}
    gtest_passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\.$/\1/p' <<<"$gtest_output" | tail -n 1)
    gtest_skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}[.,].*$/\1/p' <<<"$gtest_output" | tail -n 1)
    gtest_passed=${gtest_passed:-0}
    gtest_skipped=${gtest_skipped:-0}
}

# Whether the last gtest_run passed with at least one test run: says how many, or shows its output.
gtest_verdict() {
    if (( gtest_status != 0 )) || (( gtest_passed == 0 )); then
        printf '%s\n' "$gtest_output" >&2
        return 1
    fi
    if (( gtest_skipped > 0 )); then
        echo "   $gtest_passed tests passed, $gtest_skipped skipped"
    else
        echo "   $gtest_passed tests passed"
    fi
}

gtest_passes() {
    gtest_run "$@"
    gtest_verdict
}

gtest_check() {
    local what=$1; shift
    gtest_run "$@"
    if (( gtest_status == 0 && gtest_passed == 0 && gtest_skipped > 0 )); then
        skip "$what" "$(grep -m 1 -A 1 ': Skipped$' <<<"$gtest_output" | tail -n 1)"
    else
        check "$what" gtest_verdict
    fi
}

report_checks() {
    echo "$1: $check_passes passed, $check_failures failed$( (( check_skips == 0 )) || echo ", $check_skips skipped")"
    (( check_failures == 0 ))
}
