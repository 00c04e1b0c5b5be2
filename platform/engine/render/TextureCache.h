#pragma once
// Loaded textures by key. A file's key is its full path (FileUtils::existingFullPath), so two
// spellings of one file share one texture; images added directly use the caller's key.
//
// Asynchronous loads decode on worker threads (two) and upload on the main thread during a later
// scheduler tick, then call back there: with the texture on success, the failure callback
// otherwise (missing or damaged file). A file already in the cache is still delivered on a later
// tick, never during the call.
//
// Threads: main thread only, except findCachedTexture (and the decoding workers inside). Workers
// of the asynchronous loaders look textures up there, never load or make one: GL objects are made
// on the main thread only. The map of textures has its own lock for that; the main thread takes it
// for every change of the map.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Image;
class Scheduler;
class Texture2D;

class TextureCache {
  public:
    static TextureCache* getInstance();
    // Stops the decoders (pending loads are dropped without callbacks) and releases every texture.
    static void destroyInstance();

    // The cached texture of the file, loaded now when absent. Null with a log line when the file
    // is missing or damaged or there is no GL context.
    Texture2D* addImage(const std::string& path);
    // A texture made from `image`, cached under `key` (an existing entry of that key is returned
    // unchanged). Null on an empty image.
    Texture2D* addImage(Image* image, const std::string& key);
    // `texture` itself (retained) cached under `key`, for a picture that is already on the GPU (an
    // existing entry of that key is returned unchanged). Null for a null texture.
    Texture2D* addTexture(Texture2D* texture, const std::string& key);
    // Looks up by key, or by a file name that resolves to a cached full path.
    Texture2D* getTextureForKey(const std::string& key) const;
    // Any thread: what getTextureForKey finds, with a reference for the caller taken under the
    // map's lock (so that a removal on the main thread cannot free it first); null when nothing
    // is cached under that key or file. Never reads a file or makes a GL object.
    RefPtr<Texture2D> findCachedTexture(const std::string& key) const;
    // The key a texture is cached under, or empty.
    std::string getKeyForTexture(const Texture2D* texture) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Drops textures that only the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const;
    // Every cached texture, each with a reference for the caller: a holder keeps what is cached
    // now past later removeUnusedTextures calls. Any thread.
    std::vector<RefPtr<Texture2D>> getCachedTextures() const;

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
        Image* image = nullptr;    // decoded by a worker, owned until uploaded
        RefPtr<Texture2D> cached;  // the texture the cache had at the request, held until delivery
        bool decoded = false;
        bool failed = false;
    };
    void workerLoop();
    void ensureWorker();
    void ensureTick();
    // Callers hold _texturesLock.
    Texture2D* findLocked(const std::string& key, const std::string& fullPath) const;
    void insert(const std::string& key, Texture2D* texture);

    mutable std::mutex _texturesLock;                       // guards _textures
    std::unordered_map<std::string, Texture2D*> _textures;  // retained
    Texture2D* _white = nullptr;

    mutable std::mutex _lock;
    std::condition_variable _wake;
    std::deque<AsyncRequest*> _toDecode;
    std::deque<AsyncRequest*> _inFlight;  // all requests in order of arrival, until delivered
    static constexpr int kDecodeThreads = 2;
    std::vector<std::thread> _workers;  // decoders, started with the first asynchronous load
    bool _quit = false;
    bool _tickScheduled = false;
    Scheduler* _scheduler = nullptr;
};

}  // namespace engine
