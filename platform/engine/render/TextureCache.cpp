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

TextureCache::~TextureCache() {
    {
        std::lock_guard<std::mutex> guard(_lock);
        _quit = true;
    }
    _wake.notify_all();
    if (_worker.joinable()) _worker.join();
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

Texture2D* TextureCache::addImage(const std::string& path) {
    std::string full = FileUtils::getInstance()->existingFullPath(path);
    if (full.empty()) {
        Log::print("texture", "%s: file not found", path.c_str());
        return nullptr;
    }
    auto it = _textures.find(full);
    if (it != _textures.end()) return it->second;
    Image* image = new (std::nothrow) Image();
    Texture2D* texture = nullptr;
    if (image && image->initWithImageFile(full)) {
        texture = new (std::nothrow) Texture2D();
        if (texture && texture->initWithImage(image)) {
            _textures.emplace(full, texture);
        } else {
            delete texture;
            texture = nullptr;
        }
    }
    safeRelease(image);
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    if (!image || image->isEmpty()) {
        Log::print("texture", "%s: empty image not cached", key.c_str());
        return nullptr;
    }
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture || !texture->initWithImage(image)) {
        delete texture;
        return nullptr;
    }
    _textures.emplace(key, texture);
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    std::string full = FileUtils::getInstance()->existingFullPath(key);
    if (full.empty()) return nullptr;
    it = _textures.find(full);
    return it == _textures.end() ? nullptr : it->second;
}

std::string TextureCache::getKeyForTexture(const Texture2D* texture) const {
    for (const auto& entry : _textures)
        if (entry.second == texture) return entry.first;
    return std::string();
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            it->second->release();
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = _textures.find(key);
    if (it == _textures.end()) it = _textures.find(FileUtils::getInstance()->existingFullPath(key));
    if (it == _textures.end()) return;
    it->second->release();
    _textures.erase(it);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& entry : _textures) entry.second->release();
    _textures.clear();
}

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

void TextureCache::addImageAsync(const std::string& path, SuccessCallback onSuccess,
                                 FailureCallback onFailure) {
    auto* request = new AsyncRequest();
    request->path = path;
    request->fullPath = FileUtils::getInstance()->existingFullPath(path);
    request->onSuccess = std::move(onSuccess);
    request->onFailure = std::move(onFailure);
    bool cached = !request->fullPath.empty() && _textures.count(request->fullPath);
    // Once queued for decoding the request belongs to the worker until it is decoded: whether to
    // wake the worker is decided under the lock, never read back from the request.
    bool needsDecode = false;
    {
        std::lock_guard<std::mutex> guard(_lock);
        _inFlight.push_back(request);
        if (request->fullPath.empty()) {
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
    if (!_worker.joinable()) _worker = std::thread([this] { workerLoop(); });
}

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
            request = _toDecode.front();
            _toDecode.pop_front();
            path = request->fullPath;
        }
        auto* image = new (std::nothrow) Image();
        bool ok = image && image->initWithImageFile(path);
        if (!ok) safeRelease(image);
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
        while (!_inFlight.empty() && _inFlight.front()->decoded) {
            ready.push_back(_inFlight.front());
            _inFlight.pop_front();
        }
    }
    for (AsyncRequest* r : ready) {
        Texture2D* texture = nullptr;
        if (!r->failed) {
            auto it = _textures.find(r->fullPath);
            if (it != _textures.end()) {
                texture = it->second;
            } else if (r->image) {
                texture = addImage(r->image, r->fullPath);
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
        idle = _inFlight.empty();
    }
    if (idle && _tickScheduled) {
        Scheduler* s = _scheduler ? _scheduler : Director::getInstance()->getScheduler();
        if (s) s->unschedule(kTickKey, this);
        _tickScheduled = false;
    }
}

}  // namespace engine
