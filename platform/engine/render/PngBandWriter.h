#pragma once
// Encodes a PNG on a worker thread of its own while the rows are still being made: the caller
// fills the file's rows top to bottom (row(y)) and says how far it got (rowsReady); the worker
// encodes every row it has been given and waits for the next. So the encode runs alongside the
// work that produces the rows (a read-back in bands) instead of after it. The file's bytes are
// those PngWriter writes for the same rows.
//
// The caller is one thread; start() → row()/rowsReady() → finish(). Destroying a started writer
// abandons the file.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/PngWriter.h"

namespace engine {

class PngBandWriter {
  public:
    PngBandWriter() = default;
    PngBandWriter(const PngBandWriter&) = delete;
    PngBandWriter& operator=(const PngBandWriter&) = delete;
    ~PngBandWriter();

    // Creates the file (see PngWriter::open) and starts the worker; false with a log line when
    // the file cannot be created.
    bool start(const std::string& path, int width, int height, bool isToRGB);
    // Storage of the file's row y (0 = top), getRowBytes() long; write it before rowsReady()
    // counts it, and never after.
    unsigned char* row(int y) { return _rows.data() + static_cast<size_t>(y) * _rowBytes; }
    int getRowBytes() const { return static_cast<int>(_rowBytes); }
    // Rows [0, count) are filled; counts only grow.
    void rowsReady(int count);
    // Waits for the worker. True when every row was encoded and the file closed whole; false
    // (logged) when a write failed or fewer rows than the picture's were made ready.
    bool finish();

  private:
    void encode();

    PngWriter _writer;
    std::vector<unsigned char> _rows;
    size_t _rowBytes = 0;
    int _height = 0;
    std::thread _worker;
    std::mutex _mutex;
    std::condition_variable _more;
    int _ready = 0;       // guarded by _mutex
    bool _ended = false;  // guarded by _mutex: no more rows will come
    bool _ok = false;     // the worker's answer, read after the join
};

}  // namespace engine
