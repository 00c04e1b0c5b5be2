#!/usr/bin/env bash
# Sets up, builds and runs the main program (the host executable). Extra arguments go to the host;
# see `tools/run.sh --help`.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
cmake --preset release >/dev/null
jobs=$(bash tools/build-jobs.sh)
cmake --build --preset release -j "$jobs"
host=build/release/platform/host/tavimo-game
if [ ! -x "$host" ]; then
  echo "run: the host executable is not built yet ($host)" >&2
  exit 1
fi
exec "$host" "$@"
