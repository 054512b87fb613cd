#!/usr/bin/env bash
# Builds every fuzz target with clang for libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer (the libfuzzer preset) and fuzzes each for a bounded time,
# KCAM_LIBFUZZER_SECONDS per target (15 by default), KCAM_JOBS targets at a time. Fails on
# any crash, leak, hang or sanitizer report and prints the report and where the input that
# caused it was saved.
#   scripts/fuzz.sh                 every target
#   scripts/fuzz.sh KcamDxfFuzz ... only the named targets
#   scripts/fuzz.sh --build-only    builds every target and fuzzes none
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
if [ "${1:-}" = --build-only ]; then
  build_only=1
  shift
fi
seconds="${KCAM_LIBFUZZER_SECONDS:-15}"
jobs="${KCAM_JOBS:-$(nproc)}"
cmake --preset libfuzzer >/dev/null
# clang's own warnings on code kept clean for gcc would bury the result: the build talks
# only when it fails.
build_log=build/libfuzzer/build.log
if ! cmake --build --preset libfuzzer -j "$jobs" >"$build_log" 2>&1; then
  tail -n 60 "$build_log" >&2
  echo "fuzz: the build failed; full log: $build_log" >&2
  exit 1
fi
if [ "$build_only" -eq 1 ]; then exit 0; fi

list=build/libfuzzer/fuzz-targets.txt
work="$(mktemp -d "${TMPDIR:-/tmp}/kcam-fuzz.XXXXXX")"
export KCAM_HOME="$PWD/data/CAM" KCAM_SOURCE_DIR="$PWD"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
if [ -x /usr/bin/llvm-symbolizer-14 ]; then export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14; fi

# fuzz_one NAME PROGRAM TIMEOUT SEEDS: one target in a folder of its own; its exit status
# is the verdict. libFuzzer adds what it finds to its first corpus folder, so it gets a copy
# of the seeds; the folder is kept when something is found, for the reproducer.
fuzz_one() {
  local name="$1" program="$2" timeout="$3" seeds="$4" dir="$work/$1" status=0
  mkdir -p "$dir/corpus" "$dir/found" "$dir/config" "$dir/data" "$dir/tmp"
  local seed
  IFS='|' read -r -a seed_list <<<"$seeds"
  for seed in "${seed_list[@]}"; do
    [ -n "$seed" ] || continue
    if [ -d "$seed" ]; then
      find "$seed" -type f -size -1024k -exec cp -t "$dir/corpus/" {} + 2>/dev/null || true
    elif [ -f "$seed" ]; then
      cp "$seed" "$dir/corpus/"
    fi
  done
  # Each target writes its settings, data and scratch files into its own folder.
  KCAM_CONFIG_DIR="$dir/config" KCAM_DATA_DIR="$dir/data" TMPDIR="$dir/tmp" \
    "$program" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/found/" "$dir/corpus" >"$dir/fuzz.log" 2>&1 ||
    status=$?
  # A sanitizer report that did not stop the run still counts.
  if [ "$status" -eq 0 ] &&
     grep -qE "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:" "$dir/fuzz.log"; then
    status=1
  fi
  echo "$status" >"$dir/status"
}

names=()
while IFS=$'\t' read -r name program timeout seeds; do
  [ -n "$name" ] || continue
  if [ "$#" -gt 0 ]; then
    case " $* " in *" $name "*) ;; *) continue ;; esac
  fi
  names+=("$name")
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz_one "$name" "$program" "$timeout" "$seeds" &
done <"$list"
wait
echo "fuzz: libFuzzer on ${#names[@]} targets for ${seconds} s each, ${jobs} at a time"

failed=0
for name in "${names[@]}"; do
  dir="$work/$name"
  status="$(cat "$dir/status" 2>/dev/null || true)"
  # No verdict written (a full disk, a killed run) counts as a failure.
  [ -n "$status" ] || status=1
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/fuzz.log" | tail -n 1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/fuzz.log" | tail -n 1)"
  # The coverage libFuzzer last reported: edges reached, and features.
  cover="$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$dir/fuzz.log" | tail -n 1)"
  if [ "$status" -eq 0 ]; then
    printf 'fuzz: %-28s no finding in %s inputs (%s a second, %s)\n' "$name" "${runs:-?}" \
      "${rate:-?}" "${cover:-cov: ?}"
    continue
  fi
  failed=1
  # The report from its first line on (sanitizer, timeout and out-of-memory reports alike).
  first="$(grep -nE "ERROR: |runtime error:|deadly signal" "$dir/fuzz.log" | head -n 1 | cut -d: -f1)"
  if [ -n "$first" ]; then sed -n "${first},\$p" "$dir/fuzz.log" | head -n 150 >&2
  else tail -n 60 "$dir/fuzz.log" >&2; fi
  echo "fuzz: $name FAILED (exit $status) after ${runs:-?} inputs; full log: $dir/fuzz.log" >&2
  program="$(awk -F'\t' -v n="$name" '$1 == n { print $2 }' "$list")"
  for f in "$dir"/found/*; do
    [ -e "$f" ] || continue
    echo "fuzz: reproducer: $f" >&2
    echo "  rerun: KCAM_HOME=$KCAM_HOME $program $f" >&2
  done
done
if [ "$failed" -ne 0 ]; then exit 1; fi
rm -rf "$work"
