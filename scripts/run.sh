#!/usr/bin/env bash
# Builds the desktop host and the demo content, then runs the host on it.
# Arguments go to the host (see: scripts/run.sh --help); without any it runs the drawing demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/glimmerdeep-ccache}"
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target glimmerdeep
if [ $# -eq 0 ]; then
  # No options: the drawing demo, in a window when there is a display, otherwise headless for
  # ten seconds of frames with screenshots of the first and last frame.
  if [ -n "${DISPLAY:-}" ]; then
    set -- --draw-demo
  else
    set -- --draw-demo --frames 600 --screenshot at=first,last --screenshot-dir build/release/screenshots
  fi
fi
exec build/release/host/glimmerdeep "$@"
