#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given); the remaining
# arguments go to the configure step. QV_BUILD_TARGET builds those targets
# alone (and what they need) in place of the whole tree.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)" ${QV_BUILD_TARGET:+--target $QV_BUILD_TARGET}
