/*
 * Loads the files of layouts, skeletons and picture lists ahead of use, shared between two worker
 * threads and the main thread. Requests go into one locked queue; a worker reads the files and
 * puts a result into a second one, from which a main-thread tick starts picture loads, one batch
 * at a time. When a batch ends, a result with skeletons goes back to the workers for a second
 * phase; otherwise its callback runs. The counters and the current batch have no lock, so queuing
 * and completion belong on the main thread.
 */
#include "framework/layout/QZLayerJsonPreload.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/PreloadJsonResourceInfo.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayerJson1x.h"
#include "framework/layout/QZLayerJson2x.h"
#include "framework/layout/QZLayoutTreeCache.h"
#include "framework/skeleton/QZSkeletonData.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "framework/utils/QZStringsInternal.h"
#include "framework/utils/QZUtils.h"

namespace {

using qz::orEmpty;

const char* const kTag = "QZUtils";
// Scheduling, asking and unscheduling must use the same key and target, or the tick could not be
// found again to stop it.
const char* const kTickKey = "QZLayerJsonPreload::onCheckPreloadTimer";
const char* const kAllCompletedKey = "QZLayerJsonPreload::onAsyncLoadImageAllCompleted";

void post(const char* name, void* userData) {
    if (engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher())
        dispatcher->dispatchCustomEvent(name, userData);
}

// Two spellings of one file are one layout when both resolve to the same full path.
std::string identityOf(const std::string& file) {
    const std::string full = engine::FileUtils::getInstance()->fullPathForFilename(file);
    // A file that cannot be resolved is compared by its spelling alone.
    return full.empty() ? file : full;
}

}  // namespace

QZLayerJsonPreload* QZLayerJsonPreload::getInstance() {
    // Never freed: the workers wait on its condition until the process ends.
    static QZLayerJsonPreload* instance = new QZLayerJsonPreload();
    return instance;
}

// Runs inside the first getInstance() call, which therefore has to come from the main thread.
QZLayerJsonPreload::QZLayerJsonPreload() {
    // The skeleton data cache remembers the thread that makes it as the main thread.
    QZSkeletonDataCache::getInstance();
    // Started only after the cache exists; otherwise a worker could be the one to make it and pass
    // for the main thread. With two workers, results may arrive in another order than their
    // requests.
    for (int i = 0; i < 2; ++i) _workers.emplace_back([this] { parseJsonThreadRun(); });
}

// --- queuing (main thread) ---

void QZLayerJsonPreload::asyncPreload(const char* file, void* userData, PreloadInfo::Callback callback,
                                      const std::vector<std::string>& morePictures) {
    // Posted by the entry points rather than by the shared queuing step, because the skeleton
    // phase is queued there too and would announce a second start for one completion.
    post(kStartNotification, userData);
    auto* request = new PreloadInfo();
    request->file = orEmpty(file);
    request->pictures = morePictures;
    request->userData = userData;
    request->callback = std::move(callback);
    asyncPreload(request);
}

void QZLayerJsonPreload::asyncPreloadSpine(const char* skeletonFile, const char* atlasFile, void* userData,
                                           PreloadInfo::Callback callback) {
    post(kStartNotification, userData);
    auto* request = new PreloadInfo();
    request->file = orEmpty(skeletonFile);
    // A non-empty atlas name is what makes a worker treat the request as a skeleton.
    request->atlasFile = orEmpty(atlasFile);
    request->userData = userData;
    request->callback = std::move(callback);
    if (request->atlasFile.empty()) {
        // It is then a layout request, which finds no layout in a skeleton file: it completes
        // with nothing loaded.
        engine::Log::print(kTag, "asyncPreloadSpine: %s without an atlas file; nothing is loaded",
                           request->file.c_str());
    }
    asyncPreload(request);
}

void QZLayerJsonPreload::asyncPreloadImages(const std::vector<std::string>& files, void* userData,
                                            PreloadInfo::Callback callback,
                                            const std::vector<std::string>& particles) {
    post(kStartNotification, userData);
    auto* request = new PreloadInfo();
    // Without this mark the worker would try to read the empty file name as a layout.
    request->pictureRequest = true;
    request->pictures = files;
    request->particles = particles;
    request->userData = userData;
    request->callback = std::move(callback);
    asyncPreload(request);
}

// Takes ownership: a worker later moves the request into its result or, for a skeleton phase,
// deletes it. The caller must not touch it afterwards.
void QZLayerJsonPreload::asyncPreload(PreloadInfo* request) {
    if (!request) return;
    {
        std::lock_guard<std::mutex> guard(_requestLock);
        _requests.push_back(request);
    }
    _wake.notify_one();
    // A worker may already have taken the request by now. That does no harm, since the count is
    // lowered only by the tick, on this same thread.
    ++_taskCount;
    ensureTick();
}

// Called for each queued request, because the tick removes itself whenever no work is left.
void QZLayerJsonPreload::ensureTick() {
    // Scheduling the key again would only update it; asking first keeps the tick's timing.
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    if (scheduler && !scheduler->isScheduled(kTickKey, this))
        scheduler->schedule([this](float dt) { onCheckPreloadTimer(dt); }, this, 0, false, kTickKey);
}

// --- workers ---

void QZLayerJsonPreload::parseJsonThreadRun() {
    for (;;) {
        PreloadInfo* request = nullptr;
        {
            // The queue is tested and waited on under its own lock, so a request appended between
            // the test and the wait still wakes this worker.
            std::unique_lock<std::mutex> guard(_requestLock);
            // The condition is tested again after every wake-up, so a spurious one, or one where
            // the other worker was faster, just waits on.
            _wake.wait(guard, [this] { return !_requests.empty(); });
            request = _requests.front();
            _requests.pop_front();
        }
        PreloadJsonResourceInfo* result = nullptr;
        // A link marks the second phase of an earlier result; requests without one start here with
        // a new result.
        if (!request->link) {
            // The result now owns the request, so the plain pointer stays usable below until the
            // result is handed over.
            result = new PreloadJsonResourceInfo(std::unique_ptr<PreloadInfo>(request));
            if (!request->atlasFile.empty()) {
                parseSpineJson(result);
            } else if (!request->pictureRequest) {
                parseJson(result);
            }
            for (const std::string& picture : request->pictures)
                if (!result->addImage(picture))
                    engine::Log::print(kTag, "%s: picture cannot be found; not preloaded", picture.c_str());
            for (const std::string& particle : request->particles) result->addParticle(particle.c_str());
        } else {
            // The skeleton phase: the pictures of the linked result are in the texture cache now.
            result = request->link;
            // Only the phase's own request goes. The linked result still holds the original one,
            // with the callback and user data.
            delete request;
            QZSkeletonDataCache* cache = QZSkeletonDataCache::getInstance();
            for (const auto& skeleton : result->skeletons) {
                engine::RefPtr<QZSkeletonData> data =
                    cache->retainSkeletonData(skeleton.first.c_str(), skeleton.second.c_str());
                // A skeleton that cannot be loaded is skipped, and the request still completes.
                if (data) result->loadedSkeletons.push_back(std::move(data));
            }
            // Tells the tick to complete this result instead of loading its pictures a second
            // time.
            result->done = true;
        }
        std::lock_guard<std::mutex> guard(_resultLock);
        // From here the main thread may take and delete the result, so the worker must not use it
        // again.
        _results.push_back(result);
    }
}

void QZLayerJsonPreload::parseJson(PreloadJsonResourceInfo* info) {
    // The tree walked here is the one the scene's build reads (QZLayoutTreeCache): the text is
    // parsed once, on this thread.
    info->tree = QZLayerJson::parseJsonFile(info->request->file.c_str(), &info->treePath, &info->treeHash,
                                            &info->treeSize);  // logs why not
    const skel::Json* tree = info->tree.get();
    // The result stays without a tree but still returns to the main thread, so the request's
    // callback comes even when the layout could not be read.
    if (!tree) return;
    if (QZLayerJson::isJson1x(tree)) {
        QZLayerJson1x::parseJsonPreloadRoot(info, tree);
    } else {
        QZLayerJson2x::parseJsonPreloadRoot(info, tree);
    }
}

// The atlas pages become pictures of the first phase, so their textures are loaded before the
// second phase reads the skeleton.
void QZLayerJsonPreload::parseSpineJson(PreloadJsonResourceInfo* info) {
    const PreloadInfo& request = *info->request;
    parseAtlasFile(request.atlasFile.c_str(), info);
    info->addSkeleton(request.file, request.atlasFile);
}

// Finds page pictures by position: a non-empty line directly after an empty one is a page name.
// From an empty line, "hero.png" and "size: 64,64" it takes only "hero.png". The result is true on
// every path; a failed read shows only in the log.
bool QZLayerJsonPreload::parseAtlasFile(const char* atlasFile, PreloadJsonResourceInfo* info) {
    if (!atlasFile || !*atlasFile || !info) return true;
    std::vector<unsigned char> bytes;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(atlasFile);
    if (path.empty() || !files->getContents(path, bytes)) {
        engine::Log::print(kTag, "%s: atlas %s cannot be read; its pages are not preloaded",
                           info->request->file.c_str(), atlasFile);
        return true;
    }
    // Taken from the name as given, not from the resolved path: "ui/hero.atlas" with the page
    // "hero.png" asks for "ui/hero.png".
    const std::string folder = QZUtils::getFilePath(atlasFile);
    const char* text = reinterpret_cast<const char*>(bytes.data());
    const size_t size = bytes.size();
    bool afterEmptyLine = false;  // the first line follows no line
    size_t start = 0;
    for (size_t end = 0; end < size; ++end) {
        if (text[end] != '\n') continue;
        size_t length = end - start;
        // Drops the carriage return of Windows line ends. An empty line there has length 1 and
        // would otherwise not count as empty.
        if (length > 0 && text[start + length - 1] == '\r') --length;
        if (length == 0) {
            afterEmptyLine = true;
        } else {
            if (afterEmptyLine) info->addImage(folder + std::string(text + start, length));
            afterEmptyLine = false;
        }
        start = end + 1;
    }
    return true;
}

// --- main thread ---

void QZLayerJsonPreload::onCheckPreloadTimer(float /*seconds*/) {
    // The batch fields describe a single batch, so no result is taken while one loads. Noting the
    // frame lets the batch's completion make up for this skipped turn.
    if (_batchInFlight) {
        _tickWaitedFrame = currentFrame();
        return;
    }
    PreloadJsonResourceInfo* info = nullptr;
    {
        std::lock_guard<std::mutex> guard(_resultLock);
        if (_results.empty()) return;
        info = _results.front();
        _results.pop_front();
    }
    if (info->tree) {
        // Handed over before any callback runs, so a build started from the callback can already
        // find the parsed tree.
        QZLayoutTreeCache::getInstance()->put(info->treePath, std::move(info->tree), info->treeHash,
                                              info->treeSize);
    }
    // A read-ahead ends here: it loads no textures, queues no nested layouts and posts no
    // notifications. It is counted in _treeReads, not in _taskCount.
    if (info->request->treeOnly) {
        if (info->request->picturesCallback)
            info->request->picturesCallback(
                std::vector<std::string>(info->images.begin(), info->images.end()));
        delete info;
        --_treeReads;
        stopTickWhenIdle();
        return;
    }
    // Each nested layout becomes a request of its own, and the outer one does not wait for it: its
    // callback may run first. Queuing them before the count is lowered keeps the tick alive for
    // them.
    for (const std::string& nested : info->layouts) queueNested(nested, *info->request);
    // A result with skeletons passes through here twice; clearing the list stops the second pass
    // from queuing the same layouts again.
    info->layouts.clear();

    if (info->done) {
        doCallback(info);
    } else {
        _batchInFlight = true;
        _loadedCount = 0;
        // Set before the first picture is requested, because a picture callback that finds no
        // current batch is ignored and would go uncounted.
        _current = info;
        if (info->images.empty()) {
            // An empty batch takes the same way out: the count rises to 1, which is at least 0,
            // and completion is scheduled.
            onAsyncLoadImageCallback(nullptr);
        } else {
            engine::TextureCache* textures = engine::TextureCache::getInstance();
            for (const std::string& image : info->images) {
                textures->addImageAsync(
                    image, [this](engine::Texture2D* texture) { onAsyncLoadImageCallback(texture); },
                    [this] { onAsyncLoadImageFailCallback(); });
            }
        }
    }

    // Balances one queued request. A layout with a skeleton goes up and down once per phase, and
    // in between the tick may stop while the pictures load; queuing the second phase starts it
    // again.
    --_taskCount;
    stopTickWhenIdle();
}

void QZLayerJsonPreload::stopTickWhenIdle() {
    if (_taskCount != 0 || _treeReads != 0) return;
    if (engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler())
        scheduler->unschedule(kTickKey, this);
}

// An empty name is ignored, and its callback is not called.
void QZLayerJsonPreload::readLayoutAhead(const char* file, PicturesCallback onPictures) {
    if (!file || !*file) return;
    auto* request = new PreloadInfo();
    request->file = file;
    request->treeOnly = true;
    request->picturesCallback = std::move(onPictures);
    {
        std::lock_guard<std::mutex> guard(_requestLock);
        _requests.push_back(request);
    }
    _wake.notify_one();
    ++_treeReads;
    ensureTick();
}

void QZLayerJsonPreload::queueNested(const std::string& file, const PreloadInfo& parent) {
    // Lists the enclosing layouts from the outside in: if A holds B and B holds C, queuing C gives
    // A, B.
    std::vector<std::string> chain = parent.nestedIn;
    chain.push_back(parent.file);
    const std::string self = identityOf(file);
    const bool cycle = std::any_of(chain.begin(), chain.end(),
                                   [&self](const std::string& outer) { return identityOf(outer) == self; });
    if (cycle) {
        engine::Log::print(kTag, "%s: nested layout %s includes itself; not preloaded again",
                           parent.file.c_str(), file.c_str());
        return;
    }
    // The chain's length is the number of layouts around this one, so a direct child of the first
    // layout has 1.
    if (static_cast<int>(chain.size()) >= kMaxNestingDepth) {
        engine::Log::print(kTag, "%s: nested layout %s lies deeper than %d layouts; not preloaded",
                           parent.file.c_str(), file.c_str(), kMaxNestingDepth);
        return;
    }
    // A nested layout has its own start and completion notification, both with null user data.
    post(kStartNotification, nullptr);
    auto* request = new PreloadInfo();
    request->file = file;
    request->nestedIn = std::move(chain);
    asyncPreload(request);
}

void QZLayerJsonPreload::onAsyncLoadImageCallback(engine::Texture2D* texture) {
    if (!_current) return;
    if (texture) _current->loadedTextures.emplace_back(texture);
    // Null stands for a failed picture or an empty batch and is counted too; a batch with one bad
    // picture would otherwise never end.
    ++_loadedCount;
    if (_loadedCount >= _current->images.size()) {
        if (engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler()) {
            // Put off through the scheduler instead of run here: completion may delete the result
            // while the tick's loop is still walking its pictures.
            scheduler->scheduleOnce([this](float dt) { onAsyncLoadImageAllCompleted(dt); }, this, 0,
                                    kAllCompletedKey);
        }
    }
}

void QZLayerJsonPreload::onAsyncLoadImageFailCallback() {
    onAsyncLoadImageCallback(nullptr);
}

void QZLayerJsonPreload::onAsyncLoadImageAllCompleted(float /*seconds*/) {
    PreloadJsonResourceInfo* info = _current;
    // Cleared before the result is passed on, so that the tick can start another batch, even later
    // in this same call.
    _current = nullptr;
    _batchInFlight = false;
    if (!info) return;
    if (!info->skeletons.empty()) {
        auto* phase = new PreloadInfo();
        // The result now belongs to the phase request and must not be used here once that is
        // queued.
        phase->link = info;
        asyncPreload(phase);
    } else {
        doCallback(info);
    }
    // This frame's tick found the batch still loading and took nothing: the next result is taken
    // now rather than a frame later. A scene's requests each waited a frame of their own for it,
    // which kept the curtain down past its floor; still one result a frame, one batch at a time.
    // A result that completes its request waits for the next tick all the same: its completion
    // may be the change's last, whose build then shared this frame with the batch's uploads (the
    // dress-up room's build frame came to 15–18 ms of CPU).
    if (_tickWaitedFrame == currentFrame()) {
        _tickWaitedFrame = kNoFrame;
        if (nextResultStartsABatch()) onCheckPreloadTimer(0);
    }
}

// Looks without taking. Workers only append and the main thread alone removes, so the front seen
// here is the one the following tick call takes.
bool QZLayerJsonPreload::nextResultStartsABatch() {
    std::lock_guard<std::mutex> guard(_resultLock);
    return !_results.empty() && !_results.front()->done;
}

unsigned long QZLayerJsonPreload::currentFrame() {
    return engine::Director::getInstance()->getTotalFrames();
}

// Ends a request: the callback first, then the notification, and the deletion last, because the
// request, its file name included, lives inside the result.
void QZLayerJsonPreload::doCallback(PreloadJsonResourceInfo* info) {
    const PreloadInfo& request = *info->request;
    if (request.callback) request.callback(request.file, request.userData);
    post(kCompleteNotification, request.userData);
    delete info;
}
