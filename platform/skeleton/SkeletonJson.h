#pragma once
// Reads skeleton data from the published skeleton JSON format (the generation with skins keyed
// by name; skins given as an array are read too). Attachments take their regions from the atlas,
// which must outlive the data. Re-entrant: one reader per thread.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "skeleton/SkeletonData.h"

namespace skel {

class Atlas;
class Json;

class SkeletonJson {
  public:
    explicit SkeletonJson(const Atlas* atlas) : _atlas(atlas) {}

    // Lengths, positions and sizes are multiplied by the scale.
    void setScale(float scale) { _scale = scale; }
    float getScale() const { return _scale; }

    // Null on a damaged text, a reference to a missing bone, slot or event, or an attachment
    // naming a region the atlas lacks; getError() then says why and a log line names the source.
    // Constraints (and their timelines) naming missing or unfit bones, linked meshes without
    // their parent, and deform keys that do not fit their attachment are skipped instead, and
    // so is what this runtime does not build; each kind of skip logs one line per file.
    std::unique_ptr<SkeletonData> readSkeletonData(const char* json,
                                                   const std::string& sourceName = "(text)");
    std::unique_ptr<SkeletonData> readSkeletonData(const Json& root,
                                                   const std::string& sourceName = "(tree)");
    std::unique_ptr<SkeletonData> readSkeletonDataFile(const std::string& path);
    const std::string& getError() const { return _error; }

  private:
    bool readBones(const Json& root, SkeletonData& data);
    bool readSlots(const Json& root, SkeletonData& data);
    bool readSkins(const Json& root, SkeletonData& data);
    bool readSkin(const Json* map, const std::string& name, SkeletonData& data);
    bool readAttachment(const Json& map, const std::string& key, int slotIndex, Skin& skin,
                        SkeletonData& data);
    bool readVertices(const Json& map, class VertexAttachment& attachment, int vertexCount,
                      SkeletonData& data);
    bool readAnimation(const Json& map, SkeletonData& data);
    void readConstraints(const Json& root, SkeletonData& data);
    void readSkinLists(const Json& map, Skin& skin, SkeletonData& data);
    void readConstraintTimelines(const Json& map, SkeletonData& data, class Animation& animation,
                                 const std::string& where);
    void readDeformTimelines(const Json& deform, SkeletonData& data, class Animation& animation,
                             const std::string& where);
    void resolveLinkedMeshes(SkeletonData& data);
    // Bones named by a constraint's "bones"; false (logged) when one is missing.
    bool readBoneList(const Json& map, const std::string& what, SkeletonData& data,
                      std::vector<BoneData*>& out);
    // Logs the first skip of each kind in this file; later ones of the kind are counted silently.
    void skipped(const std::string& kind, const std::string& detail);
    bool fail(const std::string& message);

    struct Link {
        class MeshAttachment* mesh;
        Skin* skin;  // holds the mesh under (slotIndex, key)
        int slotIndex;
        std::string key, parentSkin, parent;
    };

    const Atlas* _atlas;
    float _scale = 1;
    std::string _error;
    std::string _source;
    std::set<std::string> _skippedKinds;
    std::vector<Link> _links;
};

}  // namespace skel
