#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, the fuzz preset: clang, ASan + UBSan) and runs them, seeded
# from the stand-in asset pack and fuzz/seeds/. Any finding (crash, undefined behaviour, leak,
# timeout, an allocation over 1 GiB) fails the run; its input is kept in build/fuzz/findings/<target>/.
#   tools/fuzz.sh                  the smoke run: every target for 20 s (what CI runs)
#   tools/fuzz.sh --time 600       every target for 10 minutes
#   tools/fuzz.sh --jobs 4 NAME..  the named targets only, four at a time (default: half the cores, at most 6)
# The corpus each target grows stays in build/fuzz/corpus/<target>/ for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=20
jobs=$(($(nproc) / 2))
if [ "$jobs" -gt 6 ]; then jobs=6; fi
if [ "$jobs" -lt 1 ]; then jobs=1; fi
only=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
    -*) echo "fuzz: unknown option $1" >&2; exit 2 ;;
    *) only+=("$1"); shift ;;
  esac
done

bash tools/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(bash tools/build-jobs.sh)"

build=build/fuzz
# The targets' scratch files on a RAM disk where there is one: the stores sync every write.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
list=$build/fuzz/targets.txt
assets=$build/assets
mkdir -p "$build/logs"

# Seeds: the pack's files of the target's kinds (small ones, a bounded number: the run is short)
# and the hand-made inputs in fuzz/seeds/<target>/.
make_seeds() {
  local name=$1 corpus=$2 ext=$3 dir=$build/seeds/$1
  # Findings are of this run only; the corpus carries over.
  rm -rf "$dir" "$build/findings/$name" && mkdir -p "$dir" "$build/corpus/$name" "$build/findings/$name"
  if [ -d "fuzz/seeds/$name" ]; then cp -r "fuzz/seeds/$name/." "$dir/"; fi
  [ -n "$corpus" ] || return 0
  local folders=() patterns=()
  IFS=, read -r -a folders <<<"$corpus"
  if [ -n "$ext" ]; then
    local e first=1
    for e in ${ext//,/ }; do
      if [ $first -eq 0 ]; then patterns+=(-o); fi
      patterns+=(-name "*.$e")
      first=0
    done
  fi
  local f
  for f in "${folders[@]}"; do
    [ -d "$assets/$f" ] || { echo "fuzz: $name: no folder $f in the asset pack" >&2; return 1; }
    find "$assets/$f" -type f -size -64k \( "${patterns[@]:--true}" \) -printf '%s %p\n'
  done | sort -n | head -n 200 | cut -d' ' -f2- | while read -r path; do
    cp "$path" "$dir/$(echo "$path" | md5sum | cut -c1-12)-$(basename "$path")"
  done
}

run_target() {
  local name=$1 exe=$2 dict=$3
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024
              -print_final_stats=1 -artifact_prefix="$build/findings/$name/")
  if [ -n "$dict" ]; then args+=(-dict="$dict"); fi
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true) \
    LP_NUM_THREADS=0 "$exe" "${args[@]}" "$build/corpus/$name" "$build/seeds/$name" \
    >"$build/logs/$name.log" 2>&1 </dev/null
}

names=() pids=() failed=()
wait_for_one() {
  local i=$1
  if ! wait "${pids[$i]}"; then failed+=("${names[$i]}"); fi
}

while IFS='|' read -r name exe corpus ext dict; do
  case "$name" in '#'*|'') continue ;; esac
  if [ ${#only[@]} -gt 0 ] && [[ ! " ${only[*]} " == *" $name "* ]]; then continue; fi
  make_seeds "$name" "$corpus" "$ext"
  echo "fuzz: $name for ${seconds}s"
  run_target "$name" "$exe" "$dict" &
  names+=("$name")
  pids+=($!)
  running=$(jobs -rp | wc -l)
  while [ "$running" -ge "$jobs" ]; do
    wait -n || true
    running=$(jobs -rp | wc -l)
  done
done <"$list"

for i in "${!pids[@]}"; do wait_for_one "$i"; done
if [ ${#names[@]} -eq 0 ]; then echo "fuzz: no target matched ${only[*]}" >&2; exit 2; fi

for name in "${names[@]}"; do
  stats=$(grep -E '^stat::number_of_executed_units' "$build/logs/$name.log" | awk '{print $2}' || true)
  printf 'fuzz: %-14s %s runs\n' "$name" "${stats:-?}"
done
if [ ${#failed[@]} -gt 0 ]; then
  for name in "${failed[@]}"; do
    echo "== fuzz: $name found a fault (input kept in $build/findings/$name/) ==" >&2
    grep -E 'ERROR|runtime error|SUMMARY|^    #[0-9]+ ' "$build/logs/$name.log" | grep -v 'in fuzzer::\|libc_start\|in _start\|in main ' |
      head -n 16 >&2 || true
  done
  echo "fuzz: ${#names[@]} targets, ${#failed[@]} with findings: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: ${#names[@]} targets, no findings"
