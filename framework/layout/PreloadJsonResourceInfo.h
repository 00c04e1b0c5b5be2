#pragma once
// What a worker of the layout preloader found in one request: the pictures, skeletons and nested
// layouts its files name. Made and filled by one worker, then handed to the main thread through
// the result queue; never shared by two threads at once.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "framework/layout/PreloadInfo.h"
#include "skeleton/Json.h"

class QZSkeletonData;
namespace engine {
class Texture2D;
}

class PreloadJsonResourceInfo {
  public:
    // Takes the request; it is freed with this result.
    explicit PreloadJsonResourceInfo(std::unique_ptr<PreloadInfo> request);
    ~PreloadJsonResourceInfo();

    // Adds a picture only when the file utilities find the file; true when it exists (whether it
    // was new or already listed). Null and empty names are no picture.
    bool addImage(const char* file);
    bool addImage(const std::string& file);
    // addImage for a picture the layout names in member `key`; a missing one is logged.
    void addNamedImage(const char* file, const char* key);
    // The page picture of a bitmap font: the font file with its first ".fnt" replaced by ".png",
    // when that file exists (fonts without one add nothing).
    void addBitmapFontPage(const char* fontFile);
    // A particle plist read here, on the worker (the particle system keeps its dictionary, so the
    // emitter made later reads no file), and the picture file it names; an embedded or missing
    // picture adds nothing. Null and empty names are no plist.
    void addParticle(const char* plistFile);
    // Records a skeleton with its atlas; the first atlas recorded for a skeleton file stays.
    void addSkeleton(const std::string& file, const std::string& atlasFile);
    // addSkeleton, and the atlas's page pictures (QZLayerJsonPreload::parseAtlasFile).
    void addSkeletonWithPages(const std::string& file, const std::string& atlasFile);
    void addLayout(const std::string& file);

    const std::unique_ptr<PreloadInfo> request;
    std::set<std::string> images;                  // picture files, in text order
    std::map<std::string, std::string> skeletons;  // skeleton file -> atlas file
    std::set<std::string> layouts;                 // nested layout files, in text order
    bool done = false;                             // its skeletons are in the skeleton data cache
    // A layout request's parsed tree with its full path and the stamp of its text, handed to the
    // tree cache by the main-thread tick; null when the file did not parse.
    skel::JsonPtr tree;
    std::string treePath;
    uint64_t treeHash = 0;
    size_t treeSize = 0;
    // Main thread: a reference on each picture of its batch that loaded, held until the result is
    // freed, so that a purge of unused textures before its skeleton phase cannot drop the atlas
    // pages that phase looks up.
    std::vector<engine::RefPtr<engine::Texture2D>> loadedTextures;
    // The skeleton phase's references on what it loaded: held until the main thread frees this
    // result, so that a worker never drops the last reference on data (and its page textures).
    std::vector<engine::RefPtr<QZSkeletonData>> loadedSkeletons;
};
