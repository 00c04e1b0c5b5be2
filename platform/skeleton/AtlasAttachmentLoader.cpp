/*
 * Builds attachments by name and, for the two textured kinds, looks the region up by path in the
 * atlas first. A failed look-up ends the call before anything is allocated; a successful one hands
 * the caller a new attachment that holds its path and region but no geometry yet.
 */
#include "skeleton/AtlasAttachmentLoader.h"

#include "skeleton/Atlas.h"

namespace skel {

std::unique_ptr<RegionAttachment> AtlasAttachmentLoader::newRegionAttachment(const std::string& name,
                                                                             const std::string& path,
                                                                             std::string* error) const {
    // A null atlas takes the same route as an unknown path: no region, an error text and a null
    // result.
    AtlasRegion* region = _atlas ? _atlas->findRegion(path) : nullptr;
    if (!region) {
        // Written on failure only, so a caller reusing one string must clear it or go by the
        // returned pointer.
        if (error) *error = "region not found in atlas: " + path + " (region attachment " + name + ")";
        return nullptr;
    }
    auto attachment = std::make_unique<RegionAttachment>(name);
    attachment->path = path;
    attachment->setRegion(region);
    return attachment;
}

std::unique_ptr<MeshAttachment> AtlasAttachmentLoader::newMeshAttachment(const std::string& name,
                                                                         const std::string& path,
                                                                         std::string* error) const {
    AtlasRegion* region = _atlas ? _atlas->findRegion(path) : nullptr;
    if (!region) {
        if (error) *error = "region not found in atlas: " + path + " (mesh attachment " + name + ")";
        return nullptr;
    }
    auto attachment = std::make_unique<MeshAttachment>(name);
    attachment->path = path;
    attachment->setRegion(region);
    return attachment;
}

std::unique_ptr<BoundingBoxAttachment> AtlasAttachmentLoader::newBoundingBoxAttachment(
    const std::string& name) const {
    // Takes no path and reads no atlas, so it works with a null one.
    return std::make_unique<BoundingBoxAttachment>(name);
}

}  // namespace skel
