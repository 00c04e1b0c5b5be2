/*
 * Passes rows from the calling thread to one encoding worker. The count _ready, set under the
 * mutex, is what publishes the row bytes, which are themselves read without the lock. finish()
 * ends the wait and joins, and only then reads _ok.
 */
#include "engine/render/PngBandWriter.h"

namespace engine {

PngBandWriter::~PngBandWriter() {
    if (_worker.joinable()) finish();
}

bool PngBandWriter::start(const std::string& path, int width, int height, bool isToRGB) {
    // Assigning over a joinable std::thread terminates the process, so a running worker is joined
    // first.
    if (_worker.joinable()) finish();
    if (!_writer.open(path, width, height, isToRGB)) return false;
    _rowBytes = static_cast<size_t>(_writer.getRowBytes());
    _height = height;
    _rows.resize(_rowBytes * static_cast<size_t>(height));
    _ready = 0;
    _ended = false;
    _ok = false;
    _worker = std::thread([this] { encode(); });
    return true;
}

void PngBandWriter::rowsReady(int count) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A count that does not grow is ignored and a larger one is capped: with height 100, 40
        // then 30 stays 40, and 120 becomes 100.
        if (count <= _ready) return;
        _ready = count < _height ? count : _height;
    }
    _more.notify_one();
}

bool PngBandWriter::finish() {
    if (!_worker.joinable()) return false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _ended = true;
    }
    _more.notify_one();
    _worker.join();
    return _ok;
}

void PngBandWriter::encode() {
    int done = 0;
    bool ok = true;
    while (ok && done < _height) {
        int ready = 0;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _more.wait(lock, [this, done] { return _ready > done || _ended; });
            ready = _ready;
        }
        // An end with rows missing: close() reports the short picture.
        if (ready == done) break;
        for (; ok && done < ready; ++done) ok = _writer.writeRow(row(done));
    }
    _ok = _writer.close() && ok;
}

}  // namespace engine
