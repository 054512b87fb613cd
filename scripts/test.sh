#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs="${KCAM_JOBS:-$(nproc)}"
# Let ccache share compiled objects between clones of the tree (CI builds a fresh clone).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset default -DKCAM_BUILD_TESTS=ON -DKCAM_BUILD_BENCH=ON >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs" "$@"
# The G-program reader under libFuzzer with ASan and UBSan (a clang build of its own).
if [ "${KCAM_SKIP_LIBFUZZER:-0}" != 1 ]; then
  KCAM_JOBS="$jobs" scripts/fuzz-gprogram.sh
fi
