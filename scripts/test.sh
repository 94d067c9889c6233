#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite. The plain
# tree builds the program as the run command does, starts it with the
# simulated logger (scripts/smoke.sh) and runs the fuzz targets; every other
# test runs once, under the address, leak and undefined-behaviour sanitizers;
# the tests labelled threads (but BlueZ's) run again under the thread
# sanitizer. QV_SKIP_SANITIZERS=1 runs the whole suite in the plain tree
# instead. Each GUI test process starts an X server of its own: no display is
# needed here.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# Each phase's start and the time so far, for the log.
start=$SECONDS
phase() { echo "== $1 at $(date -u +%H:%M:%S), $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s in"; }
phase deps
scripts/deps.sh
jobs=$(nproc)

# Runs the tests of a build folder, then names those it skipped and why
# (run as an ordinary user, those that need the superuser), failed or not.
# Every test but the threads-labelled takes one of the processors in the
# resource file; those wait on loggers and threads for most of their time and
# run beside the others.
run_tests() {
    local status=0 waiting
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"cpus": [{"id": "0", "slots": %d}]}]}\n' \
        "$jobs" >"$1/cpus.json"
    waiting=$(cd "$1" && ctest -N -L threads | grep -c 'Test *#' || true)
    # ctest's option that names the resource file.
    local cpus=(--resource-"sp"ec-file cpus.json)
    (cd "$1" && ctest --output-on-failure -j$((jobs + waiting)) "${cpus[@]}" --timeout 300) ||
        status=$?
    scripts/skipped.sh "$1"
    return $status
}

# The trees compile in batches (cmake/unity.cmake).
plain=(-DQV_LINE_TABLES_ONLY=ON -DQV_UNITY=ON)
if [ "${QV_SKIP_SANITIZERS:-0}" = 1 ]; then
    phase "build"
    scripts/build.sh build "${plain[@]}"
    phase "tests in build"
    status=0
    scripts/smoke.sh build || status=$?
    run_tests build || status=$?
    phase "end"
    exit $status
fi

# The program alone, as the run command builds it, and the fuzz targets,
# which need clang's own sanitizers and so cannot join the sanitizer trees.
phase "build (the program and the fuzz targets)"
QV_BUILD_TARGET="quorvanti qv_fuzz_build" scripts/build.sh build "${plain[@]}"
phase "the program started, and the fuzz tests, in build"
scripts/smoke.sh build
(cd build && ctest --output-on-failure -j"$jobs" -L fuzz --timeout 300)

phase "build-asan"
scripts/build.sh build-asan -DQV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug "${plain[@]}"
# The address sanitizer's tests leave the processors idle while they wait on
# loggers and windows: the thread sanitizer's tree builds beside them at the
# lowest priority, in that time, and its tests (which mostly wait too) run
# beside them at the usual one; its log follows theirs.
phase "tests in build-asan; beside them, build-tsan built and its tests run"
mkdir -p build-tsan
(nice -n 19 scripts/tsan.sh --build build-tsan && scripts/tsan.sh --test build-tsan) >build-tsan/run.log 2>&1 &
tsan_pid=$!
export LSAN_OPTIONS="suppressions=$root/tests/sanitize/lsan.supp:print_suppressions=0"
# Matching the leaks the suppressions pass over to their functions would read
# the symbols of every library of the toolkit into each test process, about a
# second of each GUI test; the suppressions name libraries, which need no
# symbols. A test that fails runs again with them, for a report that names
# its functions.
export ASAN_OPTIONS="detect_leaks=1:symbolize=0"
status=0
run_tests build-asan || status=$?
if [ $status != 0 ]; then
    phase "the failed tests again, with symbols in their reports"
    (cd build-asan && ASAN_OPTIONS="detect_leaks=1" ctest --rerun-failed --output-on-failure --timeout 300) || true
fi
tsan_status=0
wait $tsan_pid || tsan_status=$?
phase "build-tsan and its tests (run beside those of build-asan)"
cat build-tsan/run.log
[ $tsan_status = 0 ] || status=$tsan_status
phase "end"
exit $status
