#!/usr/bin/env bash
# Sets up what is missing, builds the programs and runs the main job on the shipped example.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs="${KCAM_JOBS:-$(nproc)}"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target kcam
export KCAM_HOME="${KCAM_HOME:-$PWD/data/CAM}"
build/default/apps/kcam/kcam info examples/plate.kcd
build/default/apps/kcam/kcam gcode examples/plate.kcd -o build/plate.nc
echo "--- G-code program (FANUC), also in build/plate.nc ---"
cat build/plate.nc
