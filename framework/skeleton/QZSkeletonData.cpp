#include "framework/skeleton/QZSkeletonData.h"

#include <cassert>

#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"

QZSkeletonData::QZSkeletonData(std::unique_ptr<skel::SkeletonData> skeletonData,
                               std::unique_ptr<skel::Atlas> atlas)
    : _skeletonData(std::move(skeletonData)), _atlas(std::move(atlas)) {
    assert(_skeletonData && _atlas && "skeleton data needs both the parsed skeleton and its atlas");
}

QZSkeletonData::~QZSkeletonData() {
    // The attachments of the data point into the atlas pages and regions.
    _skeletonData.reset();
    _atlas.reset();
}
