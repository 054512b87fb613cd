#!/usr/bin/env bash
# Builds the G-program fuzz target with clang for libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer (the libfuzzer preset) and fuzzes it for a bounded time,
# KCAM_LIBFUZZER_SECONDS (60 by default). Fails on any crash, leak, hang or sanitizer
# report and prints where the input that caused it was saved.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${KCAM_LIBFUZZER_SECONDS:-60}"
jobs="${KCAM_JOBS:-$(nproc)}"
target=NcPostApiGProgramFuzz
# Let ccache share compiled objects between clones of the tree (CI builds a fresh clone).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset libfuzzer >/dev/null
# clang's own warnings on code kept clean for gcc would bury the result: the build talks
# only when it fails.
build_log=build/libfuzzer/build.log
if ! cmake --build --preset libfuzzer -j "$jobs" --target "$target" >"$build_log" 2>&1; then
  tail -n 60 "$build_log" >&2
  echo "fuzz-gprogram: the build failed; full log: $build_log" >&2
  exit 1
fi

# libFuzzer adds what it finds to its first corpus folder, so it gets a copy of the seeds;
# the folder is kept when something is found, for the reproducer.
work="$(mktemp -d "${TMPDIR:-/tmp}/kcam-fuzz-gprogram.XXXXXX")"
mkdir -p "$work/corpus" "$work/found" "$work/config"
cp NcPostApi/tests/golden/* "$work/corpus/"

export KCAM_HOME="$PWD/data/CAM" KCAM_SOURCE_DIR="$PWD" KCAM_CONFIG_DIR="$work/config"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
if [ -x /usr/bin/llvm-symbolizer-14 ]; then export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14; fi

log="$work/fuzz.log"
echo "fuzz-gprogram: libFuzzer on $target for ${seconds} s (log: $log)"
# A program that calls its subprograms over and over runs until the reader's bound on
# executed lines (200,000) stops it: about a second in a release build, but up to some 25 s
# with the sanitizers and coverage on one core. The timeout leaves room for that and still
# catches a real hang.
status=0
"build/libfuzzer/NcPostApi/$target" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/found/" "$work/corpus" >"$log" 2>&1 || status=$?

# A sanitizer report that did not stop the run still counts.
if [ "$status" -eq 0 ] &&
   grep -qE "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:" "$log"; then
  status=1
fi
runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
if [ "$status" -ne 0 ]; then
  # The report from its first line on (sanitizer, timeout and out-of-memory reports alike).
  first="$(grep -nE "ERROR: |runtime error:|deadly signal" "$log" | head -n 1 | cut -d: -f1)"
  if [ -n "$first" ]; then sed -n "${first},\$p" "$log" | head -n 150 >&2; else tail -n 60 "$log" >&2; fi
  echo "fuzz-gprogram: FAILED (exit $status) after ${runs:-?} inputs; full log: $log" >&2
  for f in "$work"/found/*; do
    [ -e "$f" ] || continue
    echo "fuzz-gprogram: reproducer: $f" >&2
    echo "  rerun: KCAM_HOME=$KCAM_HOME build/libfuzzer/NcPostApi/$target $f" >&2
  done
  exit 1
fi
echo "fuzz-gprogram: no finding in ${runs:-?} inputs over ${seconds} s"
rm -rf "$work"
