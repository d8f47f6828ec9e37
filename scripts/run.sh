#!/usr/bin/env bash
# Builds the desktop host and the demo content, then runs the host on it.
# Extra arguments go to the host (see: scripts/run.sh --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/glimmerdeep-ccache}"
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target glimmerdeep
exec build/release/host/glimmerdeep "$@"
