#!/usr/bin/env bash
# Builds every libFuzzer target (clang, "fuzz" preset) and runs each for SECONDS (default 60).
# Usage: scripts/fuzz.sh [SECONDS] [NAME...]   e.g. scripts/fuzz.sh 10 tmx_reader
# Findings are written to build/fuzz/findings/<name>/; corpora grow in build/fuzz/corpus/<name>/.
# Seed inputs in fuzz/corpus/<name>/, when there, are read as a second corpus (never written).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
secs="${1:-60}"
shift || true
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/glimmerdeep-ccache}"
[ -f build/fuzz/build.ninja ] || cmake --preset fuzz >/dev/null
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in fuzz/*.cpp; do names+=("$(basename "$f" .cpp)"); done
fi
targets=()
for n in "${names[@]}"; do targets+=("fuzz_$n"); done
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]}"
status=0
for n in "${names[@]}"; do
  mkdir -p "build/fuzz/corpus/$n" "build/fuzz/findings/$n"
  seeds=()
  [ -d "fuzz/corpus/$n" ] && seeds=("fuzz/corpus/$n")
  echo "== fuzz_$n for ${secs}s"
  if ! "build/fuzz/fuzz/fuzz_$n" -max_total_time="$secs" -print_final_stats=1 \
      -artifact_prefix="build/fuzz/findings/$n/" "build/fuzz/corpus/$n" "${seeds[@]}" 2>"build/fuzz/findings/$n/log.txt"; then
    echo "fuzz_$n: FINDING (see build/fuzz/findings/$n/)"
    status=1
  else
    grep -E 'stat::number_of_executed_units' "build/fuzz/findings/$n/log.txt" || true
  fi
done
exit $status
