#pragma once
// Loaded textures by key. A file's key is its full path (FileUtils::existingFullPath), so two
// spellings of one file share one texture; images added directly use the caller's key.
//
// Asynchronous loads decode on a worker thread and upload on the main thread during a later
// scheduler tick, then call back there: with the texture on success, the failure callback
// otherwise (missing or damaged file). A file already in the cache is still delivered on a later
// tick, never during the call. Main thread only, except the worker inside.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "engine/base/Ref.h"

namespace engine {

class Image;
class Scheduler;
class Texture2D;

class TextureCache {
  public:
    static TextureCache* getInstance();
    // Stops the worker (pending loads are dropped without callbacks) and releases every texture.
    static void destroyInstance();

    // The cached texture of the file, loaded now when absent. Null with a log line when the file
    // is missing or damaged or there is no GL context.
    Texture2D* addImage(const std::string& path);
    // A texture made from `image`, cached under `key` (an existing entry of that key is returned
    // unchanged). Null on an empty image.
    Texture2D* addImage(Image* image, const std::string& key);
    // Looks up by key, or by a file name that resolves to a cached full path.
    Texture2D* getTextureForKey(const std::string& key) const;
    // The key a texture is cached under, or empty.
    std::string getKeyForTexture(const Texture2D* texture) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Drops textures that only the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const { return _textures.size(); }

    using SuccessCallback = std::function<void(Texture2D*)>;
    using FailureCallback = std::function<void()>;
    // Starts an asynchronous load; the callbacks run on the main thread (see above). The failure
    // callback may be null.
    void addImageAsync(const std::string& path, SuccessCallback onSuccess,
                       FailureCallback onFailure = nullptr);
    // Loads not yet delivered.
    size_t getPendingAsyncCount() const;
    // Uploads finished decodes and runs their callbacks; called by the scheduler each tick while
    // loads are pending. `scheduler` receives the per-frame hook (null: the Director's).
    void processAsyncResults();
    void setScheduler(Scheduler* scheduler) { _scheduler = scheduler; }

    // A 2 x 2 white texture, for untextured sprites and colour layers. Null without a context.
    Texture2D* getWhiteTexture();

    ~TextureCache();

  private:
    TextureCache() = default;
    struct AsyncRequest {
        std::string path;      // as given
        std::string fullPath;  // resolved on the main thread
        SuccessCallback onSuccess;
        FailureCallback onFailure;
        Image* image = nullptr;  // decoded by the worker, owned until uploaded
        bool decoded = false;
        bool failed = false;
    };
    void workerLoop();
    void ensureWorker();
    void ensureTick();

    std::unordered_map<std::string, Texture2D*> _textures;  // retained
    Texture2D* _white = nullptr;

    mutable std::mutex _lock;
    std::condition_variable _wake;
    std::deque<AsyncRequest*> _toDecode;
    std::deque<AsyncRequest*> _inFlight;  // all requests in order of arrival, until delivered
    std::thread _worker;
    bool _quit = false;
    bool _tickScheduled = false;
    Scheduler* _scheduler = nullptr;
};

}  // namespace engine
