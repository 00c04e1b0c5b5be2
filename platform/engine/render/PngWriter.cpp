/*
 * Drives libpng through open(), one writeRow() per row and close(). libpng reports errors by a
 * long jump, so each method sets its own landing point before its calls: a jump into a method that
 * has returned is undefined. A failed row only sets _failed; the file stays open until close(),
 * the destructor or another open() passes it to release().
 */
#include "engine/render/PngWriter.h"

#include <png.h>

#include "engine/base/Log.h"

namespace engine {

namespace {

void pngWriteError(png_structp png, png_const_charp message) {
    auto* path = static_cast<const std::string*>(png_get_error_ptr(png));
    Log::print("image", "%s: PNG write failed: %s", path ? path->c_str() : "?", message);
    // libpng requires its error handler not to return; this jumps to the setjmp of the method now
    // running.
    png_longjmp(png, 1);
}
void pngWriteWarning(png_structp, png_const_charp) {}

}  // namespace

PngWriter::~PngWriter() {
    if (_file) release(false);
}

bool PngWriter::open(const std::string& path, int width, int height, bool isToRGB) {
    if (_file) release(false);
    if (width <= 0 || height <= 0) {
        Log::print("image", "%s: nothing to save (empty image)", path.c_str());
        return false;
    }
    // Set before the encoder is made, because the error handler gets the address of _path and
    // reads it when it logs.
    _path = path;
    _width = width;
    _height = height;
    _rows = 0;
    _isToRGB = isToRGB;
    _failed = false;
    _file = std::fopen(path.c_str(), "wb");
    if (!_file) {
        Log::print("image", "%s: cannot create the file", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &_path, pngWriteError, pngWriteWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Stored before the check, so that release() also frees an encoder whose info struct could not
    // be made.
    _png = png;
    _info = info;
    if (!info) {
        Log::print("image", "%s: no memory for the PNG encoder", path.c_str());
        return release(false);
    }
    if (setjmp(png_jmpbuf(png))) return release(false);
    png_init_io(png, _file);
    png_set_IHDR(png, info, width, height, 8, isToRGB ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    return true;
}

bool PngWriter::writeRow(const unsigned char* row) {
    if (!_file || _failed) return false;
    if (_rows >= _height) {
        Log::print("image", "%s: more rows than the picture's %d", _path.c_str(), _height);
        _failed = true;
        return false;
    }
    auto png = static_cast<png_structp>(_png);
    if (setjmp(png_jmpbuf(png))) {
        _failed = true;
        return false;
    }
    png_write_row(png, row);
    // A failed write jumps past this line, so only rows libpng accepted are counted.
    ++_rows;
    return true;
}

bool PngWriter::close() {
    if (!_file) return false;
    if (_failed) return release(false);
    if (_rows != _height) {
        Log::print("image", "%s: %d of the picture's %d rows given", _path.c_str(), _rows, _height);
        return release(false);
    }
    auto png = static_cast<png_structp>(_png);
    if (setjmp(png_jmpbuf(png))) return release(false);
    png_write_end(png, nullptr);
    return release(true);
}

bool PngWriter::release(bool ok) {
    auto png = static_cast<png_structp>(_png);
    auto info = static_cast<png_infop>(_info);
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    _png = nullptr;
    _info = nullptr;
    if (_file) {
        // stdio keeps the last bytes until here: a full disk may only show now.
        const bool closed = std::fclose(_file) == 0;
        _file = nullptr;
        // Earlier failures were logged where they happened, so a close error is logged only if all
        // went well until then.
        if (ok && !closed) {
            Log::print("image", "%s: write failed", _path.c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace engine
