#!/usr/bin/env bash
# The layering check on small throwaway trees: it passes a tree whose includes point one way and
# fails, naming the file, on each kind of include that breaks the layering.
#   CheckLayersTest.sh path/to/check-layers.sh
set -uo pipefail
checker=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A small tree with every layer and platform area, all of whose includes are allowed.
make_tree() {
  local t=$1
  mkdir -p "$t"/platform/{engine/core,audio,java,skeleton,timeline,host} "$t"/framework/nodes \
    "$t"/components "$t"/game/scenes "$t"/tests/game "$t"/tools/assetgen
  printf '#pragma once\n#include <vector>\n#include "engine/core/Node.h"\n' >"$t/platform/engine/core/Node.h"
  printf '#include "audio/Mixer.h"\n#include "engine/core/Node.h"\n' >"$t/platform/audio/Mixer.cpp"
  printf '#include "skeleton/Bone.h"\n#include "engine/core/Node.h"\n' >"$t/platform/skeleton/Bone.cpp"
  printf '#include "DemoScene.h"\n#include "game/scenes/Home.h"\n' >"$t/platform/host/main.cpp"
  printf '#include "framework/nodes/QZSprite.h"\n#include "timeline/Frame.h"\n#include "audio/Mixer.h"\n' \
    >"$t/framework/nodes/QZSprite.cpp"
  printf '#include "framework/utils/QZStringsInternal.h"\n' >>"$t/framework/nodes/QZSprite.cpp"
  printf '#include "engine/render/GLInternal.h"\n' >"$t/platform/engine/core/Node.cpp"
  printf '#include "components/YQToolbar.h"\n#include "framework/nodes/QZSprite.h"\n' >"$t/components/YQToolbar.cpp"
  printf '  #  include "game/scenes/Home.h"\n#include "components/YQToolbar.h"\n#include <string>\n' \
    >"$t/game/scenes/Home.cpp"
  printf '#include "../support/Fixture.h"\n#include "game/scenes/Home.h"\n' >"$t/tests/game/HomeTest.cpp"
  printf '#include "Fields.h"\n#include "game/scenes/Home.h"\n' >"$t/tools/assetgen/main.cpp"
}

expect_pass() {
  local name=$1 tree=$2 out
  if ! out=$(bash "$checker" "$tree" 2>&1); then
    echo "FAIL $name: the check failed a tree it should pass:"
    echo "$out"
    failures=$((failures + 1))
  fi
}

# expect_fail NAME FILE LINE: adds LINE to FILE of a fresh clean tree; the check must fail and
# name FILE.
expect_fail() {
  local name=$1 file=$2 line=$3 tree="$work/$1" out
  make_tree "$tree"
  mkdir -p "$(dirname "$tree/$file")"
  printf '%s\n' "$line" >>"$tree/$file"
  if out=$(bash "$checker" "$tree" 2>&1); then
    echo "FAIL $name: the check passed \"$line\" in $file"
    failures=$((failures + 1))
  elif ! grep -q "$file" <<<"$out"; then
    echo "FAIL $name: the check failed without naming $file:"
    echo "$out"
    failures=$((failures + 1))
  fi
}

make_tree "$work/clean"
expect_pass clean "$work/clean"

expect_fail framework-includes-game framework/nodes/QZSprite.cpp '#include "game/scenes/Home.h"'
expect_fail framework-includes-components framework/nodes/QZSprite.h '#include "components/YQToolbar.h"'
expect_fail components-includes-game components/YQToolbar.h '#include "game/scenes/Home.h"'
expect_fail engine-includes-audio platform/engine/core/Director.cpp '#include "audio/Mixer.h"'
expect_fail engine-includes-framework platform/engine/core/Node.h '#include "framework/nodes/QZSprite.h"'
expect_fail audio-includes-skeleton platform/audio/Mixer.cpp '#include "skeleton/Bone.h"'
expect_fail timeline-includes-framework platform/timeline/Frame.h '#include "framework/nodes/QZSprite.h"'
expect_fail angle-brackets framework/nodes/QZSprite.cpp '#include <game/scenes/Home.h>'
expect_fail relative-path components/YQToolbar.cpp '#include "../game/scenes/Home.h"'
expect_fail from-the-repository-root game/scenes/Home.cpp '#include "platform/engine/core/Node.h"'
expect_fail internal-header-of-a-lower-layer components/YQToolbar.cpp '#include "framework/utils/QZStringsInternal.h"'
expect_fail internal-header-of-the-engine framework/nodes/QZSprite.cpp '#include "engine/render/GLInternal.h"'
expect_fail internal-header-of-another-area platform/audio/Mixer.cpp '#include "engine/render/GLInternal.h"'
expect_fail indented-directive framework/nodes/QZSprite.cpp '  #  include "game/scenes/Home.h"'

if [ "$failures" -ne 0 ]; then
  echo "$failures layering check case(s) failed"
  exit 1
fi
echo "layering check: every case behaves"
