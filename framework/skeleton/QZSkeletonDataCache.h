#pragma once
// The process-wide cache of parsed skeletons, keyed by the skeleton file name as the caller gives
// it (name + ".json", with its atlas name + ".atlas"). Every skeleton file is parsed once; nodes
// share the result and retain it. Never destroyed.
//
// Threads: the map is guarded by the cache's lock, held only for one map step, never while
// parsing. Worker threads (the layout preloader's) use retainSkeletonData, which hands out a
// reference taken under the lock, so that no removal on the main thread can free the data under
// them; the calls that give a bare pointer (getSkeletonData, addSkeletonData) are for the main
// thread, which removes entries and retains what it keeps before anything else can run there.
// On a worker, atlas pages are only looked up (slot-texture registry, then the texture cache),
// never loaded: a page picture that is not in the texture cache fails the load (see
// skel::EngineTextureLoader), which is why the preloader loads the pictures first.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/base/Ref.h"
#include "framework/skeleton/QZSkeletonData.h"

class QZSkeletonDataCache {
  public:
    // Called back on the main thread with the skeleton file, the atlas file and the user data.
    using AsyncCallback =
        std::function<void(const std::string& file, const std::string& atlasFile, void* userData)>;

    // Created on first use; the first call must come from the main thread, which it remembers.
    static QZSkeletonDataCache* getInstance();

    // Main thread: the cached entry, or null. Adds no reference: retain what you keep.
    QZSkeletonData* getSkeletonData(const char* file);
    // Main thread: retainSkeletonData without the caller's reference (the cache keeps its own).
    QZSkeletonData* addSkeletonData(const char* file, const char* atlasFile);
    // Any thread: the cached entry for `file`, read (atlas, then skeleton at scale 1) and cached
    // first when absent, with a reference for the caller taken under the lock. Null with a log
    // line (tag "QZUtils") when either file cannot be read; nothing is cached then, so a later
    // call tries again. Two threads loading one file at once both parse it, but only the first
    // insertion is kept and both get that object.
    engine::RefPtr<QZSkeletonData> retainSkeletonData(const char* file, const char* atlasFile);
    // Main thread: loads the entry in the background through the layout preloader (its pictures
    // on the main thread, then the data on a worker) and then calls `callback`, when given, with
    // (file, atlasFile, userData). The preloader's start and completion notifications carry
    // userData; a load that fails still calls back (getSkeletonData then gives null).
    void addSkeletonDataAsync(const char* file, const char* atlasFile, void* userData,
                              AsyncCallback callback);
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
    QZSkeletonDataCache();
    bool onMainThread() const { return std::this_thread::get_id() == _mainThread; }
    QZSkeletonData* findLocked(const char* file);

    const std::thread::id _mainThread;
    std::mutex _lock;
    std::map<std::string, QZSkeletonData*> _data;  // one reference each
};
