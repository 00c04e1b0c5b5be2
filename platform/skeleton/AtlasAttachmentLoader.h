#pragma once
// Makes attachments textured from an atlas: the region is looked up by path (the attachment name
// when no path is given). The atlas must outlive what it makes.

#include <memory>
#include <string>

#include "skeleton/BoundingBoxAttachment.h"
#include "skeleton/MeshAttachment.h"
#include "skeleton/RegionAttachment.h"

namespace skel {

class Atlas;

class AtlasAttachmentLoader {
  public:
    explicit AtlasAttachmentLoader(const Atlas* atlas) : _atlas(atlas) {}

    // Null with `error` set when the atlas has no such region. The region attachment still needs
    // its geometry and updateOffset(); the mesh needs its regionUVs and updateUVs().
    std::unique_ptr<RegionAttachment> newRegionAttachment(const std::string& name, const std::string& path,
                                                          std::string* error = nullptr) const;
    std::unique_ptr<MeshAttachment> newMeshAttachment(const std::string& name, const std::string& path,
                                                      std::string* error = nullptr) const;
    std::unique_ptr<BoundingBoxAttachment> newBoundingBoxAttachment(const std::string& name) const;

  private:
    const Atlas* _atlas;
};

}  // namespace skel
