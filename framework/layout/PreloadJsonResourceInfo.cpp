/*
 * Gathers the files one preload request leads to. Sets and a map hold them, so a file named
 * several times is listed once. Pictures named by layout members, fonts and particles pass through
 * the string form of addImage, which drops names that lead to no file; skeletons and layouts are
 * recorded with only an emptiness check.
 */
#include "framework/layout/PreloadJsonResourceInfo.h"

#include "engine/base/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/skeleton/QZSkeletonData.h"
#include "framework/utils/QZUtils.h"

PreloadJsonResourceInfo::PreloadJsonResourceInfo(std::unique_ptr<PreloadInfo> request)
    : request(std::move(request)) {}

// Defined here, where the texture and skeleton types are included: releasing the held references
// needs them complete.
PreloadJsonResourceInfo::~PreloadJsonResourceInfo() = default;

bool PreloadJsonResourceInfo::addImage(const char* file) {
    // The null test must come first, as building a std::string from null is undefined.
    return file && addImage(std::string(file));
}

bool PreloadJsonResourceInfo::addImage(const std::string& file) {
    if (file.empty() || !engine::FileUtils::getInstance()->isFileExist(file)) return false;
    images.insert(file);
    return true;
}

void PreloadJsonResourceInfo::addNamedImage(const char* file, const char* key) {
    // An absent or empty name is skipped silently; only a named file that is missing gets logged.
    if (file && *file && !addImage(file)) {
        engine::Log::print("QZUtils", "%s: picture %s (\"%s\") not found; not preloaded",
                           request->file.c_str(), file, key);
    }
}

void PreloadJsonResourceInfo::addBitmapFontPage(const char* fontFile) {
    if (fontFile) addImage(QZUtils::replace(fontFile, ".fnt", ".png"));
}

void PreloadJsonResourceInfo::addParticle(const char* plistFile) {
    if (plistFile && *plistFile) addImage(engine::ParticleSystem::getTextureFileOf(plistFile));
}

void PreloadJsonResourceInfo::addSkeletonWithPages(const std::string& file, const std::string& atlasFile) {
    QZLayerJsonPreload::parseAtlasFile(atlasFile.c_str(), this);
    addSkeleton(file, atlasFile);
}

void PreloadJsonResourceInfo::addSkeleton(const std::string& file, const std::string& atlasFile) {
    if (!file.empty()) skeletons.emplace(file, atlasFile);
}

void PreloadJsonResourceInfo::addLayout(const std::string& file) {
    if (!file.empty()) layouts.insert(file);
}
