/*
 * Stores a picture as a PNG file in steps: draw on one tick, read the pixels back on a later one,
 * encode on a worker thread, deliver the outcome on the main thread. start() enters at the
 * read-back, startDrawn() at the draw. Either the scheduled steps or finish() may end a store; the
 * shared `_delivery` pointer and the `_finished` flag let `done` run once and the delivery's
 * reference drop once, whichever comes first.
 */
#include "game/shell/CraftStore.h"

#include <cstdio>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"

namespace {
const char* const kTag = "CraftStore";
const char* const kDrawKey = "CraftStore::draw";
const char* const kReadKey = "CraftStore::read";
const char* const kFailKey = "CraftStore::fail";
}  // namespace

// Opens the file before any pixel exists. If that fails, the partial file is removed, the store
// released and `done` dropped without being called.
CraftStore* CraftStore::open(const std::string& path, int width, int height, Done done, bool isToRGB) {
    CraftStore* store = new CraftStore();
    store->_path = path;
    store->_width = width;
    store->_height = height;
    store->_done = std::move(done);
    store->_isToRGB = isToRGB;
    store->_scheduler = engine::Director::getInstance()->getScheduler();
    if (!store->_writer.open(path, width, height, isToRGB)) {
        std::remove(path.c_str());
        store->release();
        return nullptr;
    }
    return store;
}

void CraftStore::arm() {
    // The reference the outcome's delivery drops (or finish(), should it come first): the store
    // lives until `done` has run.
    if (_scheduler) {
        retain();
        // Queued callbacks share this box rather than the store's address: whoever delivers first
        // nulls it, and a late callback finds null instead of a store that may be gone.
        _delivery = std::make_shared<CraftStore*>(this);
    }
    autorelease();
}

CraftStore* CraftStore::start(engine::RenderTexture* texture, const std::string& path, Done done,
                              bool isToRGB) {
    engine::FrameBuffer* buffer = texture ? texture->getFrameBuffer() : nullptr;
    // Framebuffer order (bottom row first): the worker turns the rows as it encodes them.
    engine::Image* image = buffer ? buffer->newImage(false) : nullptr;
    if (!image) {
        engine::Log::print(kTag, "%s: nothing to read back", path.c_str());
        return nullptr;
    }
    CraftStore* store = open(path, image->getWidth(), image->getHeight(), std::move(done), isToRGB);
    if (!store) {
        // The store never took the image over, so it is released here.
        image->release();
        return nullptr;
    }
    // The image and the delivery must be in place before the thread starts, since encode() reads
    // both without a lock.
    store->_image = image;
    store->arm();
    store->startWorker();
    return store;
}

// The size must be that of the texture `draw` returns: the file is opened with it beforehand, and
// drawNow() fails the store on a mismatch.
CraftStore* CraftStore::startDrawn(int width, int height, const std::string& path, Draw draw, Done done,
                                   bool isToRGB) {
    if (width < 1 || height < 1 || !draw) {
        engine::Log::print(kTag, "%s: no picture of %d x %d pixels to draw", path.c_str(), width, height);
        return nullptr;
    }
    CraftStore* store = open(path, width, height, std::move(done), isToRGB);
    if (!store) return nullptr;
    store->_draw = std::move(draw);
    store->arm();
    // Without a scheduler the steps wait for finish().
    if (store->_scheduler)
        store->_scheduler->scheduleOnce([store](float) { store->drawNow(); }, store, 0, kDrawKey);
    return store;
}

void CraftStore::drawNow() {
    // Empty once the step has run, so the tick and finish() may both call this.
    if (!_draw) return;
    if (_scheduler) _scheduler->unschedule(kDrawKey, this);
    Draw draw = std::move(_draw);
    _draw = nullptr;
    _drawn = draw();
    if (!_drawn || _drawn->getPixelsWide() != _width || _drawn->getPixelsHigh() != _height) {
        engine::Log::print(kTag, "%s: the picture to store did not come in %d x %d pixels", _path.c_str(),
                           _width, _height);
        _drawn = nullptr;
        failSoon();
        return;
    }
    // The rasteriser finishes the draw by the next tick; the read-back is then a copy.
    if (_scheduler) _scheduler->scheduleOnce([this](float) { readNow(); }, this, 0, kReadKey);
}

void CraftStore::readNow() {
    // A failed draw or an earlier read leaves nothing here, which lets finish() call the steps in
    // a row.
    if (!_drawn) return;
    if (_scheduler) _scheduler->unschedule(kReadKey, this);
    engine::RefPtr<engine::RenderTexture> drawn = std::move(_drawn);
    _drawn = nullptr;
    engine::FrameBuffer* buffer = drawn->getFrameBuffer();
    _image = buffer ? buffer->newImage(false) : nullptr;
    if (!_image) {
        engine::Log::print(kTag, "%s: nothing to read back", _path.c_str());
        failSoon();
        return;
    }
    startWorker();
}

// Puts the failure on a later tick, so `done` does not run inside the step that failed. If
// finish() is running, its complete() cancels that tick and reports the failure itself.
void CraftStore::failSoon() {
    _written = false;
    if (!_scheduler || !_delivery) return;  // finish() delivers
    std::shared_ptr<CraftStore*> delivery = _delivery;
    _scheduler->scheduleOnce(
        [delivery](float) {
            CraftStore* store = *delivery;
            if (!store) return;
            *delivery = nullptr;
            store->complete();
            // Released after complete(), so the store outlives its own callback even if nobody
            // else holds it.
            store->release();
        },
        this, 0, kFailKey);
}

void CraftStore::startWorker() {
    _worker = std::thread([this] { encode(); });
}

CraftStore::~CraftStore() {
    // The worker reads the image, so it has to end before the image is released.
    if (_worker.joinable()) _worker.join();
    engine::safeRelease(_image);
}

void CraftStore::writeRows() {
    const int width = _image->getWidth(), height = _image->getHeight();
    const size_t stride = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> row(static_cast<size_t>(_writer.getRowBytes()));
    bool ok = true;
    // The image has its bottom row first, so the walk from the last row writes the top of the
    // picture first: with height 3, rows 2, 1, 0.
    for (int y = height - 1; ok && y >= 0; --y) {
        engine::Image::toPngRow(_image->getData() + stride * static_cast<size_t>(y), width, _isToRGB, true,
                                row.data());
        ok = _writer.writeRow(row.data());
    }
    // close() stands first so that it runs even after a failed row.
    _written = _writer.close() && ok;
}

void CraftStore::encode() {
    writeRows();
    if (!_scheduler) return;  // finish() is the only way out then
    // Read and cleared on the main thread only: finish() may have delivered first.
    std::shared_ptr<CraftStore*> delivery = _delivery;
    _scheduler->performFunctionInMainThread([delivery] {
        CraftStore* store = *delivery;
        if (!store) return;
        *delivery = nullptr;
        store->complete();
        store->release();
    });
}

// Runs the remaining steps at once and waits for the worker, so the outcome is delivered before
// this returns.
void CraftStore::finish() {
    drawNow();
    readNow();
    complete();
    if (_delivery && *_delivery) {
        *_delivery = nullptr;
        release();  // the delivery's reference; the caller's keeps the store
    }
}

void CraftStore::complete() {
    if (_finished) return;
    // The join comes before `_written` is read and the image released, as the worker uses both.
    if (_worker.joinable()) _worker.join();
    // Set before `done` runs, so a finish() called from inside it does not deliver again.
    _finished = true;
    if (_scheduler) _scheduler->unscheduleAllForTarget(this);
    _draw = nullptr;
    _drawn = nullptr;
    // A store that failed before its worker still holds its file open: closed short, removed below.
    if (_writer.isOpen()) _writer.close();
    engine::safeRelease(_image);
    if (!_written) {
        engine::Log::print(kTag, "%s could not be written whole; removed", _path.c_str());
        std::remove(_path.c_str());
    }
    Done done = std::move(_done);
    if (done) done(_written);
}
