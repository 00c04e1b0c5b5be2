#pragma once
// The asynchronous preloader of layouts and skeletons: before a scene is built, its layout files
// are read, parsed and walked on two worker threads (the particle plists they name read there too),
// the pictures, bitmap-font pages, atlas pages and particle pictures they name are loaded by the
// texture cache's asynchronous loading, and their skeletons are
// read into the skeleton data cache, so that reading the layout afterwards finds everything
// cached, its parsed tree included (QZLayoutTreeCache, handed over by the tick).
//
// A request goes: request queue -> parsed on a worker -> result queue -> taken by the main-thread
// tick (at most one result per frame; its nested layouts become requests of their own) -> its
// pictures load (one batch at a time; the frame that ends a batch may take the next result, when
// its tick found the batch loading) -> when it has skeletons, queued again as its skeleton phase
// -> skeletons loaded on a worker -> result queue -> taken by the tick -> completed: the callback
// runs, then "AsyncPreloadCompleteNotification" is posted with its user data. A result holds the
// pictures it loaded until it completes: the curtain's purge of unused textures may run between
// its pictures and its skeleton phase, whose worker only looks the atlas pages up.
//
// Every request made through asyncPreload(file, ...), asyncPreloadSpine or asyncPreloadImages, and
// every nested layout (with null user data), posts "AsyncPreloadStartNotification" when it is made
// and "AsyncPreloadCompleteNotification" when it completes, so that a scene changer counting them
// knows when everything it asked for is in. A nested layout's start is posted before the request
// that includes it completes. Nothing is reported about missing pieces: completion means that
// whatever could be found is loaded; what cannot be read is logged.
//
// Threads: the public calls, the tick, the picture callbacks and the notifications run on the main
// thread. The two workers read files, parse and walk layouts and atlases, and load skeleton data
// (QZSkeletonDataCache::retainSkeletonData, which only looks page textures up); they never make a
// GL object. The request lock guards the request queue and is the lock of the condition idle
// workers wait on; the result lock guards the result queue; no thread holds both, and neither is
// held while parsing, loading or calling back. The singleton and its workers live until the process
// ends: the workers are never joined and wait on the condition while there is nothing to do.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"
#include "framework/layout/PreloadInfo.h"

namespace engine {
class Texture2D;
}

class PreloadJsonResourceInfo;

class QZLayerJsonPreload : public engine::Ref {
  public:
    // Engine custom events; their user data is the request's.
    static constexpr const char* kStartNotification = "AsyncPreloadStartNotification";
    static constexpr const char* kCompleteNotification = "AsyncPreloadCompleteNotification";
    // Nested layouts deeper than this are not queued (the reader leaves them empty too).
    static constexpr int kMaxNestingDepth = 16;

    // The preloader, made on first use (main thread), which starts the two workers. Never freed.
    static QZLayerJsonPreload* getInstance();

    // Posts the start notification, then queues the layout `file`; `callback` (may be empty) gets
    // (file, userData) on completion. `morePictures`, pictures the build loads in code, load in
    // the layout's own batch (each batch holds a change back a frame or two); missing ones are
    // logged and passed over.
    void asyncPreload(const char* file, void* userData, PreloadInfo::Callback callback,
                      const std::vector<std::string>& morePictures = {});
    // Posts the start notification, then queues the skeleton `skeletonFile` with `atlasFile`: its
    // atlas pages load as pictures, then the skeleton data cache reads it on a worker.
    void asyncPreloadSpine(const char* skeletonFile, const char* atlasFile, void* userData,
                           PreloadInfo::Callback callback);
    // Posts the start notification, then queues `files` as pictures to load in one batch: for the
    // pictures a build loads in code rather than through a layout. Missing files are logged and
    // passed over. `particles`, particle plists the build emits in code, are read on a worker and
    // their pictures load in the same batch. The callback gets an empty file name.
    void asyncPreloadImages(const std::vector<std::string>& files, void* userData,
                            PreloadInfo::Callback callback, const std::vector<std::string>& particles = {});
    // Queues a request (taken; null is ignored) without a notification, wakes one idle worker and
    // counts a task.
    void asyncPreload(PreloadInfo* request);
    // Queues `file` to be parsed and walked on a worker for the tree cache (QZLayoutTreeCache):
    // for a layout a tap builds later. `onPictures` (may be empty) then gets, on the main thread,
    // the existing pictures the walk found (not its nested layouts or skeletons) for the caller
    // to load and keep as it needs. Nothing loads here, no notification is posted, and it is not
    // a task: a scene changer counting tasks does not wait for it. A file that does not parse is
    // logged, gives no pictures, and is parsed (and logged) again by the reader that builds it.
    using PicturesCallback = std::function<void(const std::vector<std::string>& pictures)>;
    void readLayoutAhead(const char* file, PicturesCallback onPictures = nullptr);
    // Requests queued and not yet taken back by the tick (a request's pictures may still be
    // loading when it no longer counts). 0 right after a preload step means nothing was queued.
    int getTaskCount() const { return _taskCount; }
    // No request counts and no pictures are loading. Tests wait for it before they destroy the
    // texture cache, which drops the callbacks of its pending loads (a batch would never end).
    bool isIdle() const { return _taskCount == 0 && _treeReads == 0 && !_batchInFlight; }

    // Adds the picture of every page of the atlas file (its folder + the page name, kept when the
    // file exists) to `info`. A page name is a non-empty line right after an empty one; the first
    // line and a last line without a line feed do not count. An unreadable atlas adds nothing.
    // Always true. Any thread.
    static bool parseAtlasFile(const char* atlasFile, PreloadJsonResourceInfo* info);

    // --- worker side ---
    // The body of each worker: forever takes the oldest request, parses it and queues the result.
    void parseJsonThreadRun();
    // A layout request: the file read, parsed and walked with the walker of its dialect; a file
    // that cannot be read or parsed leaves the result empty (logged).
    static void parseJson(PreloadJsonResourceInfo* info);
    // A skeleton request: the atlas pages, and the skeleton recorded with its atlas.
    static void parseSpineJson(PreloadJsonResourceInfo* info);

    // --- main-thread side ---
    // Every frame while tasks count: takes at most one result, none while a batch loads. A batch
    // that completes in a frame whose tick found it loading lets the next result be taken in that
    // frame, so that a batch and the next take do not cost a frame each.
    void onCheckPreloadTimer(float seconds);
    void onAsyncLoadImageCallback(engine::Texture2D* texture);
    // A picture that does not load counts as finished, so that a batch always ends.
    void onAsyncLoadImageFailCallback();
    void onAsyncLoadImageAllCompleted(float seconds);
    // Calls the request's callback, posts the completion notification and frees the result.
    void doCallback(PreloadJsonResourceInfo* info);

  private:
    QZLayerJsonPreload();
    // Queues a nested layout of `parent` with its start notification, unless it would include a
    // layout already open above it or lie too deep (logged).
    void queueNested(const std::string& file, const PreloadInfo& parent);
    void ensureTick();
    static unsigned long currentFrame();  // the engine's frame count
    // Whether the next result waiting would start its picture batch rather than complete its
    // request (a completion is left to the next tick).
    bool nextResultStartsABatch();
    // Unschedules the tick once no task and no read-ahead is left.
    void stopTickWhenIdle();

    std::deque<PreloadInfo*> _requests;             // owned; guarded by _requestLock
    std::deque<PreloadJsonResourceInfo*> _results;  // owned; guarded by _resultLock
    std::mutex _requestLock;
    std::mutex _resultLock;
    std::condition_variable _wake;  // with _requestLock
    std::vector<std::thread> _workers;

    // Main thread only.
    int _taskCount = 0;
    int _treeReads = 0;  // read-aheads not yet taken back by the tick
    bool _batchInFlight = false;
    static constexpr unsigned long kNoFrame = ~0ul;
    unsigned long _tickWaitedFrame = kNoFrame;  // the last frame whose tick found a batch loading
    size_t _loadedCount = 0;
    PreloadJsonResourceInfo* _current = nullptr;  // owned while its pictures load
};
