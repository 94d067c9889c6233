#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quorvanti with the simulated logger.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# The program alone: the tests, benchmarks and fuzz targets are the test
# command's to build.
QV_BUILD_TARGET=quorvanti scripts/build.sh build -DQV_LINE_TABLES_ONLY=ON -DQV_UNITY=ON
exec scripts/with-display.sh build/bin/quorvanti --simulate "$@"
