#pragma once
// Pictures a scene makes in code later than its build (the cells of a side panel that a tap
// opens, a picture swapped in by a step), decoded on the preloader's workers and kept in the
// texture cache while this object lives. The scene's enter and every panel touch release unused
// resources, which would drop a picture that is only cached before its first use; holding a
// reference keeps it, so that the frame that shows it finds it decoded.
//
// Main thread only. The pictures are held from the batch's completion until the object is
// destroyed; a batch that completes after that holds nothing.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {
class Texture2D;
}

class PreloadedPictures {
  public:
    static constexpr size_t kBatchesAhead = 2;

    PreloadedPictures();
    ~PreloadedPictures();
    PreloadedPictures(const PreloadedPictures&) = delete;
    PreloadedPictures& operator=(const PreloadedPictures&) = delete;

    // Loads `files` (names as the code passes them to the texture cache) through the preloader,
    // each as a batch of its own and at most kBatchesAhead of them queued at a time, the next
    // queued as one completes: a batch's decoded pictures are all uploaded in one frame (a scene's
    // play pictures together took some 15 ms of a frame of the curtain's rise), and a scene change
    // started meanwhile waits behind two small batches rather than the whole list. The feed stops
    // when this object goes. A missing file is logged by the preloader and passed over; an empty
    // list queues nothing.
    void preload(const std::vector<std::string>& files);

    // Reads the layout `file` ahead for the layout tree cache (QZLayerJsonPreload::readLayoutAhead)
    // and then preloads the pictures it names with `more` (pictures its owner adds in code), each
    // as a batch of its own.
    void preloadLayout(const char* file, const std::vector<std::string>& more);
    // Holds every picture the texture cache has now: what a curtain decoded for the scene being
    // built (and the curtain's own), so that a release during play frees only what play loaded
    // and a later tap does not decode those pictures again.
    void holdCached();
    // Pictures held so far.
    size_t heldCount() const;
    // Lets every picture go; the next release of unused resources frees them.
    void clear();

    // Appends `file` to a list of pictures to preload unless it is empty or listed already: the
    // lists are gathered from tables, cells and effects that name one picture several times, and
    // a picture listed twice would be queued, decoded and uploaded twice.
    static void addUnlisted(std::vector<std::string>& pictures, const std::string& file);
    // The same for each of `files`, in their order.
    static void addUnlisted(std::vector<std::string>& pictures, const std::vector<std::string>& files);

  private:
    using Held = std::vector<engine::RefPtr<engine::Texture2D>>;
    // The files of one preload call not yet queued, fed a batch at a time.
    struct Feed {
        std::weak_ptr<Held> target;
        std::deque<std::string> files;
    };
    static void queue(const std::weak_ptr<Held>& target, const std::vector<std::string>& files,
                      const std::function<void()>& then = nullptr);
    // Queues the feed's next file, which queues the one after it when it completes.
    static void feedNext(const std::shared_ptr<Feed>& feed);
    std::shared_ptr<Held> _held;
};
