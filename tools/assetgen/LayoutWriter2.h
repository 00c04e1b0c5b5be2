#pragma once
// Layouts of the UI editor's second dialect ("Content" / "Content" / "ObjectData"):
//   {"layout2": "game/json/x.json", "root": NODE (default kind "gameLayer"),
//    "timelines": [{"actionTag": 7, "property": "Position", "frames": [FRAME, ...]}, ...],
//    "duration": frames (default: the last frame index, at least 1), "speed": 1,
//    "animationList": [{"name": "show", "start": 0, "end": 30}, ...]}
// NODE is the description of LayoutNodes.h. FRAME: {"index": n, "tween": true, "easing": type,
// "points": [[x, y], ...]} plus, by property, "x"/"y" (Position, Scale, RotationSkew,
// AnchorPoint; Scale defaults to 1 on each axis), "value" (VisibleForFrame, Alpha, ZOrder,
// FrameEvent), "colour" (CColor), "file" (FileData), "inner"/"singleFrame"/"animationName"
// (ActionValue), and "raw": {members copied as they are}.
//
// The dialect has no z-order member: children are written sorted by their "zOrder" (ties in
// manifest order), which is the stacking its reader gives them.
// Every node gets the members whose absence misleads the reader: booleans as literals, both
// "RotationSkewX" and "RotationSkewY" with "Rotation", colour, alpha, scale; "CallBackName" only
// for nodes given a "callBack"; no "HT_Left"/"VT_Top". Timelines must bind non-zero action tags.

#include "AssetWriter.h"

namespace assetgen {

class LayoutWriter2 : public AssetWriter {
  public:
    const char* kind() const override { return "layout2"; }
    void plan(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;
    bool write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;
};

}  // namespace assetgen
