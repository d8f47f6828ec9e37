#!/usr/bin/env bash
# Builds the test suites twice and runs them with ctest: under AddressSanitizer and UBSan (preset "asan")
# and in a plain optimised build without sanitizers (preset "dev"), since a fault can show in one only
# (a freed address used again, code that an optimiser reorders). Arguments go to both ctest runs;
# GD_TEST_PRESETS picks the builds (default "asan dev", e.g. GD_TEST_PRESETS=asan while iterating).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/glimmerdeep-ccache}"
# Paths are hashed relative to the checkout, so every checkout and worktree on the machine shares one cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}" CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-25G}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
# Mesa's software rasteriser starts worker threads that can race LeakSanitizer's stop-the-world at
# exit (the leak check itself then crashes); under test it rasterises on the calling thread instead.
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
# Likewise Mesa's disk shader cache: once it holds programs, its reader thread's dynamic TLS trips
# LeakSanitizer's thread scan at exit; tests compile their programs afresh.
export MESA_SHADER_CACHE_DISABLE="${MESA_SHADER_CACHE_DISABLE:-true}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for preset in ${GD_TEST_PRESETS:-asan dev}; do
  echo "== $preset: build"
  [ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "${GD_JOBS:-$(nproc)}"
  echo "== $preset: tests"
  ctest --preset "$preset" "$@" || status=1
done
exit $status
