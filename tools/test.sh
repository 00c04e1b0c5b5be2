#!/usr/bin/env bash
# Sets up, builds and runs every test. Under CI (CI=true) it first checks the formatting and that
# includes point one way down the layers, and then also runs the suite under AddressSanitizer +
# UndefinedBehaviorSanitizer, the tests with threads under ThreadSanitizer, and every fuzz target
# for a short while. Every preset builds with warnings as errors.
#   tools/test.sh            normal suite (and the sanitizer and fuzz runs when CI=true)
#   tools/test.sh --asan     sanitizer suite only
#   tools/test.sh --tsan     the tests with threads under ThreadSanitizer only
#   tools/test.sh --fuzz     the fuzz smoke run only (tools/fuzz.sh: 20 s per target)
#   tools/test.sh --no-asan  normal suite only
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

# Compile jobs are capped by the free memory as well as the cores; the tests run one a core.
build_jobs=$(bash tools/build-jobs.sh)
jobs=$(nproc)
run_preset() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$build_jobs"
  ctest --preset "$preset" -j "$jobs"
}

mode=${1:-auto}
case "$mode" in
  --asan) run_preset asan ;;
  --tsan) run_preset tsan ;;
  --fuzz) bash tools/fuzz.sh ;;
  --no-asan) run_preset dev ;;
  auto)
    if [ "${CI:-}" = "true" ]; then
      bash tools/check-format.sh
      bash tools/check-layers.sh
    fi
    run_preset dev
    if [ "${CI:-}" = "true" ]; then
      echo "== sanitizer run (ASan + UBSan) =="
      run_preset asan
      echo "== thread sanitizer run (tests with threads) =="
      run_preset tsan
      echo "== fuzz smoke run =="
      bash tools/fuzz.sh
    fi
    ;;
  *) echo "usage: tools/test.sh [--asan|--tsan|--fuzz|--no-asan]" >&2; exit 2 ;;
esac
