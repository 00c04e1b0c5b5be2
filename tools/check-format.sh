#!/usr/bin/env bash
# Fails when a tracked C++ file differs from the repository's .clang-format style.
#   tools/check-format.sh         check (lists the files that need formatting)
#   tools/check-format.sh --fix   reformat them in place
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp' '*.cc')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi

# clang-format names each file that differs in its "code should be clang-formatted" warnings.
bad=$(printf '%s\0' "${files[@]}" |
  xargs -0 -P "$(nproc)" -n 16 clang-format --dry-run -Werror 2>&1 |
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' | cut -d: -f1 | sort -u || true)
if [ -n "$bad" ]; then
  echo "check-format: these files differ from .clang-format (run tools/check-format.sh --fix):" >&2
  printf '  %s\n' $bad >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
