#!/usr/bin/env bash
# Fails when a source file of a layer includes a header of a layer above it, or names a header other
# than from the layer roots. The layers point one way:
#
#   platform  <-  framework  <-  components  <-  game
#
# Inside the platform, engine/ is the base; audio/, java/, skeleton/ and timeline/ each build on the
# engine alone. Includes are written from the layer roots: "engine/...", "audio/...", "java/...",
# "skeleton/...", "timeline/..." for the platform, "framework/...", "components/...", "game/...";
# a bare name ("DemoScene.h") is a header next to the including file. A header named *Internal.h
# belongs to its own layer (or platform area): no file outside it includes one. The host executable
# (platform/host), tools/, tests/ and bench/ stand outside the layers and are not checked.
#   tools/check-layers.sh          check this repository
#   tools/check-layers.sh DIR      check the tree under DIR (the checker's own test)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

layers=(platform framework components game)
present=()
for d in "${layers[@]}"; do
  [ -d "$d" ] && present+=("$d")
done
if [ ${#present[@]} -eq 0 ]; then
  echo "check-layers: no layer folders under $(pwd)" >&2
  exit 2
fi

# Every #include line of the layers' sources, as "file:line:text".
includes=$(grep -rHnE '^[[:space:]]*#[[:space:]]*include' \
  --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.c' --include='*.inl' \
  "${present[@]}" || true)

bad=$(printf '%s\n' "$includes" | awk -F: '
  BEGIN {
    platform = "engine audio java skeleton timeline"
    split(platform " framework components game", known, " ")
    for (i in known) isRoot[known[i]] = 1
  }
  # The include roots a file may name, by where it lives; "" for a file outside the layers.
  function allowedFor(file) {
    if (file ~ /^platform\/host\//) return ""
    if (file ~ /^platform\/engine\//) return "engine"
    if (file ~ /^platform\/(audio|java|skeleton|timeline)\//) {
      split(file, part, "/")
      return "engine " part[2]
    }
    if (file ~ /^platform\//) return "engine"
    if (file ~ /^framework\//) return platform " framework"
    if (file ~ /^components\//) return platform " framework components"
    if (file ~ /^game\//) return platform " framework components game"
    return ""
  }
  # The layer (or platform area) a file or an include root belongs to.
  function layerOfFile(file,    part) {
    split(file, part, "/")
    return part[1] == "platform" ? "platform/" part[2] : part[1]
  }
  function layerOfRoot(root) {
    return root ~ /^(framework|components|game)$/ ? root : "platform/" root
  }
  function allows(list, name,    n, i, item) {
    n = split(list, item, " ")
    for (i = 1; i <= n; ++i) if (item[i] == name) return 1
    return 0
  }
  $0 == "" { next }
  {
    file = $1; line = $2
    text = $0
    sub(/^[^:]*:[^:]*:/, "", text)
    if (!match(text, /include[ \t]*[<"][^>"]*[>"]/)) next
    target = substr(text, RSTART, RLENGTH)
    sub(/^include[ \t]*/, "", target)
    quoted = substr(target, 1, 1) == "\""
    target = substr(target, 2, length(target) - 2)
    first = target
    if (index(first, "/") > 0) first = substr(first, 1, index(first, "/") - 1)
    else first = ""
    allowed = allowedFor(file)
    if (allowed == "") next
    if (!quoted) {
      # System and third-party headers; a layer header is still held to the rules below.
      if (!(first in isRoot)) next
    }
    if (quoted && first == "" ) next
    if (first == "." || first == "..") {
      printf "%s:%s: \"%s\" is relative; write it from a layer root (%s)\n", file, line, target, allowed
      next
    }
    if (!(first in isRoot)) {
      printf "%s:%s: \"%s\" is not under a layer root (%s)\n", file, line, target, allowed
      next
    }
    if (!allows(allowed, first)) {
      printf "%s:%s: \"%s\" points up or across the layers; this file may include only %s\n", file, line, target, allowed
      next
    }
    if (target ~ /Internal\.h$/ && layerOfRoot(first) != layerOfFile(file))
      printf "%s:%s: \"%s\" is internal to %s\n", file, line, target, layerOfRoot(first)
  }')

if [ -n "$bad" ]; then
  echo "check-layers: includes that break the layering:" >&2
  printf '%s\n' "$bad" | sed 's/^/  /' >&2
  exit 1
fi
echo "check-layers: the includes of ${present[*]} point one way"
