#pragma once
// One picture on its way into its file. The pixels are read back from the render texture on
// the main thread when the store starts; straightening the colours, turning the rows upright and
// the PNG encode then run on a thread of the store's own, so that the frame that asked for the
// store goes on. The file's bytes are those FrameBuffer::savePng writes for the same picture.
//
// A store can also draw its picture itself, a frame after it started, and read it back a frame
// later still: a read-back in the frame of the draw waits for the rasteriser to finish it, which
// on llvmpipe is most of a millisecond of the frame thread; a frame later it is only a copy.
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
    // Draws the picture to store into a render texture (autoreleased is fine); null when it cannot.
    using Draw = std::function<engine::RenderTexture*()>;

    // Starts the store of `texture`'s picture into `path`, alpha kept or, with `isToRGB`, dropped
    // (the colours straight either way). Null with a log line when the picture cannot be read or
    // the file cannot be created (what was created is removed); `done` is then never called.
    // Otherwise the caller may keep the store to finish() it.
    static CraftStore* start(engine::RenderTexture* texture, const std::string& path, Done done,
                             bool isToRGB = false);
    // The same for a picture of `width` x `height` pixels that `draw` makes: the file is created
    // now (refused at once as start() refuses it), `draw` runs on the next tick, the read-back on
    // the tick after, and the worker then encodes as start()'s does. A picture that does not come,
    // or comes in another size, fails the store: the file is removed and `done` gets false.
    static CraftStore* startDrawn(int width, int height, const std::string& path, Draw draw, Done done,
                                  bool isToRGB = false);
    ~CraftStore() override;

    // Draws and reads back now what was not yet, waits for the worker and runs `done` now, when it
    // has not run yet. The caller must hold a reference: the store's own is dropped here.
    void finish();
    // Whether `done` has run.
    bool isFinished() const { return _finished; }

  private:
    CraftStore() = default;
    // The store made with the file open, or null (the file removed).
    static CraftStore* open(const std::string& path, int width, int height, Done done, bool isToRGB);
    // The delivery's reference taken, the store handed to the frame's pool.
    void arm();
    // The staged store's steps; each runs once, from its tick or from finish().
    void drawNow();
    void readNow();
    // The worker on the picture read back.
    void startWorker();
    // The rows encoded into the file; the worker's part.
    void writeRows();
    void encode();
    // The outcome of a store that failed before its worker: delivered on the next tick.
    void failSoon();
    // The main thread's end of the store: joins the worker, removes a partial file, runs `done`.
    void complete();

    engine::Image* _image = nullptr;               // retained until the worker is through
    Draw _draw;                                    // until the draw ran
    engine::RefPtr<engine::RenderTexture> _drawn;  // from the draw until the read-back
    std::string _path;
    int _width = 0, _height = 0;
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
