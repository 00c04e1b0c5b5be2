#!/usr/bin/env bash
# Prints how many compile jobs this machine can run at once: one a core, but no more than the free
# memory allows. A compile job of this tree takes up to about 1.5 GB, so on a machine with many cores
# and little memory one job a core runs it out of memory.
set -euo pipefail
jobs=$(nproc)
avail_kb=$(awk '/^MemAvailable:/ { print $2; exit }' /proc/meminfo 2>/dev/null || true)
if [ -n "$avail_kb" ]; then
  by_memory=$((avail_kb / (1536 * 1024)))
  if [ "$by_memory" -lt "$jobs" ]; then jobs=$by_memory; fi
fi
if [ "$jobs" -lt 1 ]; then jobs=1; fi
echo "$jobs"
