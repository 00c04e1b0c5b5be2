#include "framework/layout/PreloadJsonResourceInfo.h"

#include "engine/storage/FileUtils.h"
#include "framework/skeleton/QZSkeletonData.h"

PreloadJsonResourceInfo::PreloadJsonResourceInfo(std::unique_ptr<PreloadInfo> request)
    : request(std::move(request)) {}

PreloadJsonResourceInfo::~PreloadJsonResourceInfo() = default;

bool PreloadJsonResourceInfo::addImage(const char* file) {
    return file && addImage(std::string(file));
}

bool PreloadJsonResourceInfo::addImage(const std::string& file) {
    if (file.empty() || !engine::FileUtils::getInstance()->isFileExist(file)) return false;
    images.insert(file);
    return true;
}

void PreloadJsonResourceInfo::addSkeleton(const std::string& file, const std::string& atlasFile) {
    if (!file.empty()) skeletons.emplace(file, atlasFile);
}

void PreloadJsonResourceInfo::addLayout(const std::string& file) {
    if (!file.empty()) layouts.insert(file);
}
