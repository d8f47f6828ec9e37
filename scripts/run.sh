#!/usr/bin/env bash
# Builds the desktop host and the demo content, then runs the host on it.
# Arguments go to the host (see: scripts/run.sh --help); without any it runs the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/glimmerdeep-ccache}"
# Paths are hashed relative to the checkout, so every checkout and worktree on the machine shares one cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}" CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-25G}"
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target glimmerdeep
if [ $# -eq 0 ]; then
  # No options: the game (the preload, then the title), in a window when there is a display,
  # otherwise headless for three seconds of frames with screenshots of the title and the last frame.
  if [ -z "${DISPLAY:-}" ]; then
    set -- --frames 180 --screenshot at=CoverScene,last --screenshot-dir build/release/screenshots
  fi
fi
exec build/release/host/glimmerdeep "$@"
