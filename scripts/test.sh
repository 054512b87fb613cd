#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test. Each phase prints its
# wall time and processor time when it ends (set-up, configure, build, ctest, fuzz), so a
# slow phase shows in every CI log.
set -euo pipefail
cd "$(dirname "$0")/.."
started="$(date +%s)"

# The processor seconds (user and system) that this script's finished commands have taken.
ticks="$(getconf CLK_TCK)"
cpu_seconds() {
  local stat
  read -r -a stat </proc/$$/stat
  echo $(( (stat[15] + stat[16]) / ticks ))
}

# phase NAME COMMAND...: runs one phase and prints its wall time and the processor time its
# commands took (on a shared machine the latter shows the phase's own work), whether it
# passes or not.
phase() {
  local name="$1" start cpu status=0
  shift
  start="$(date +%s)"
  cpu="$(cpu_seconds)"
  "$@" || status=$?
  local spent=$(( $(date +%s) - start )) used=$(( $(cpu_seconds) - cpu ))
  printf 'test.sh: phase %-9s %3d:%02d  (processor %3d:%02d)%s\n' "$name" $(( spent / 60 )) \
    $(( spent % 60 )) $(( used / 60 )) $(( used % 60 )) \
    "$([ "$status" -eq 0 ] || echo " (failed, exit $status)")"
  return "$status"
}

phase set-up scripts/install-deps.sh
export KCAM_JOBS="${KCAM_JOBS:-$(nproc)}"

# The fuzz phase's build (a clang build of its own) starts now, at the lowest priority: it
# takes only the processor time that the other phases leave, such as ctest's while its tests
# wait on timers, serial lines and the rs274 lock, and the fuzz phase then finds most of it
# done. It runs as a process group of its own, so that a failed phase ends it whole.
fuzz_build=""
if [ "${KCAM_SKIP_LIBFUZZER:-0}" != 1 ]; then
  set -m
  nice -n 19 scripts/fuzz.sh --build-only </dev/null >/dev/null 2>&1 &
  fuzz_build=$!
  set +m
  trap 'kill -TERM -- "-$fuzz_build" 2>/dev/null || true' EXIT
fi
# The rest of the fuzz build at this script's own priority (where the system lets a process
# take its priority back), then every target fuzzes. A failed early build is built again
# here, which prints its errors.
fuzz_phase() {
  renice -n "$(nice)" -g "$fuzz_build" >/dev/null 2>&1 || true
  wait "$fuzz_build" || true
  trap - EXIT
  scripts/fuzz.sh
}
# The benchmarks build only when asked (KCAM_BENCH=1): the test run runs none of them, and
# they would take a tenth of its build.
bench=OFF
if [ "${KCAM_BENCH:-0}" = 1 ]; then bench=ON; fi
configure() { cmake --preset default -DKCAM_BUILD_TESTS=ON -DKCAM_BUILD_BENCH="$bench" >/dev/null; }
phase configure configure
phase build cmake --build --preset default -j "$KCAM_JOBS"
# Each test program runs once, as one test named after it (cmake/Kcam.cmake): starting a
# program for each of its cases would take most of the phase. KCAM_TESTS_PER_PROGRAM=0
# keeps one test per case (`scripts/test.sh -R Suite.Case`).
export KCAM_TESTS_PER_PROGRAM="${KCAM_TESTS_PER_PROGRAM:-1}"
# The bounded fuzz tests run their seeds only when the fuzz phase follows: it fuzzes the same
# targets at random for longer, under the sanitizers and guided by coverage.
if [ -n "$fuzz_build" ]; then export KCAM_FUZZ_DRIVER_SECONDS="${KCAM_FUZZ_DRIVER_SECONDS:-0}"; fi
# One test more than there are cores: the serial-line tests spend most of their time
# waiting for timeouts and would otherwise hold a core idle.
phase ctest ctest --preset default -j "$(( KCAM_JOBS + 1 ))" "$@"
# Every reader under libFuzzer with ASan and UBSan (a clang build of its own).
if [ -n "$fuzz_build" ]; then
  phase fuzz fuzz_phase
fi
spent=$(( $(date +%s) - started ))
printf 'test.sh: all phases    %3d:%02d\n' $(( spent / 60 )) $(( spent % 60 ))
