#pragma once
// The rigging half of a skeleton entry (SkeletonWriter.h has the rest): vertex attachments,
// constraints and their timelines, and deform keys.
//   slots: {"name": "cape", "type": "mesh", "grid": [cols, rows]}   (a grid over the slot size)
//          {"name": "rail", "type": "path", "points": [[x, y], ...], "closed": false}
//          {"name": "tip", "type": "point", "x": 0, "y": 0, "rotation": 0}
//          {"name": "clip", "type": "clipping", "vertices": [x0, y0, ...], "end": "cape"}
//   skins: {"red": {"cape": {"linked": true}}}   (a linked mesh on the slot's mesh, own region)
//   "ik": [{"name": "arm", "bones": ["upper", "lower"], "target": "hand", "mix": 1, "bendPositive": true,
//           "softness": 0, "compress": false, "stretch": false, "uniform": false, "order": 0}]
//   "transforms": [{"name": "t", "bones": ["a"], "target": "b", "rotateMix": 1, "translateMix": 1,
//                   "scaleMix": 1, "shearMix": 1, "rotation": 0, "x": 0, "y": 0, "scaleX": 0,
//                   "scaleY": 0, "shearY": 0, "local": false, "relative": false}]
//   "paths": [{"name": "p", "bones": ["a"], "target": "rail", "positionMode": "percent",
//              "spacingMode": "length", "rotateMode": "tangent", "position": 0, "spacing": 0,
//              "rotateMix": 1, "translateMix": 1}]
//   animation members: "ik": [{"constraint": "arm", "time": 0, "mix": 1, "bendPositive": true}],
//     "transform": [{"constraint": "t", "time": 0, "rotateMix": 1, ...}],
//     "path": [{"constraint": "p", "time": 0, "position": 0.5}] (also "spacing", or the two mixes),
//     "deform": [{"slot": "cape", "time": 0, "offset": 0, "vertices": [dx, dy, ...]}]
//               or {"slot": "cape", "time": 0, "move": [dx, dy]} for every vertex.
// Constraint and key members pass through as the format names them; names are checked against the
// bones, slots and constraints written, and a bad one stops the run with the reason.

#include <rapidjson/document.h>

#include <map>
#include <set>
#include <string>

namespace assetgen {

class SkeletonWriterRig {
  public:
    using Allocator = rapidjson::Document::AllocatorType;

    // What deform keys need of a slot's vertex attachment.
    struct VertexSlot {
        std::string attachment;
        int deformLength = 0;  // x, y per vertex
    };

    static bool isRigType(const std::string& type) {
        return type == "mesh" || type == "path" || type == "point" || type == "clipping";
    }
    // The attachment of a slot whose "type" isRigType, placed at (x, y) over w x h. Fills
    // `vertexSlot` for vertex attachments that deform keys may move.
    static bool attachment(const rapidjson::Value& slotEntry, const std::string& type, double x, double y,
                           int w, int h, const std::set<std::string>& slots, rapidjson::Value& out,
                           Allocator& a, VertexSlot* vertexSlot, std::string& error);
    // A linked mesh on `parent` (a mesh of the default skin) showing `region`.
    static rapidjson::Value linkedMesh(const std::string& parent, const std::string& region, int w, int h,
                                       Allocator& a);
    // The "ik", "transform" and "path" lists of the skeleton, from the entry's "ik", "transforms"
    // and "paths".
    static bool constraints(const rapidjson::Value& entry, const std::set<std::string>& bones,
                            const std::set<std::string>& slots, rapidjson::Value& root, Allocator& a,
                            std::string& error);
    // The constraint and deform timelines of one animation entry, added to `animation`.
    static bool timelines(const rapidjson::Value& animationEntry, const rapidjson::Value& entry,
                          const std::map<std::string, VertexSlot>& vertexSlots, double duration,
                          rapidjson::Value& animation, Allocator& a, std::string& error);
};

}  // namespace assetgen
