#!/usr/bin/env bash
# Builds every libFuzzer target (clang, "fuzz" preset) and runs each for SECONDS (default 60) from its
# seed corpus, with the sanitizers fatal: the first error of AddressSanitizer, UBSan or LeakSanitizer
# stops the run with a stack trace and counts as a finding.
# Usage: scripts/fuzz.sh [SECONDS] [NAME...]   e.g. scripts/fuzz.sh 10 tmx_reader
#   GD_FUZZ_JOBS=N runs N targets at a time (default 1).
#   GD_FUZZ_TIMEOUT=S: one input running longer than S seconds (default 10) is a finding too (a slow
#   input: a loop that runs far too long), saved as build/fuzz/findings/<name>/timeout-*.
# Seeds: build/fuzz/seeds/<name>/ (written by fuzz_seeds from the built demo content and the format
# writers) and fuzz/corpus/<name>/ when there; both are read, never written. A target without any seed
# is an error. Corpora grow in build/fuzz/corpus/<name>/, findings and the log go to
# build/fuzz/findings/<name>/. Each target ends with a line: runs, runs per second, edges covered.
# Known faults inside system libraries are left out by a named entry in fuzz/suppressions/ (the UBSan
# ignore list of the fuzz preset, the LeakSanitizer list), never by turning a check off.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
secs="${1:-60}"
shift || true
timeout="${GD_FUZZ_TIMEOUT:-10}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/glimmerdeep-ccache}"
# Paths are hashed relative to the checkout, so every checkout and worktree on the machine shares one cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}" CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-25G}"
[ -f build/fuzz/build.ninja ] || cmake --preset fuzz >/dev/null
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in fuzz/*.cpp; do names+=("$(basename "$f" .cpp)"); done
fi
targets=(fuzz_seeds)
for n in "${names[@]}"; do targets+=("fuzz_$n"); done
cmake --build --preset fuzz -j "${GD_JOBS:-6}" --target "${targets[@]}"
rm -rf build/fuzz/seeds
build/fuzz/fuzz/fuzz_seeds build/fuzz/assets build/fuzz/seeds >/dev/null

supp="$PWD/fuzz/suppressions"
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:symbolize=1:suppressions=$supp/asan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:symbolize=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp"

run_one() {
  local n="$1" log
  mkdir -p "build/fuzz/corpus/$n" "build/fuzz/findings/$n"
  log="build/fuzz/findings/$n/log.txt"
  local seeds=()
  for d in "build/fuzz/seeds/$n" "fuzz/corpus/$n"; do
    if [ -d "$d" ] && [ -n "$(ls -A "$d")" ]; then seeds+=("$d"); fi
  done
  if [ ${#seeds[@]} -eq 0 ]; then
    echo "fuzz_$n: NO SEEDS (add them to fuzz/seeds/SeedMaker.cpp or fuzz/corpus/$n/)"
    return 1
  fi
  local rc=0
  "build/fuzz/fuzz/fuzz_$n" -max_total_time="$secs" -timeout="$timeout" -print_final_stats=1 \
      -artifact_prefix="build/fuzz/findings/$n/" "build/fuzz/corpus/$n" "${seeds[@]}" >"$log" 2>&1 || rc=$?
  if grep -q "ERROR: libFuzzer: timeout" "$log"; then
    echo "fuzz_$n: FINDING: a slow input (more than ${timeout}s; see $log and build/fuzz/findings/$n/timeout-*)"
    return 1
  fi
  if [ "$rc" -ne 0 ]; then
    echo "fuzz_$n: FINDING (see $log and build/fuzz/findings/$n/)"
    return 1
  fi
  local runs rate cov
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -Eo 'cov: [0-9]+' "$log" | tail -1 | grep -Eo '[0-9]+')
  echo "fuzz_$n: ${runs:-?} runs, ${rate:-?} runs/s, ${cov:-?} edges, no finding"
}

jobs_max="${GD_FUZZ_JOBS:-1}"
mkdir -p build/fuzz/findings
for n in "${names[@]}"; do
  echo "== fuzz_$n for ${secs}s"
  (run_one "$n" && echo ok || echo failed) > "build/fuzz/findings/.$n.result" 2>&1 &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || true; done
done
wait
status=0
for n in "${names[@]}"; do
  head -n -1 "build/fuzz/findings/.$n.result"
  [ "$(tail -n 1 "build/fuzz/findings/.$n.result")" = ok ] || status=1
done
exit $status
