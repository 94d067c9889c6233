#!/usr/bin/env bash
# Builds the tests that start worker threads (those labelled "threads") with
# the thread sanitizer into build-tsan (or the folder given) and runs them
# under it. Any report fails the run. --build only builds, --test only runs
# (the test command runs them beside the address sanitizer's tests).
#
#   scripts/tsan.sh [--build | --test] [folder]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=1 test=1
case ${1:-} in
    --build) test=0; shift ;;
    --test) build=0; shift ;;
esac
dir=${1:-build-tsan}
if [ $build = 1 ]; then
    # -O1: a fifth less to compile than -O2, and the tests mostly wait.
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
        -DQV_TSAN=ON -DQV_LINE_TABLES_ONLY=ON -DQV_UNITY=ON >/dev/null
    cmake --build "$dir" -j"$(nproc)" --target qv_base_tests_threads qv_core_tests_threads
fi
[ $test = 1 ] || exit 0
cd "$dir"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/tsan.supp ${TSAN_OPTIONS:-}"
# The BlueZ backend runs on GLib's own threads, which are not instrumented and
# hang under the sanitizer; those tests run in the other two passes.
# The tests mostly wait on loggers and threads: they all run at once.
count=$(ctest -N -L threads | grep -c 'Test *#' || true)
status=0
GTEST_FILTER='-Bluez.*' ctest -L threads --output-on-failure -j"$((count > 0 ? count : 1))" --timeout 300 || status=$?
"$root/scripts/skipped.sh" .
exit $status
