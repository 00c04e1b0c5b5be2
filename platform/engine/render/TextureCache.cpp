/*
 * Keeps one reference to each loaded texture in a map by key, and loads picture files either at
 * once or through decoding threads. An asynchronous request enters _inFlight, and also _toDecode
 * when a worker has to decode it; processAsyncResults takes finished requests from the front of
 * _inFlight, uploads on the main thread and runs the callbacks. _texturesLock guards the map,
 * while _lock guards the two queues, _quit and the results a worker writes into its request. No
 * method holds both locks at once, and callbacks run with neither held.
 */
#include "engine/render/TextureCache.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/render/GLContext.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {
TextureCache* sInstance = nullptr;
const char* const kTickKey = "TextureCache::async";
}  // namespace

TextureCache* TextureCache::getInstance() {
    if (!sInstance) sInstance = new TextureCache();
    return sInstance;
}

void TextureCache::destroyInstance() {
    delete sInstance;
    sInstance = nullptr;
}

// The order matters: the workers are stopped and joined before the requests are deleted, because a
// worker in the middle of a decode still writes its result into its request. Requests left in the
// queue are dropped undecoded.
TextureCache::~TextureCache() {
    {
        std::lock_guard<std::mutex> guard(_lock);
        // Set under the lock so that a worker cannot test the wait condition, miss the change and
        // then sleep through the notification.
        _quit = true;
    }
    _wake.notify_all();
    for (std::thread& worker : _workers) worker.join();
    for (AsyncRequest* r : _inFlight) {
        safeRelease(r->image);
        delete r;
    }
    if (_tickScheduled) {
        // The tick is a keyed entry (see ensureTick), not a per-frame update.
        Scheduler* s = _scheduler ? _scheduler : Director::getInstance()->getScheduler();
        if (s) s->unschedule(kTickKey, this);
    }
    removeAllTextures();
    safeRelease(_white);
}

// The second lookup runs only for a non-empty fullPath, so passing an empty string means an exact
// match on the key alone.
Texture2D* TextureCache::findLocked(const std::string& key, const std::string& fullPath) const {
    auto it = _textures.find(key);
    if (it == _textures.end() && !fullPath.empty()) it = _textures.find(fullPath);
    return it == _textures.end() ? nullptr : it->second;
}

// Takes the lock itself, so it must not be called with _texturesLock held. The map takes over the
// caller's reference without a retain, and emplace leaves an existing entry alone, which is why
// callers look the key up first.
void TextureCache::insert(const std::string& key, Texture2D* texture) {
    std::lock_guard<std::mutex> guard(_texturesLock);
    _textures.emplace(key, texture);
}

Texture2D* TextureCache::addImage(const std::string& path) {
    std::string full = FileUtils::getInstance()->existingFullPath(path);
    if (full.empty()) {
        Log::print("texture", "%s: file not found", path.c_str());
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> guard(_texturesLock);
        if (Texture2D* cached = findLocked(full, std::string())) return cached;
    }
    // Only the main thread adds, so nobody can insert this file while it is decoded unlocked.
    Image* image = new (std::nothrow) Image();
    Texture2D* texture = nullptr;
    if (image && image->initWithImageFile(full)) {
        texture = new (std::nothrow) Texture2D();
        if (texture && texture->initWithImage(image)) {
            // The reference from creation passes to the map; the caller gets a borrowed pointer
            // that has to be retained to outlast a removal.
            insert(full, texture);
        } else {
            delete texture;
            texture = nullptr;
        }
    }
    safeRelease(image);
    return texture;
}

// The key is looked up before the image is checked, so a cached key gives its texture even for a
// null image. The image stays the caller's, since only its pixels are read.
Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    {
        std::lock_guard<std::mutex> guard(_texturesLock);
        if (Texture2D* cached = findLocked(key, std::string())) return cached;
    }
    if (!image || image->isEmpty()) {
        Log::print("texture", "%s: empty image not cached", key.c_str());
        return nullptr;
    }
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture || !texture->initWithImage(image)) {
        delete texture;
        return nullptr;
    }
    insert(key, texture);
    return texture;
}

Texture2D* TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    std::lock_guard<std::mutex> guard(_texturesLock);
    if (Texture2D* cached = findLocked(key, std::string())) return cached;
    if (!texture) return nullptr;
    // The caller keeps its own reference here, so the map needs one of its own, unlike the
    // textures made by addImage.
    texture->retain();
    _textures.emplace(key, texture);
    return texture;
}

// Tries the key as given first, so that a hit needs no path lookup. The lock is let go while the
// path is resolved, which may probe the disk.
Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    {
        std::lock_guard<std::mutex> guard(_texturesLock);
        if (Texture2D* cached = findLocked(key, std::string())) return cached;
    }
    const std::string full = FileUtils::getInstance()->existingFullPath(key);
    if (full.empty()) return nullptr;
    std::lock_guard<std::mutex> guard(_texturesLock);
    return findLocked(full, std::string());
}

RefPtr<Texture2D> TextureCache::findCachedTexture(const std::string& key) const {
    // The path is resolved first (the file utilities lock on their own), then looked up and
    // retained in one step under the map's lock.
    const std::string full = FileUtils::getInstance()->existingFullPath(key);
    std::lock_guard<std::mutex> guard(_texturesLock);
    return RefPtr<Texture2D>(findLocked(key, full));
}

std::string TextureCache::getKeyForTexture(const Texture2D* texture) const {
    std::lock_guard<std::mutex> guard(_texturesLock);
    for (const auto& entry : _textures)
        if (entry.second == texture) return entry.first;
    return std::string();
}

// Searches by pointer, so the time grows with the number of entries. The release waits until the
// lock is free, so a texture's destructor does not run under it.
void TextureCache::removeTexture(Texture2D* texture) {
    Texture2D* gone = nullptr;
    {
        std::lock_guard<std::mutex> guard(_texturesLock);
        for (auto it = _textures.begin(); it != _textures.end(); ++it) {
            if (it->second == texture) {
                gone = it->second;
                _textures.erase(it);
                break;
            }
        }
    }
    safeRelease(gone);
}

void TextureCache::removeTextureForKey(const std::string& key) {
    // Resolved before locking, so that a disk probe does not hold up threads that look textures
    // up.
    const std::string full = FileUtils::getInstance()->existingFullPath(key);
    Texture2D* gone = nullptr;
    {
        std::lock_guard<std::mutex> guard(_texturesLock);
        auto it = _textures.find(key);
        if (it == _textures.end() && !full.empty()) it = _textures.find(full);
        if (it == _textures.end()) return;
        gone = it->second;
        _textures.erase(it);
    }
    gone->release();
}

void TextureCache::removeUnusedTextures() {
    // A worker retains under the lock, so the count read here cannot go up behind the test.
    std::vector<Texture2D*> gone;
    {
        std::lock_guard<std::mutex> guard(_texturesLock);
        for (auto it = _textures.begin(); it != _textures.end();) {
            // A count of 1 is the map's own reference. A cached texture waiting in an asynchronous
            // request has at least 2, one for the map and one for the request, and so it stays.
            if (it->second->getReferenceCount() == 1) {
                gone.push_back(it->second);
                it = _textures.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Texture2D* texture : gone) texture->release();
}

void TextureCache::removeAllTextures() {
    std::unordered_map<std::string, Texture2D*> gone;
    {
        std::lock_guard<std::mutex> guard(_texturesLock);
        // Swapping empties the map in one step; the textures are then released outside the lock.
        gone.swap(_textures);
    }
    for (auto& entry : gone) entry.second->release();
}

size_t TextureCache::getTextureCount() const {
    std::lock_guard<std::mutex> guard(_texturesLock);
    return _textures.size();
}

std::vector<RefPtr<Texture2D>> TextureCache::getCachedTextures() const {
    std::vector<RefPtr<Texture2D>> textures;
    std::lock_guard<std::mutex> guard(_texturesLock);
    textures.reserve(_textures.size());
    for (const auto& entry : _textures) textures.emplace_back(entry.second);
    return textures;
}

// Held apart from the map, so removeAllTextures and getTextureCount leave it out. A failure is not
// remembered: the next call tries again, for instance once a context exists.
Texture2D* TextureCache::getWhiteTexture() {
    if (_white) return _white;
    const unsigned char white[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                     255, 255, 255, 255, 255, 255, 255, 255};
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture || !texture->initWithData(white, 2, 2, true)) {
        delete texture;
        return nullptr;
    }
    _white = texture;
    return _white;
}

// Each request takes one of three ways: an unresolved path is marked failed, a cached texture is
// marked ready, and the rest is queued for decoding. All three join _inFlight, so even a missing
// file is reported from a later processAsyncResults and not from inside this call.
void TextureCache::addImageAsync(const std::string& path, SuccessCallback onSuccess,
                                 FailureCallback onFailure) {
    auto* request = new AsyncRequest();
    request->path = path;
    request->fullPath = FileUtils::getInstance()->existingFullPath(path);
    request->onSuccess = std::move(onSuccess);
    request->onFailure = std::move(onFailure);
    bool cached = false;
    if (!request->fullPath.empty()) {
        std::lock_guard<std::mutex> guard(_texturesLock);
        // Held until delivery: a release of unused textures before the later tick would otherwise
        // turn a load of a cached picture into a failure.
        if (Texture2D* texture = findLocked(request->fullPath, std::string())) {
            request->cached = texture;
            cached = true;
        }
    }
    // Once queued for decoding the request belongs to the workers until it is decoded: whether to
    // wake a worker is decided under the lock, never read back from the request.
    bool needsDecode = false;
    {
        std::lock_guard<std::mutex> guard(_lock);
        _inFlight.push_back(request);
        if (request->fullPath.empty()) {
            // Marked decoded as well as failed, since delivery stops at the first request that is
            // not decoded.
            request->decoded = request->failed = true;
        } else if (cached) {
            request->decoded = true;
        } else {
            _toDecode.push_back(request);
            needsDecode = true;
        }
    }
    if (needsDecode) {
        ensureWorker();
        _wake.notify_one();
    }
    ensureTick();
}

size_t TextureCache::getPendingAsyncCount() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _inFlight.size();
}

void TextureCache::ensureWorker() {
    // Pictures decode independently of each other; deliveries stay in arrival order.
    if (!_workers.empty()) return;
    // The threads run on this object, so the destructor has to join them before its members go
    // away.
    for (int i = 0; i < kDecodeThreads; ++i) _workers.emplace_back([this] { workerLoop(); });
}

// The flag stays false when there is no scheduler, so the next asynchronous load tries again. The
// key and this object together identify the entry when it is unscheduled.
void TextureCache::ensureTick() {
    if (_tickScheduled) return;
    Scheduler* s = _scheduler ? _scheduler : Director::getInstance()->getScheduler();
    if (!s) {
        Log::print("texture", "no scheduler: asynchronous loads wait for processAsyncResults()");
        return;
    }
    s->schedule([this](float) { processAsyncResults(); }, this, 0, false, kTickKey);
    _tickScheduled = true;
}

void TextureCache::workerLoop() {
    for (;;) {
        AsyncRequest* request = nullptr;
        std::string path;
        {
            std::unique_lock<std::mutex> guard(_lock);
            _wake.wait(guard, [this] { return _quit || !_toDecode.empty(); });
            if (_quit) return;
            // Taking the request off the queue under the lock gives it to this worker alone. The
            // path is copied so that the decode works on a local string while the lock is free.
            request = _toDecode.front();
            _toDecode.pop_front();
            path = request->fullPath;
        }
        auto* image = new (std::nothrow) Image();
        bool ok = image && image->initWithImageFile(path);
        if (!ok) safeRelease(image);
        // The results are published under the same lock under which processAsyncResults reads the
        // decoded flag, so a request seen as decoded also has its image and failed flag in place.
        std::lock_guard<std::mutex> guard(_lock);
        request->image = image;
        request->failed = !ok;
        request->decoded = true;
    }
}

void TextureCache::processAsyncResults() {
    // Deliver finished requests in arrival order; those queued by a callback wait for a later tick.
    std::vector<AsyncRequest*> ready;
    {
        std::lock_guard<std::mutex> guard(_lock);
        // Stops at the first unfinished request even when later ones are ready. If A is still
        // decoding and B was already cached, B waits until A is done.
        while (!_inFlight.empty() && _inFlight.front()->decoded) {
            ready.push_back(_inFlight.front());
            _inFlight.pop_front();
        }
    }
    for (AsyncRequest* r : ready) {
        Texture2D* texture = nullptr;
        if (!r->failed) {
            {
                std::lock_guard<std::mutex> guard(_texturesLock);
                // Looked up again because an earlier delivery may have cached the file. With two
                // requests for one uncached file both get decoded; the first uploads its image and
                // the second receives the same texture.
                texture = findLocked(r->fullPath, std::string());
            }
            if (!texture && r->image) texture = addImage(r->image, r->fullPath);
            if (!texture && r->cached) {
                // Released from the cache since the request: cached again, as the caller expects.
                texture = r->cached.get();
                // This reference is for the map; the one in the request goes away when the request
                // is deleted.
                texture->retain();
                insert(r->fullPath, texture);
            }
        }
        safeRelease(r->image);
        if (texture) {
            if (r->onSuccess) r->onSuccess(texture);
        } else {
            Log::print("texture", "%s: asynchronous load failed", r->path.c_str());
            if (r->onFailure) r->onFailure();
        }
        delete r;
    }
    bool idle;
    {
        std::lock_guard<std::mutex> guard(_lock);
        // Read after the callbacks, so a load started by one of them keeps the tick scheduled.
        idle = _inFlight.empty();
    }
    if (idle && _tickScheduled) {
        Scheduler* s = _scheduler ? _scheduler : Director::getInstance()->getScheduler();
        if (s) s->unschedule(kTickKey, this);
        _tickScheduled = false;
    }
}

}  // namespace engine
