#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs="${KCAM_JOBS:-$(nproc)}"
cmake --preset default -DKCAM_BUILD_TESTS=ON -DKCAM_BUILD_BENCH=ON >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs" "$@"
