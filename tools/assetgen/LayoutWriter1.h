#pragma once
// Layouts of the UI editor's first dialect (root "widgetTree"):
//   {"layout1": "x/dialog.json", "root": NODE (default a "panel" with anchor (0, 0)),
//    "sheets": [{"plist": "sheet.plist", "png": "sheet.png"}] (relative to the layout's folder),
//    "animations": [{"name": "show", "loop": false, "unittime": 0.1,
//                    "nodes": [{"name": "bg", "actionTag": 11,
//                               "frames": [{"frameid": 0, "x": .., "y": .., "rotation": 0,
//                                           "scaleX": 1, "scaleY": 1, "opacity": 255, "tween": 0}]}]}]}
// NODE is the description of LayoutNodes.h; kinds map to Panel, ImageView (sprites too), Button,
// Label, YQSpineView, LabelBMFont, ScrollView, ListView and PageView, and positions count from
// the parent's anchor point as this dialect reads them. Options repeat "classname"; every key
// frame carries every member, missing positions taken from the node, so no frame jumps to the
// parent's anchor.

#include "AssetWriter.h"

namespace assetgen {

class LayoutWriter1 : public AssetWriter {
  public:
    const char* kind() const override { return "layout1"; }
    void plan(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;
    bool write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;
};

}  // namespace assetgen
