#pragma once
// A decoded picture in RGBA8888, rows top-first (row 0 is the top row, as stored in a PNG).
//
// PNG is decoded with libpng, JPEG with libjpeg-turbo, TIFF (the pictures particle editors embed
// in their plists) with libtiff. PNG decoding premultiplies alpha, c' = round(c * a / 255), and
// flags the image premultiplied. A per-thread switch keeps PNG data exactly as stored while still
// flagging it premultiplied (see setPNGPremultipliedAlphaEnabled). JPEG pictures are opaque and
// not flagged. TIFF pictures always come premultiplied (unassociated alpha the same way as PNG,
// whatever the switch says) and flagged; only the first picture of a multi-page file is read.
// Any thread may decode; an object is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Color.h"

namespace engine {

class Image : public Ref {
  public:
    enum class Format { Unknown, Png, Jpeg, Tiff, Raw };

    Image() = default;

    // Reads and decodes a PNG, JPEG or TIFF file (told apart by content). False with a log line
    // naming the file when it is missing, damaged or of another format; the image is then left
    // empty.
    bool initWithImageFile(const std::string& path);
    // The same for encoded bytes in memory; `name` only appears in log lines.
    bool initWithImageData(const unsigned char* data, size_t length, const std::string& name = "<memory>");
    // Copies width * height RGBA8888 pixels, rows in the given order.
    bool initWithRawData(const unsigned char* rgba, int width, int height, bool premultiplied);
    // width * height transparent black pixels, to be filled through getData() (a read-back).
    bool initWithSize(int width, int height, bool premultiplied);

    // Saves by extension: ".png" or ".jpg"/".jpeg" (case-insensitive). With `isToRGB` the alpha
    // channel is dropped (always for JPEG). Writes the pixels as they are (no un-premultiplying).
    // False with a log line on an unknown extension or a write failure.
    bool saveToFile(const std::string& path, bool isToRGB = true) const;
    // How a PNG save takes the rows, done row by row while encoding rather than in passes of
    // their own over the whole picture: bottom row first (a render texture's read-back, which
    // comes y up), and un-premultiplied as unpremultiply() does.
    struct PngRows {
        bool bottomUp = false;
        bool unpremultiply = false;
    };
    // Always PNG, whatever the extension; false with a log line on an empty picture or a write
    // failure.
    bool savePng(const std::string& path, bool isToRGB, const PngRows& rows) const;

    // Writable pixels: the caller may change any alpha, so whether the picture is opaque is worked
    // out again when next asked.
    unsigned char* getData() {
        _opacity = Opacity::Unknown;
        return _data.empty() ? nullptr : _data.data();
    }
    const unsigned char* getData() const { return _data.empty() ? nullptr : _data.data(); }
    size_t getDataLen() const { return _data.size(); }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    bool isEmpty() const { return _data.empty(); }
    // True when the source carried an alpha channel (PNG with alpha or transparency, TIFF with an
    // alpha sample, raw data).
    bool hasAlpha() const { return _hasAlpha; }
    // True when every pixel's alpha is 255 (an empty image is not opaque). PNG and JPEG decodes note
    // it as they go; other pictures, and pixels written since, are scanned once when asked.
    bool isOpaque() const;
    bool hasPremultipliedAlpha() const { return _premultiplied; }
    void setPremultipliedAlpha(bool value) { _premultiplied = value; }
    Format getFileFormat() const { return _format; }

    // Pixel access; (x, y) with y counted from row 0. Out of range reads give transparent black
    // and writes are ignored.
    Color4B getPixel(int x, int y) const;
    void setPixel(int x, int y, const Color4B& color);
    // Reverses the row order in place.
    void flipVertical();
    // In place, `count` RGBA8888 pixels whose alpha is neither 0 nor 255: rgb = trunc(c / (a / 255))
    // in single precision, at most 255 (a channel above its alpha, from additive blends, saturates
    // instead of wrapping in the byte).
    static void unpremultiply(unsigned char* rgba, size_t count);
    // One row of `width` RGBA8888 pixels made into a PNG file's row at `out` (width * 3 bytes with
    // `isToRGB`, else width * 4), straightened as unpremultiply() does when `unpremultiplied`.
    static void toPngRow(const unsigned char* rgba, int width, bool isToRGB, bool unpremultiplied,
                         unsigned char* out);

    // Per calling thread: false keeps PNG data as stored (still flagged premultiplied) for the
    // decodes that follow on this thread. The false call takes a process-wide recursive lock that
    // the matching true call releases, so another thread's false call waits until then.
    static void setPNGPremultipliedAlphaEnabled(bool enabled);
    static bool isPNGPremultipliedAlphaEnabled();

  private:
    enum class Opacity : uint8_t { Unknown, Opaque, Translucent };

    bool decodePng(const unsigned char* data, size_t length, const std::string& name);
    bool decodeJpeg(const unsigned char* data, size_t length, const std::string& name);
    bool decodeTiff(const unsigned char* data, size_t length, const std::string& name);
    // Adopts a decoder's RGBA pixels (swapped out of `pixels`); returns true.
    bool take(std::vector<unsigned char>& pixels, unsigned width, unsigned height, bool alpha,
              bool premultiplied, Format format, Opacity opacity = Opacity::Unknown);
    bool saveJpeg(const std::string& path) const;
    // The size and flags of raw pixels just placed in _data; returns true.
    bool takeRaw(int width, int height, bool premultiplied);

    std::vector<unsigned char> _data;
    mutable Opacity _opacity = Opacity::Unknown;
    int _width = 0, _height = 0;
    bool _hasAlpha = false;
    bool _premultiplied = false;
    Format _format = Format::Unknown;
};

}  // namespace engine
