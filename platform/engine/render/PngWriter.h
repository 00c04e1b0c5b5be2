#pragma once
// Writes a PNG file row by row with libpng's default settings (zlib's default level, libpng's
// choice of filter for each row): 8 bits per channel, RGB or RGBA, not interlaced. The rows come
// in the file's own layout, top row first. Every save of a picture as PNG goes through it, so
// that the same pixels always give the same bytes.
//
// open() on one thread and the rows and close() on another is fine, one after the other; the
// object is never used by two threads at once.

#include <cstdio>
#include <string>

namespace engine {

class PngWriter {
  public:
    PngWriter() = default;
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
    // An unfinished file is closed as it stands; removing it is the caller's business.
    ~PngWriter();

    // Creates the file and writes the header for `width` x `height` pixels, RGB with `isToRGB`,
    // RGBA otherwise. False with a log line naming the file when it cannot be created.
    bool open(const std::string& path, int width, int height, bool isToRGB);
    // The next row: width * 3 (RGB) or width * 4 (RGBA) bytes. False with a log line once a write
    // failed; every later call is then false too.
    bool writeRow(const unsigned char* row);
    // Ends the file after its last row and closes it. True only when every row was written and
    // the file reached the disk whole (a full disk shows here at the latest).
    bool close();

    bool isOpen() const { return _file != nullptr; }
    int getRowBytes() const { return _width * (_isToRGB ? 3 : 4); }

  private:
    // Drops libpng's state and the file; `ok` tells whether the file was written whole.
    bool release(bool ok);

    std::string _path;
    std::FILE* _file = nullptr;
    void* _png = nullptr;   // png_structp
    void* _info = nullptr;  // png_infop
    int _width = 0, _height = 0, _rows = 0;
    bool _isToRGB = false;
    bool _failed = false;
};

}  // namespace engine
