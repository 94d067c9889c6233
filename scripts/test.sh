#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite; then runs
# it again under the address, leak and undefined-behaviour sanitizers, and
# every test labelled threads (but BlueZ's) under the thread sanitizer. Each GUI
# test process starts an X server of its own: no display is needed here.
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
phase "build"
scripts/build.sh build -DQV_LINE_TABLES_ONLY=ON -DQV_UNITY=ON
phase "tests in build"
run_tests build

if [ "${QV_SKIP_SANITIZERS:-0}" != 1 ]; then
    phase "build-asan"
    scripts/build.sh build-asan -DQV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DQV_LINE_TABLES_ONLY=ON -DQV_UNITY=ON
    phase "tests in build-asan"
    export LSAN_OPTIONS="suppressions=$root/tests/sanitize/lsan.supp:print_suppressions=0"
    export ASAN_OPTIONS="detect_leaks=1"
    run_tests build-asan
    phase "build-tsan and its tests"
    scripts/tsan.sh build-tsan
fi
phase "end"
