#pragma once
// Skeletons in the skeleton runtime's JSON form, with their atlas and page:
//   {"skeleton": "game/skeleton/x/x.json", "atlas": "…atlas" (default: same base name),
//    "size": [w, h] (default 200 x 400),
//    "bones": ["arm", {"name": "body", "parent": "root", "x": 0, "y": 50, "rotation": 90, "length": 100}],
//    "slots": ["hat", {"name": "body", "bone": "body", "size": [w, h], "attachment": "body" | null,
//              "x": 0, "y": 0}],
//    "boxes": [{"slot": "box", "bone": "root", "vertices": [x0, y0, x1, y1, ...]}],
//    "skins": {"skin001": ["hat"], "b": {"body": {"size": [w, h]}}},
//    "events": ["hit", {"name": "step", "string": "a"}],
//    "animations": ["aniIdle", {"name": "walk", "duration": 2,
//                   "events": [{"time": 0.5, "name": "hit", "string": "b"}],
//                   "attachments": [{"slot": "hat", "time": 0.25, "name": null}]}]}
// Bone "root" comes first at (0, 0) with no rotation or scale; bones without a parent hang from
// it, and so do slots without a bone. Slot setup attachments are regions named after the slot
// unless given; a skin's attachment for a slot keeps the slot's attachment name and uses the
// region "<skin>_<attachment>", so changing skins changes what is drawn. A skin listing no slots
// covers the first slot. Animations last "duration" seconds (default 0.5, never endless): a
// colour key at 0 and at the end of the first slot, and a small rotation on the first bone other
// than the root. Events used by animations and not declared are declared with empty values.
// Entries for one file from several manifests join (names seen again are skipped).
// Meshes, paths, points, clipping, linked meshes, constraints and deform keys: SkeletonWriterRig.h.

#include "AssetWriter.h"

namespace assetgen {

class SkeletonWriter : public AssetWriter {
  public:
    const char* kind() const override { return "skeleton"; }
    bool write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;
    bool joinsArrays() const override { return true; }
};

}  // namespace assetgen
