#include "game/shell/PreloadedPictures.h"

#include <algorithm>
#include <iterator>

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/layout/QZLayerJsonPreload.h"

PreloadedPictures::PreloadedPictures() : _held(std::make_shared<Held>()) {}

PreloadedPictures::~PreloadedPictures() = default;

void PreloadedPictures::preload(const std::vector<std::string>& files) {
    if (files.empty()) return;
    auto feed = std::make_shared<Feed>();
    feed->target = _held;
    feed->files.assign(files.begin(), files.end());
    for (size_t i = 0; i < kBatchesAhead && !feed->files.empty(); ++i) feedNext(feed);
}

void PreloadedPictures::feedNext(const std::shared_ptr<Feed>& feed) {
    if (feed->files.empty() || feed->target.expired()) return;
    std::string file = std::move(feed->files.front());
    feed->files.pop_front();
    queue(feed->target, {file}, [feed] { feedNext(feed); });
}

void PreloadedPictures::preloadLayout(const char* file, const std::vector<std::string>& more) {
    std::weak_ptr<Held> target = _held;
    QZLayerJsonPreload::getInstance()->readLayoutAhead(
        file, [target, more](const std::vector<std::string>& pictures) {
            if (target.expired()) return;
            std::vector<std::string> files = pictures;
            files.insert(files.end(), more.begin(), more.end());
            // A batch of its own each: the batches load one after another, so that each picture
            // is uploaded in a frame of its own (the photo card's nine together took some 5 ms of
            // a frame behind the curtain).
            for (const std::string& file : files) queue(target, {file});
        });
}

void PreloadedPictures::queue(const std::weak_ptr<Held>& target, const std::vector<std::string>& files,
                              const std::function<void()>& then) {
    if (files.empty()) return;
    // The batch may complete after this object is gone: the callback holds only a weak link.
    QZLayerJsonPreload::getInstance()->asyncPreloadImages(
        files, nullptr, [target, files, then](const std::string&, void*) {
            std::shared_ptr<Held> held = target.lock();
            if (!held) return;
            engine::TextureCache* cache = engine::TextureCache::getInstance();
            for (const std::string& file : files) {
                // A file that did not load was logged by the preloader; it loads at its use.
                if (engine::Texture2D* texture = cache->getTextureForKey(file)) held->emplace_back(texture);
            }
            held.reset();
            if (then) then();
        });
}

void PreloadedPictures::holdCached() {
    std::vector<engine::RefPtr<engine::Texture2D>> cached =
        engine::TextureCache::getInstance()->getCachedTextures();
    _held->insert(_held->end(), std::make_move_iterator(cached.begin()),
                  std::make_move_iterator(cached.end()));
}

size_t PreloadedPictures::heldCount() const {
    return _held->size();
}

void PreloadedPictures::clear() {
    _held->clear();
}

void PreloadedPictures::addUnlisted(std::vector<std::string>& pictures, const std::string& file) {
    if (!file.empty() && std::find(pictures.begin(), pictures.end(), file) == pictures.end())
        pictures.push_back(file);
}

void PreloadedPictures::addUnlisted(std::vector<std::string>& pictures,
                                    const std::vector<std::string>& files) {
    for (const std::string& file : files) addUnlisted(pictures, file);
}
