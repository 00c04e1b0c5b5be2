/*
 * Maps a skeleton file name to one parsed skeleton and its atlas, and hands the same object to
 * every later request for that name. A request looks in the map under the lock, parses with the
 * lock released when nothing is found, then locks again to insert. An entry enters the map with
 * the reference it was created with, so that reference is the cache's own. Removal takes entries
 * out under the lock and releases them after it. The background route goes through the layout
 * preloader, and a text builder for one-region atlases needs none of this state.
 */
#include "framework/skeleton/QZSkeletonDataCache.h"

#include <cassert>
#include <cstdio>
#include <vector>

#include "engine/base/Log.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/utils/QZStringsInternal.h"
#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"

using qz::orEmpty;

namespace {
const char* const kTag = "QZUtils";

}  // namespace

QZSkeletonDataCache* QZSkeletonDataCache::getInstance() {
    // Never destroyed: worker threads may still use it while the process exits.
    static QZSkeletonDataCache* instance = new QZSkeletonDataCache();
    return instance;
}

// The constructing thread becomes the main thread for the asserts below, so a first getInstance()
// call on a worker would make them fail on the real main thread.
QZSkeletonDataCache::QZSkeletonDataCache() : _mainThread(std::this_thread::get_id()) {}

// The caller must hold the lock; std::mutex is not recursive, so taking it here would deadlock.
// The pointer carries no reference.
QZSkeletonData* QZSkeletonDataCache::findLocked(const char* file) {
    auto it = _data.find(orEmpty(file));
    return it == _data.end() ? nullptr : it->second;
}

QZSkeletonData* QZSkeletonDataCache::getSkeletonData(const char* file) {
    assert(onMainThread() &&
           "getSkeletonData gives a bare pointer: off the main thread use retainSkeletonData");
    std::lock_guard<std::mutex> guard(_lock);
    return findLocked(file);
}

QZSkeletonData* QZSkeletonDataCache::addSkeletonData(const char* file, const char* atlasFile) {
    assert(onMainThread() &&
           "addSkeletonData gives a bare pointer: off the main thread use retainSkeletonData");
    // Only the main thread removes entries, so the cache's own reference keeps this one alive.
    return retainSkeletonData(file, atlasFile).get();
}

engine::RefPtr<QZSkeletonData> QZSkeletonDataCache::retainSkeletonData(const char* file,
                                                                       const char* atlasFile) {
    {
        std::lock_guard<std::mutex> guard(_lock);
        // The returned reference is built before the guard unlocks, so a removal cannot release
        // the entry between the lookup and the retain.
        if (QZSkeletonData* cached = findLocked(file)) return engine::RefPtr<QZSkeletonData>(cached);
    }
    const char* skeletonName = orEmpty(file);
    const char* atlasName = orEmpty(atlasFile);
    if (!*skeletonName || !*atlasName) {
        engine::Log::print(kTag, "create spine atlas failed: %s, %s", skeletonName, atlasName);
        return nullptr;
    }

    std::unique_ptr<skel::Atlas> atlas = skel::Atlas::createFromFile(atlasName);
    if (!atlas) {
        engine::Log::print(kTag, "create spine atlas failed: %s, %s", skeletonName, atlasName);
        return nullptr;
    }
    // The atlas comes first because the reader attaches regions from it while parsing. Both are
    // later moved into one object, which leaves the atlas at the address the data points to.
    skel::SkeletonJson reader(atlas.get());
    reader.setScale(1);
    std::unique_ptr<skel::SkeletonData> skeletonData = reader.readSkeletonDataFile(skeletonName);
    // An error text alone does not end the load; only null data does, so a failed read can log two
    // lines.
    if (!reader.getError().empty()) {
        engine::Log::print(kTag, "create spine read skeleton data file error: %s, %s, %s",
                           reader.getError().c_str(), skeletonName, atlasName);
    }
    if (!skeletonData) {
        engine::Log::print(kTag, "create spine data failed: %s, %s", skeletonName, atlasName);
        return nullptr;
    }

    auto* fresh = new QZSkeletonData(std::move(skeletonData), std::move(atlas));
    engine::RefPtr<QZSkeletonData> kept;
    {
        std::lock_guard<std::mutex> guard(_lock);
        // emplace leaves an existing entry alone and returns its iterator, so `kept` becomes
        // whichever object the map holds. It is retained still under the lock, before a removal
        // can run.
        auto inserted = _data.emplace(skeletonName, fresh);
        kept = inserted.first->second;
    }
    // Another thread cached the same file while this one parsed: its object may already be in
    // use, so it stays, and this copy is dropped (outside the lock; nobody else has seen it).
    if (kept != fresh) fresh->release();
    return kept;
}

void QZSkeletonDataCache::addSkeletonDataAsync(const char* file, const char* atlasFile, void* userData,
                                               AsyncCallback callback) {
    const std::string atlas = orEmpty(atlasFile);
    PreloadInfo::Callback forward;
    if (callback) {
        // The preloader passes back only the skeleton name, so the lambda carries its own copy of
        // the atlas name, which outlives the caller's pointer. Without a callback `forward` stays
        // empty, since wrapping an empty std::function would throw when called.
        forward = [callback = std::move(callback), atlas](const std::string& skeleton, void* data) {
            callback(skeleton, atlas, data);
        };
    }
    QZLayerJsonPreload::getInstance()->asyncPreloadSpine(orEmpty(file), atlas.c_str(), userData,
                                                         std::move(forward));
}

bool QZSkeletonDataCache::addSkeletonData(const char* name, std::unique_ptr<skel::SkeletonData>& skeletonData,
                                          std::unique_ptr<skel::Atlas>& atlas) {
    if (!skeletonData || !atlas) {
        engine::Log::print(kTag, "addSkeletonData: %s without skeleton data or atlas", orEmpty(name));
        return false;
    }
    std::lock_guard<std::mutex> guard(_lock);
    // The check and the insertion share one lock hold, and the pointers are moved from only after
    // the check, so a duplicate name leaves the caller's pair intact.
    if (_data.count(orEmpty(name))) return false;
    _data.emplace(orEmpty(name), new QZSkeletonData(std::move(skeletonData), std::move(atlas)));
    return true;
}

void QZSkeletonDataCache::removeSkeletonData(const char* file) {
    QZSkeletonData* gone = nullptr;
    {
        std::lock_guard<std::mutex> guard(_lock);
        auto it = _data.find(orEmpty(file));
        if (it == _data.end()) return;
        gone = it->second;
        _data.erase(it);
    }
    // Released after unlocking, as this may be the last reference and freeing a whole skeleton
    // would keep other threads waiting.
    gone->release();
}

void QZSkeletonDataCache::removeUnusedSkeletonData() {
    std::vector<QZSkeletonData*> gone;
    {
        std::lock_guard<std::mutex> guard(_lock);
        for (auto it = _data.begin(); it != _data.end();) {
            // A count of 1 is the map's own reference. retainSkeletonData needs this same lock to
            // add one, so it cannot revive an entry between this test and the erase.
            if (it->second->getReferenceCount() == 1) {
                gone.push_back(it->second);
                it = _data.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (QZSkeletonData* data : gone) data->release();
}

void QZSkeletonDataCache::removeAllSkeletonData() {
    std::map<std::string, QZSkeletonData*> gone;
    {
        std::lock_guard<std::mutex> guard(_lock);
        // The swap empties the map in one short step; the references then belong to the local map
        // and are released without the lock.
        gone.swap(_data);
    }
    for (auto& entry : gone) entry.second->release();
}

size_t QZSkeletonDataCache::getSkeletonDataCount() {
    std::lock_guard<std::mutex> guard(_lock);
    return _data.size();
}

std::string QZSkeletonDataCache::oneRegionAtlasText(const std::string& pageName, const std::string& format,
                                                    float width, float height, bool flip) {
    // Built as a string: page names are caller paths of any length.
    char numbers[512];
    std::string text = "\n" + pageName + "\nformat: " + format +
                       "\nfilter: Linear,Linear\nrepeat: none\nqzattachment\n  rotate: false\n  xy: 0, 0\n";
    std::snprintf(numbers, sizeof numbers, "  size: %f, %f\n", width, height);
    text += numbers;
    // For 64 x 32, both cases write size 64, 32. Flipped gives orig 64, -32 and offset 0, -32;
    // otherwise orig is 64, 32 and offset 0, 0.
    if (flip) {
        std::snprintf(numbers, sizeof numbers, "  orig: %f, %f\n  offset: 0, %f\n  index: -1\n", width,
                      -height, -height);
    } else {
        std::snprintf(numbers, sizeof numbers, "  orig: %f, %f\n  offset: 0, 0\n  index: -1\n", width,
                      height);
    }
    text += numbers;
    return text;
}
