#!/usr/bin/env bash
# Headless, the three level result forms, each with a screenshot (OUT/win/last.png, OUT/more/last.png,
# OUT/retry/last.png): demo level 1 played by the host's bot to the won form "win_b"; the same level with
# two moves to the out-of-moves form "more_5"; and given up there, to the level-failed form "retry_1".
# Usage: host/scripts/results.sh [OUT]   (default build/release/screenshots/results; builds nothing)
set -euo pipefail
cd "$(dirname "$0")/../.."
out="${1:-build/release/screenshots/results}"
host=build/release/host/glimmerdeep
run() {
  local name="$1"
  shift
  "$host" --show-level 1 "$@" --frames 3000 --screenshot at=last --screenshot-dir "$out/$name" | grep "level 1: result form"
}
run win
run more --level-moves 2
run retry --level-moves 2 --give-up
