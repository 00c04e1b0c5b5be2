#!/usr/bin/env bash
# Sets up, builds and runs the main program (the host executable). Extra arguments go to the host;
# see `tools/run.sh --help`.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
cmake --preset release >/dev/null
# A compile job of this tree takes up to about 1.5 GB: on a machine with many cores and little
# memory, one job a core runs it out of memory, so the jobs are also capped by what is free.
jobs=$(nproc)
avail_kb=$(awk '/^MemAvailable:/ { print $2; exit }' /proc/meminfo 2>/dev/null || true)
if [ -n "$avail_kb" ]; then
  by_memory=$((avail_kb / (1536 * 1024)))
  if [ "$by_memory" -lt "$jobs" ]; then jobs=$by_memory; fi
fi
if [ "$jobs" -lt 1 ]; then jobs=1; fi
cmake --build --preset release -j "$jobs"
host=build/release/platform/host/tavimo-game
if [ ! -x "$host" ]; then
  echo "run: the host executable is not built yet ($host)" >&2
  exit 1
fi
exec "$host" "$@"
