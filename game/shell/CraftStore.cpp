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
}  // namespace

CraftStore* CraftStore::start(engine::RenderTexture* texture, const std::string& path, Done done,
                              bool isToRGB) {
    engine::FrameBuffer* buffer = texture ? texture->getFrameBuffer() : nullptr;
    // Framebuffer order (bottom row first): the worker turns the rows as it encodes them.
    engine::Image* image = buffer ? buffer->newImage(false) : nullptr;
    if (!image) {
        engine::Log::print(kTag, "%s: nothing to read back", path.c_str());
        return nullptr;
    }
    CraftStore* store = new CraftStore();
    store->_image = image;
    store->_path = path;
    store->_done = std::move(done);
    store->_isToRGB = isToRGB;
    store->_scheduler = engine::Director::getInstance()->getScheduler();
    if (!store->_writer.open(path, image->getWidth(), image->getHeight(), isToRGB)) {
        std::remove(path.c_str());
        store->release();
        return nullptr;
    }
    // The reference the outcome's delivery drops (or finish(), should it come first): the store
    // lives until `done` has run.
    if (store->_scheduler) {
        store->retain();
        store->_delivery = std::make_shared<CraftStore*>(store);
    }
    store->_worker = std::thread([store] { store->encode(); });
    store->autorelease();
    return store;
}

CraftStore::~CraftStore() {
    if (_worker.joinable()) _worker.join();
    engine::safeRelease(_image);
}

void CraftStore::encode() {
    const int width = _image->getWidth(), height = _image->getHeight();
    const size_t stride = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> row(static_cast<size_t>(_writer.getRowBytes()));
    bool ok = true;
    for (int y = height - 1; ok && y >= 0; --y) {
        engine::Image::toPngRow(_image->getData() + stride * static_cast<size_t>(y), width, _isToRGB, true,
                                row.data());
        ok = _writer.writeRow(row.data());
    }
    _written = _writer.close() && ok;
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

void CraftStore::finish() {
    complete();
    if (_delivery && *_delivery) {
        *_delivery = nullptr;
        release();  // the delivery's reference; the caller's keeps the store
    }
}

void CraftStore::complete() {
    if (_finished) return;
    if (_worker.joinable()) _worker.join();
    _finished = true;
    engine::safeRelease(_image);
    if (!_written) {
        engine::Log::print(kTag, "%s could not be written whole; removed", _path.c_str());
        std::remove(_path.c_str());
    }
    Done done = std::move(_done);
    if (done) done(_written);
}
