#pragma once
// Reads skeleton data from the published skeleton JSON format (the generation with skins keyed
// by name; skins given as an array are read too). Attachments take their regions from the atlas,
// which must outlive the data. Re-entrant: one reader per thread.

#include <memory>
#include <string>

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
    bool fail(const std::string& message);

    const Atlas* _atlas;
    float _scale = 1;
    std::string _error;
};

}  // namespace skel
