#pragma once
// The node description both layout writers read from manifests, and the files it names.
//
//   {"kind": "sprite" | "imageView" | "panel" | "layer" | "node" | "skeleton" | "button" | "text" |
//            "bmText" | "scroll" | "list" | "page" | "particle" | "project" | "map" | "gameLayer" |
//            "gameNode",
//    "name": "...", "pos": [x, y], "size": [w, h], "anchor": [ax, ay], "scale": [sx, sy],
//    "rotation": r, "tag": n, "actionTag": n, "zOrder": n, "visible": b, "alpha": n,
//    "colour": [r, g, b], "userData": "...", "callBack": "..." (clickable; only when given),
//    "file": picture | skeleton JSON | plist | .fnt | .tmx | nested layout,
//    "pressed", "disabled": button pictures, "text", "font" (TrueType file), "fontSize",
//    "hAlign", "vAlign": "centre" | "right"/"bottom" (absent: left/top),
//    "skin", "animation", "loop", "autoPlay", "vertical": b, "clip": b, "background": 0 | 1 | 2,
//    "duration": a particle node's emitter duration when its plist is implied (default -1),
//    "editorOnly", "layoutOnly": b (sprites, image views, buttons, skeletons), "flipX", "flipY": b,
//    "blend": [src, dst], "scale9": [originX, originY, width, height] (image views, buttons,
//    layers), "skew": [x, y] (instead of "rotation"), "gradient": {"from": [r, g, b],
//    "to": [r, g, b], "vector": [x, y]} (with "background": 2), "outline": {"colour": [r, g, b],
//    "size": n}, "shadow": {"colour": [r, g, b], "offset": [x, y]} (text), "displayState": b
//    (buttons),
//    "repeat": {"count": n, "step": [dx, dy]} (n copies named name_1 ... name_n, each moved by
//    one more step, action tags counting up from the node's),
//    "extra": {members copied as they are, last}, "children": [...]}
//
// Files a node names are planned unless a manifest plans them: pictures of the node's size
// (default 64 x 64), a skeleton with the node's animation and skin, an endless particle system,
// a bitmap font, a tile map, a TrueType font. Nested layouts must be planned by a manifest.

#include <rapidjson/document.h>

#include <string>

namespace assetgen {

class AssetPack;

class LayoutNodes {
  public:
    // Plans the files named by the node and its subtree.
    static void plan(const rapidjson::Value& node, AssetPack& pack);
    // A known kind?
    static bool knownKind(const std::string& kind);
    // Replaces, through the subtree, every child carrying "repeat" by its copies.
    static void expandRepeats(rapidjson::Value& node, rapidjson::Document::AllocatorType& allocator);
};

}  // namespace assetgen
