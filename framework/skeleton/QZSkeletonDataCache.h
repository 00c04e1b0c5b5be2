#pragma once
// The process-wide cache of parsed skeletons, keyed by the skeleton file name as the caller gives
// it (name + ".json", with its atlas name + ".atlas"). Every skeleton file is parsed once; nodes
// share the result and retain it. Never destroyed.
//
// Threads: every operation may run on any thread and holds the cache's lock only for its own map
// step, never while parsing. Removals run on the main thread only, and the main thread retains
// what getSkeletonData returns before a worker could see it go. On a worker thread, atlas pages
// are found only through the slot-texture registry (the texture cache is main-thread only), so a
// worker load fails unless its page textures are registered there (see addSkeletonData).

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "framework/skeleton/QZSkeletonData.h"

class QZSkeletonDataCache {
  public:
    // Created on first use; the first call must come from the main thread.
    static QZSkeletonDataCache* getInstance();

    // The cached entry, or null. Adds no reference: retain what you keep.
    QZSkeletonData* getSkeletonData(const char* file);
    // The cached entry for `file`, read (atlas, then skeleton at scale 1) and cached first when
    // absent. Null with a log line (tag "QZUtils") when either file cannot be read; nothing is
    // cached then, so a later call tries again. Two threads loading one file at once both parse
    // it, but only the first insertion is kept and both get that object.
    QZSkeletonData* addSkeletonData(const char* file, const char* atlasFile);
    // Caches a pair the caller has already read under `name`. False when the name is cached
    // already; the pair then stays with the caller (the pointers are left untouched).
    bool addSkeletonData(const char* name, std::unique_ptr<skel::SkeletonData>& skeletonData,
                         std::unique_ptr<skel::Atlas>& atlas);
    // Releases and forgets the entry, when present. Nodes holding it keep their data alive.
    void removeSkeletonData(const char* file);
    // Releases and forgets every entry that only the cache still holds (reference count 1).
    void removeUnusedSkeletonData();
    void removeAllSkeletonData();
    size_t getSkeletonDataCount();

    // Atlas text of one page `pageName` holding one region "qzattachment" that covers a picture
    // of width x height points; `flip` turns the region upside down (negative orig height and
    // offset). Numbers print as "%f" (the atlas reader keeps their whole part).
    static std::string oneRegionAtlasText(const std::string& pageName, const std::string& format, float width,
                                          float height, bool flip);

  private:
    QZSkeletonDataCache() = default;

    std::mutex _lock;
    std::map<std::string, QZSkeletonData*> _data;  // one reference each
};
