#pragma once
// One parsed skeleton with the atlas it was read with, shared by every skeleton node made from it.
// Reference counted: the cache holds one reference, each node that uses the data holds another.
// When the last reference goes, the skeleton data is freed first, then the atlas (the data points
// into it). May be created on any thread; retained and released on the main thread.

#include <memory>

#include "engine/base/Ref.h"

namespace skel {
class Atlas;
class SkeletonData;
}  // namespace skel

class QZSkeletonData : public engine::Ref {
  public:
    // Takes both; `skeletonData` must have been read with `atlas`. Both must be non-null.
    QZSkeletonData(std::unique_ptr<skel::SkeletonData> skeletonData, std::unique_ptr<skel::Atlas> atlas);
    ~QZSkeletonData() override;

    const skel::SkeletonData* getSkeletonData() const { return _skeletonData.get(); }
    const skel::Atlas* getAtlas() const { return _atlas.get(); }

  private:
    std::unique_ptr<skel::SkeletonData> _skeletonData;
    std::unique_ptr<skel::Atlas> _atlas;
};
