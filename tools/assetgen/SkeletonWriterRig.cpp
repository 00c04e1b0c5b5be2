/*
 * Builds the parts of a skeleton that go beyond plain pictures: attachments made of vertices,
 * linked meshes, constraints, and the animation keys that drive them. The functions fill rapidjson
 * values handed in by the caller, using the caller's allocator, and report a problem through
 * `error` and a false result instead of printing it; the output may then be partly filled.
 * Attachments must be built before the timelines, since the vertex count stored in a VertexSlot is
 * what deform keys are later checked against. Constraint keys are checked against the names in the
 * same entry that constraints() reads.
 */
#include "SkeletonWriterRig.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Fields.h"

namespace assetgen {

namespace {

using Allocator = SkeletonWriterRig::Allocator;

// Copies the characters into the allocator, which lets callers pass temporaries such as a name
// joined from two parts.
rapidjson::Value str(const std::string& s, Allocator& a) {
    return rapidjson::Value(s.c_str(), static_cast<rapidjson::SizeType>(s.size()), a);
}

// Copies the members named in `keys` as they are.
void passThrough(const rapidjson::Value& from, const std::vector<const char*>& keys, rapidjson::Value& to,
                 Allocator& a) {
    // A missing member is skipped without an error, leaving the reader of the file to apply its
    // own default. The value is copied because AddMember would otherwise have to take it out of
    // the constant source. The key is stored as a bare pointer, so `keys` must hold literals or
    // other text that outlives the document.
    for (const char* key : keys) {
        if (!from.IsObject() || !from.HasMember(key)) continue;
        to.AddMember(rapidjson::StringRef(key), rapidjson::Value(from[key], a), a);
    }
}

// Reads a list of names into `out` and requires each to be in `known`. The wording of the error
// follows `key`: "bones" speaks of a bone, any other key of a slot.
bool nameList(const rapidjson::Value& item, const char* key, const std::set<std::string>& known,
              const std::string& what, rapidjson::Value& out, Allocator& a, std::string& error) {
    out.SetArray();
    for (const std::string& name : Fields::texts(item, key)) {
        if (!known.count(name)) {
            error = what + " names the unknown " + (std::string(key) == "bones" ? "bone " : "slot ") + name;
            return false;
        }
        out.PushBack(str(name, a), a);
    }
    // An empty or absent list is refused too, since a constraint without bones would act on
    // nothing.
    if (out.Empty()) {
        error = what + " needs " + key;
        return false;
    }
    return true;
}

// Cumulative lengths of a path's curves (vertices in, point, out per control point), as the
// editor writes them.
std::vector<double> curveLengths(const std::vector<double>& v, bool closed) {
    // The numbers come six to a control point, so an open path of 3 points has 2 curves and a
    // closed one has 3, the last leading back to the start. At least one point is required, as
    // points - 1 would wrap around for none; attachment() asks for two.
    size_t points = v.size() / 6, curves = closed ? points : points - 1;
    std::vector<double> out;
    double total = 0;
    for (size_t c = 0; c < curves; ++c) {
        // The remainder only matters for the last curve of a closed path, whose end is point 0.
        size_t n = (c + 1) % points;
        // The four points of a cubic Bezier curve: this point, its outgoing handle, the next
        // point's incoming handle and the next point. The incoming handle of the first point in an
        // open path is never read.
        const double p[8] = {v[6 * c + 2], v[6 * c + 3], v[6 * c + 4], v[6 * c + 5],
                             v[6 * n],     v[6 * n + 1], v[6 * n + 2], v[6 * n + 3]};
        double px = p[0], py = p[1];
        // A cubic curve has no simple formula for its length, so it is measured as 64 short
        // chords. The result is at most the true length and very close to it for gentle curves.
        for (int s = 1; s <= 64; ++s) {
            double t = s / 64.0, mt = 1 - t;
            double x =
                mt * mt * mt * p[0] + 3 * mt * mt * t * p[2] + 3 * mt * t * t * p[4] + t * t * t * p[6];
            double y =
                mt * mt * mt * p[1] + 3 * mt * mt * t * p[3] + 3 * mt * t * t * p[5] + t * t * t * p[7];
            total += std::hypot(x - px, y - py);
            px = x;
            py = y;
        }
        // The running total itself stays unrounded, so rounding errors do not add up from curve to
        // curve. Two curves of 30 and 20 give 30 and 50, not 30 and 20.
        out.push_back(std::round(total * 100) / 100);
    }
    return out;
}

// Keys grouped by a name member, each group in time order.
bool grouped(const rapidjson::Value& item, const char* key, const char* nameKey, double duration,
             std::map<std::string, std::vector<const rapidjson::Value*>>& out, std::string& error) {
    // Having no keys is not an error: `out` stays empty and the callers then write no timeline at
    // all.
    const rapidjson::Value* keys = Fields::list(item, key);
    if (!keys || !keys->IsArray()) return true;
    for (const auto& k : keys->GetArray()) {
        const std::string name = Fields::text(k, nameKey);
        const double time = Fields::number(k, "time", 0);
        // A time equal to 0 or to the duration is accepted; a key beyond the end would stretch the
        // animation.
        if (name.empty() || time < 0 || time > duration) {
            error = std::string("a ") + key + " key needs a " + nameKey + " and a time within the animation";
            return false;
        }
        // Stores pointers into `item`, which must therefore outlive the groups.
        out[name].push_back(&k);
    }
    for (auto& [name, list] : out) {
        // The runtime expects rising times, while the manifest may list keys in any order. The
        // sort is stable, so two keys at the same time keep their order: times 1, 0.5, 0.5 become
        // the second, the third and then the first.
        std::stable_sort(list.begin(), list.end(), [](const rapidjson::Value* x, const rapidjson::Value* y) {
            return Fields::number(*x, "time", 0) < Fields::number(*y, "time", 0);
        });
    }
    return true;
}

std::set<std::string> namesOf(const rapidjson::Value& entry, const char* key) {
    std::set<std::string> names;
    if (const rapidjson::Value* list = Fields::list(entry, key); list && list->IsArray()) {
        for (const auto& c : list->GetArray()) names.insert(Fields::text(c, "name"));
    }
    return names;
}

}  // namespace

// Fills `out` with an attachment of the given type, centred on (x, y) where the shape is generated
// here. Meshes, paths and clippings each produce a flat list of coordinates and share the ending
// that writes it; a point has none and returns early. `vertexSlot` may be null when the caller
// does not need the vertex count.
bool SkeletonWriterRig::attachment(const rapidjson::Value& slotEntry, const std::string& type, double x,
                                   double y, int w, int h, const std::set<std::string>& slots,
                                   rapidjson::Value& out, Allocator& a, VertexSlot* vertexSlot,
                                   std::string& error) {
    out.SetObject();
    out.AddMember("type", str(type, a), a);
    // A point is just a place and a direction, so it leaves `vertexSlot` untouched and cannot be
    // the subject of deform keys.
    if (type == "point") {
        out.AddMember("x", x, a);
        out.AddMember("y", y, a);
        out.AddMember("rotation", Fields::number(slotEntry, "rotation", 0), a);
        return true;
    }
    std::vector<double> vertices;
    if (type == "mesh") {
        // Without a grid the mesh is a single cell with four corners. Fractions are cut off before
        // the range check, so 32.9 columns count as 32 and 0.5 is refused as 0.
        const auto grid = Fields::pair(slotEntry, "grid", {1, 1});
        const int cols = static_cast<int>(grid.first), rows = static_cast<int>(grid.second);
        if (cols < 1 || rows < 1 || cols > 32 || rows > 32) {
            error = "a mesh grid needs 1 to 32 columns and rows";
            return false;
        }
        // Hull (the outline, clockwise from the top left) first, as the format expects,
        // then the inner vertices.
        std::vector<std::pair<int, int>> order;
        // Each of the four loops leaves out the corner where the next one starts, so no corner
        // appears twice. A 2 x 2 grid gives (0,0) (1,0) (2,0) (2,1) (2,2) (1,2) (0,2) (0,1), a
        // hull of 8, and the inner vertex (1,1) follows at index 8.
        for (int i = 0; i < cols; ++i) order.push_back({i, 0});
        for (int j = 0; j < rows; ++j) order.push_back({cols, j});
        for (int i = cols; i > 0; --i) order.push_back({i, rows});
        for (int j = rows; j > 0; --j) order.push_back({0, j});
        const int hull = static_cast<int>(order.size());
        for (int j = 1; j < rows; ++j)
            for (int i = 1; i < cols; ++i) order.push_back({i, j});
        // Because the outline comes first, a vertex's index cannot be worked out from its column
        // and row. This map records it for the triangles.
        std::map<std::pair<int, int>, int> index;
        rapidjson::Value uvs(rapidjson::kArrayType);
        for (size_t k = 0; k < order.size(); ++k) {
            const auto [i, j] = order[k];
            index[order[k]] = static_cast<int>(k);
            uvs.PushBack(static_cast<double>(i) / cols, a).PushBack(static_cast<double>(j) / rows, a);
            // Spreads the columns evenly around x: a width of 40 at x = 0 with two columns gives
            // -20, 0 and 20. Rows start at the upper edge and go down, which is why the height is
            // subtracted in the next line.
            vertices.push_back(x - w / 2.0 + w * static_cast<double>(i) / cols);
            vertices.push_back(y + h / 2.0 - h * static_cast<double>(j) / rows);  // uv v runs down
        }
        rapidjson::Value triangles(rapidjson::kArrayType);
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < cols; ++i) {
                const int tl = index[{i, j}], tr = index[{i + 1, j}], bl = index[{i, j + 1}],
                          br = index[{i + 1, j + 1}];
                // Two triangles per cell, sharing the diagonal from top left to bottom right and
                // both wound the same way. A 1 x 1 grid has its corners numbered 0 to 3 clockwise,
                // so it yields 0, 3, 2 and 2, 1, 0.
                for (int v : {tl, bl, br, br, tr, tl}) triangles.PushBack(v, a);
            }
        }
        out.AddMember("uvs", uvs, a);
        out.AddMember("triangles", triangles, a);
        out.AddMember("hull", hull, a);
        out.AddMember("width", w, a);
        out.AddMember("height", h, a);
    } else if (type == "path") {
        const rapidjson::Value* points = Fields::list(slotEntry, "points");
        std::vector<std::pair<double, double>> p;
        if (points && points->IsArray()) {
            // Anything that is not a pair of numbers is dropped, and the check for two points is
            // made on what remains.
            for (const auto& pt : points->GetArray())
                if (Fields::numbers(pt, 2)) p.push_back({pt[0].GetDouble() + x, pt[1].GetDouble() + y});
        }
        const bool closed = Fields::flag(slotEntry, "closed", false);
        if (p.size() < 2) {
            error = "a path needs two points or more";
            return false;
        }
        // Handles a third of the way towards the neighbours: a gently rounded polyline.
        const size_t n = p.size();
        for (size_t k = 0; k < n; ++k) {
            // The ends of an open path have no neighbour on one side and use themselves instead,
            // which halves the handles there. A closed path takes the neighbour from its other
            // end.
            auto prev = k > 0 ? p[k - 1] : (closed ? p[n - 1] : p[k]);
            auto next = k + 1 < n ? p[k + 1] : (closed ? p[0] : p[k]);
            // The handles lie on the line through both neighbours, so the curve passes the point
            // without a kink. Dividing by 6 gives a third of the average spacing: for points at x
            // = 0, 30 and 60 the middle one gets handles at 20 and 40, while the open start gets
            // -5 and 5.
            for (auto [hx, hy] : {std::make_pair(p[k].first + (prev.first - next.first) / 6,
                                                 p[k].second + (prev.second - next.second) / 6),
                                  p[k],
                                  std::make_pair(p[k].first + (next.first - prev.first) / 6,
                                                 p[k].second + (next.second - prev.second) / 6)}) {
                vertices.push_back(hx);
                vertices.push_back(hy);
            }
        }
        out.AddMember("closed", closed, a);
        out.AddMember("constantSpeed", Fields::flag(slotEntry, "constantSpeed", true), a);
        rapidjson::Value lengths(rapidjson::kArrayType);
        // Needs the finished vertex list, handles included, and the same `closed` value that was
        // written, since that decides the number of curves.
        for (double l : curveLengths(vertices, closed)) lengths.PushBack(l, a);
        out.AddMember("lengths", lengths, a);
    } else if (type == "clipping") {
        if (const rapidjson::Value* v = Fields::list(slotEntry, "vertices"); v && v->IsArray()) {
            for (const auto& n : v->GetArray())
                if (n.IsNumber()) vertices.push_back(n.GetDouble());
        }
        // Fewer than three points or an odd count cannot form a polygon, so a w x h rectangle
        // around (x, y) is used. Vertices from the entry are taken as they are, without adding x
        // and y.
        if (vertices.size() < 6 || vertices.size() % 2) {
            const double hw = w / 2.0, hh = h / 2.0;
            vertices = {x - hw, y - hh, x + hw, y - hh, x + hw, y + hh, x - hw, y + hh};
        }
        const std::string end = Fields::text(slotEntry, "end");
        // The end slot is optional, but a name that is given has to exist.
        if (!end.empty()) {
            if (!slots.count(end)) {
                error = "a clipping names the unknown end slot " + end;
                return false;
            }
            out.AddMember("end", str(end, a), a);
        }
    }
    out.AddMember("vertexCount", static_cast<int>(vertices.size() / 2), a);
    rapidjson::Value list(rapidjson::kArrayType);
    for (double v : vertices) list.PushBack(v, a);
    out.AddMember("vertices", list, a);
    // Counts numbers, not points: a mesh with 4 vertices stores 8. Only this field is set here, so
    // the attachment name that timelines() also reads from the VertexSlot has to come from the
    // caller.
    if (vertexSlot) vertexSlot->deformLength = static_cast<int>(vertices.size());
    return true;
}

// A linked mesh has no vertices of its own; it borrows those of `parent` in the default skin and
// shows them with another region. With "deform" set it also follows the parent's deform keys,
// which timelines() files under the default skin.
rapidjson::Value SkeletonWriterRig::linkedMesh(const std::string& parent, const std::string& region, int w,
                                               int h, Allocator& a) {
    rapidjson::Value att(rapidjson::kObjectType);
    att.AddMember("type", "linkedmesh", a);
    att.AddMember("path", str(region, a), a);
    att.AddMember("skin", "default", a);
    att.AddMember("parent", str(parent, a), a);
    att.AddMember("deform", true, a);
    att.AddMember("width", w, a);
    att.AddMember("height", h, a);
    return att;
}

bool SkeletonWriterRig::constraints(const rapidjson::Value& entry, const std::set<std::string>& bones,
                                    const std::set<std::string>& slots, rapidjson::Value& root, Allocator& a,
                                    std::string& error) {
    // One row per kind of constraint: the list in the entry, the member in the file, which differ
    // for "transforms" and "paths", and the settings copied unchanged. A new setting needs only
    // its name added here.
    struct Kind {
        const char* entryKey;
        const char* fileKey;
        std::vector<const char*> members;
    };
    const Kind kinds[] = {
        {"ik", "ik", {"order", "mix", "softness", "bendPositive", "compress", "stretch", "uniform"}},
        {"transforms",
         "transform",
         {"order", "rotation", "x", "y", "scaleX", "scaleY", "shearY", "rotateMix", "translateMix",
          "scaleMix", "shearMix", "local", "relative"}},
        {"paths",
         "path",
         {"order", "positionMode", "spacingMode", "rotateMode", "rotation", "position", "spacing",
          "rotateMix", "translateMix"}},
    };
    for (const Kind& kind : kinds) {
        const rapidjson::Value* list = Fields::list(entry, kind.entryKey);
        // A kind the entry does not use gets no member in the file.
        if (!list || !list->IsArray()) continue;
        rapidjson::Value out(rapidjson::kArrayType);
        for (const auto& constraintEntry : list->GetArray()) {
            const std::string name = Fields::text(constraintEntry, "name");
            const std::string what = std::string(kind.fileKey) + " constraint " + name;
            const std::string target = Fields::text(constraintEntry, "target");
            // A path constraint follows the path attachment shown by a slot, so its target is
            // looked up among the slots. The other kinds aim at a bone.
            const bool slotTarget = std::string(kind.fileKey) == "path";
            if (name.empty() || !(slotTarget ? slots : bones).count(target)) {
                error = what + " needs a name and a known target";
                return false;
            }
            rapidjson::Value c(rapidjson::kObjectType);
            c.AddMember("name", str(name, a), a);
            rapidjson::Value names;
            if (!nameList(constraintEntry, "bones", bones, what, names, a, error)) return false;
            c.AddMember("bones", names, a);
            c.AddMember("target", str(target, a), a);
            passThrough(constraintEntry, kind.members, c, a);
            out.PushBack(c, a);
        }
        root.AddMember(rapidjson::StringRef(kind.fileKey), out, a);
    }
    return true;
}

// Adds the constraint and deform keys of one animation to `animation`. A key may only name a
// constraint listed in `entry` or a slot in `vertexSlots`, and its time must lie between 0 and
// `duration`. Sections without keys are left out.
bool SkeletonWriterRig::timelines(const rapidjson::Value& animationEntry, const rapidjson::Value& entry,
                                  const std::map<std::string, VertexSlot>& vertexSlots, double duration,
                                  rapidjson::Value& animation, Allocator& a, std::string& error) {
    struct Kind {
        const char* key;
        const char* constraints;
        std::vector<const char*> members;
    };
    // Here `key` is the name both in the animation entry and in the file, while `constraints` is
    // the list in the skeleton entry where the target must be declared.
    const Kind kinds[] = {
        {"ik", "ik", {"mix", "softness", "bendPositive", "compress", "stretch", "curve"}},
        {"transform", "transforms", {"rotateMix", "translateMix", "scaleMix", "shearMix", "curve"}},
    };
    for (const Kind& kind : kinds) {
        std::map<std::string, std::vector<const rapidjson::Value*>> byName;
        if (!grouped(animationEntry, kind.key, "constraint", duration, byName, error)) return false;
        if (byName.empty()) continue;
        const std::set<std::string> known = namesOf(entry, kind.constraints);
        rapidjson::Value timelines(rapidjson::kObjectType);
        for (const auto& [name, keys] : byName) {
            if (!known.count(name)) {
                error = std::string("a ") + kind.key + " key names the unknown constraint " + name;
                return false;
            }
            rapidjson::Value list(rapidjson::kArrayType);
            for (const rapidjson::Value* k : keys) {
                rapidjson::Value key(rapidjson::kObjectType);
                key.AddMember("time", Fields::number(*k, "time", 0), a);
                passThrough(*k, kind.members, key, a);
                list.PushBack(key, a);
            }
            timelines.AddMember(str(name, a), list, a);
        }
        animation.AddMember(rapidjson::StringRef(kind.key), timelines, a);
    }

    std::map<std::string, std::vector<const rapidjson::Value*>> paths;
    if (!grouped(animationEntry, "path", "constraint", duration, paths, error)) return false;
    if (!paths.empty()) {
        const std::set<std::string> known = namesOf(entry, "paths");
        rapidjson::Value timelines(rapidjson::kObjectType);
        for (const auto& [name, keys] : paths) {
            if (!known.count(name)) {
                error = "a path key names the unknown constraint " + name;
                return false;
            }
            rapidjson::Value byKind(rapidjson::kObjectType);
            // The manifest describes a path constraint with a single kind of key, but the file
            // keeps three separate timelines. One key can feed several of them: {"time": 1,
            // "position": 0.5, "rotateMix": 0} goes into "position" and "mix" but not into
            // "spacing".
            const std::pair<const char*, std::vector<const char*>> parts[] = {
                {"position", {"position", "curve"}},
                {"spacing", {"spacing", "curve"}},
                {"mix", {"rotateMix", "translateMix", "curve"}}};
            for (const auto& [part, members] : parts) {
                rapidjson::Value list(rapidjson::kArrayType);
                for (const rapidjson::Value* k : keys) {
                    // The first member decides whether a key belongs to a part. "mix" has two
                    // values, so a key that gives only translateMix has to be let in separately.
                    if (!Fields::has(*k, members.front()) &&
                        !(std::string(part) == "mix" && Fields::has(*k, "translateMix")))
                        continue;
                    rapidjson::Value key(rapidjson::kObjectType);
                    key.AddMember("time", Fields::number(*k, "time", 0), a);
                    passThrough(*k, members, key, a);
                    list.PushBack(key, a);
                }
                if (!list.Empty()) byKind.AddMember(rapidjson::StringRef(part), list, a);
            }
            timelines.AddMember(str(name, a), byKind, a);
        }
        animation.AddMember("paths", timelines, a);
    }

    std::map<std::string, std::vector<const rapidjson::Value*>> deforms;
    if (!grouped(animationEntry, "deform", "slot", duration, deforms, error)) return false;
    if (!deforms.empty()) {
        rapidjson::Value slots(rapidjson::kObjectType);
        for (const auto& [slot, keys] : deforms) {
            // The lookup succeeds just for slots whose attachment was recorded with its vertices,
            // as a deform key moves vertices and needs to know how many there are.
            auto found = vertexSlots.find(slot);
            if (found == vertexSlots.end()) {
                error = "a deform key names " + slot + ", which shows no vertex attachment";
                return false;
            }
            const int length = found->second.deformLength;
            rapidjson::Value list(rapidjson::kArrayType);
            for (const rapidjson::Value* k : keys) {
                rapidjson::Value key(rapidjson::kObjectType);
                key.AddMember("time", Fields::number(*k, "time", 0), a);
                rapidjson::Value vertices(rapidjson::kArrayType);
                int offset = 0;
                const rapidjson::Value* move = Fields::list(*k, "move");
                // "move" shifts the whole attachment by writing the same pair for each vertex: [5,
                // 0] with a length of 8 becomes 5, 0 four times. It takes precedence over
                // "vertices" and always starts at offset 0.
                if (move && Fields::numbers(*move, 2)) {
                    for (int i = 0; i < length; i += 2)
                        vertices.PushBack((*move)[0].GetDouble(), a).PushBack((*move)[1].GetDouble(), a);
                } else if (const rapidjson::Value* v = Fields::list(*k, "vertices"); v && v->IsArray()) {
                    offset = Fields::integer(*k, "offset", 0);
                    for (const auto& n : v->GetArray())
                        if (n.IsNumber()) vertices.PushBack(n.GetDouble(), a);
                    // Offset and length both count single numbers. With a length of 8, four
                    // numbers at offset 2 end at 6 and fit, while at offset 6 they would end at 10
                    // and are refused. The message divides by 2 to speak of vertices.
                    if (offset < 0 || offset + static_cast<int>(vertices.Size()) > length) {
                        error = "a deform key of " + slot + " reaches past its " +
                                std::to_string(length / 2) + " vertices";
                        return false;
                    }
                }
                // Zero is the default and need not be written. A key with no offsets for its
                // vertices stays in the list as a bare time, which stands for the undeformed
                // shape.
                if (offset) key.AddMember("offset", offset, a);
                if (!vertices.Empty()) key.AddMember("vertices", vertices, a);
                passThrough(*k, {"curve"}, key, a);
                list.PushBack(key, a);
            }
            // The file nests these keys as skin, slot and attachment, then the list. The
            // attachment name comes from the VertexSlot and has to match the one in the default
            // skin for the keys to find their target.
            rapidjson::Value attachments(rapidjson::kObjectType);
            attachments.AddMember(str(found->second.attachment, a), list, a);
            slots.AddMember(str(slot, a), attachments, a);
        }
        rapidjson::Value skins(rapidjson::kObjectType);
        skins.AddMember("default", slots, a);
        animation.AddMember("deform", skins, a);
    }
    return true;
}

}  // namespace assetgen
