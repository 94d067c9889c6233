#!/usr/bin/env bash
# Lists the tests that the last CTest run in the given build folder (build
# unless given) skipped, each with the reason it gave: a test that needs the
# superuser, run by an ordinary user, does not guard what it tests.
set -euo pipefail
log=${1:-build}/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0
awk '
/^[0-9]+\/[0-9]+ Test: / { reason = ""; taking = 0; next }
/: Skipped$/ { reason = ""; taking = 1; next }
/^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$/ {
    if (!shown++)
        print "Skipped tests, with their reasons:"
    print "  " $4 ": " (reason == "" ? "no reason given" : reason)
    reason = ""; taking = 0; next
}
taking { reason = reason (reason == "" ? "" : " ") $0 }
' "$log"
