#pragma once
// One picture on its way into its file. The pixels are read back from the render texture on
// the main thread when the store starts; straightening the colours, turning the rows upright and
// the PNG encode then run on a thread of the store's own, so that the frame that asked for the
// store goes on. The file's bytes are those FrameBuffer::savePng writes for the same picture.
//
// The outcome comes back on the main thread: at the end of a tick after the worker is through,
// or at once from finish(). Either way `done` runs exactly once, and the store stays alive until
// it has. Main thread, except the worker's own part.

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/base/Ref.h"
#include "engine/render/PngWriter.h"

namespace engine {
class Image;
class RenderTexture;
class Scheduler;
}  // namespace engine

class CraftStore : public engine::Ref {
  public:
    using Done = std::function<void(bool written)>;

    // Starts the store of `texture`'s picture into `path`, alpha kept or, with `isToRGB`, dropped
    // (the colours straight either way). Null with a log line when the picture cannot be read or
    // the file cannot be created (what was created is removed); `done` is then never called.
    // Otherwise the caller may keep the store to finish() it.
    static CraftStore* start(engine::RenderTexture* texture, const std::string& path, Done done,
                             bool isToRGB = false);
    ~CraftStore() override;

    // Waits for the worker and runs `done` now, when it has not run yet. The caller must hold a
    // reference: the store's own is dropped here.
    void finish();
    // Whether `done` has run.
    bool isFinished() const { return _finished; }

  private:
    CraftStore() = default;
    void encode();
    // The main thread's end of the store: joins the worker, removes a partial file, runs `done`.
    void complete();

    engine::Image* _image = nullptr;  // retained until the worker is through
    std::string _path;
    engine::PngWriter _writer;
    engine::Scheduler* _scheduler = nullptr;  // the main thread's, which delivers the outcome
    Done _done;
    std::thread _worker;
    // The store while its delivery is still due; shared with the function queued for it.
    std::shared_ptr<CraftStore*> _delivery;
    bool _isToRGB = false;
    bool _written = false;  // the worker's answer, read after the join
    bool _finished = false;
};
