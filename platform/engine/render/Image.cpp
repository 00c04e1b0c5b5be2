#include "engine/render/Image.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/render/PngWriter.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

// Limits on a decoded picture, checked before any pixel memory is taken: a side (the largest GL
// texture of the devices), and the pixel count (256 MB of RGBA), so that a few bytes claiming a
// huge picture cannot make the decoder allocate gigabytes. JPEG decoding also caps libjpeg's own
// buffers (a progressive picture keeps every coefficient) and its number of scans (each scan
// revisits the whole picture).
constexpr unsigned kMaxSide = 16384;
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;
constexpr long kMaxJpegWorkMemory = 256L << 20;
constexpr int kMaxJpegScans = 500;
// Deflate expands at most 1032 times: a PNG whose rows cannot fit in its own length is damaged.
constexpr uint64_t kMaxDeflateRatio = 1032;
// Memory taken at once for a PNG's rows; larger pictures grow as their rows decode.
constexpr size_t kEagerPngBytes = 64u << 20;
// The largest block libtiff may take at once (a strip of the largest picture in RGBA), and the
// most the stored strips of each compression can expand to: PackBits repeats a byte at most 128
// times for two, deflate expands at most 1032 times, LZW about 1400 times and JPEG far less. Only
// the fax codings of nearly blank bilevel pages go beyond 4096; such pictures are refused.
constexpr tmsize_t kMaxTiffBlock = tmsize_t(kMaxPixels) * 4;
uint64_t tiffMaxExpansion(uint16_t compression) {
    switch (compression) {
        case COMPRESSION_NONE:
            return 1;
        case COMPRESSION_PACKBITS:
            return 64;
        case COMPRESSION_DEFLATE:
        case COMPRESSION_ADOBE_DEFLATE:
            return kMaxDeflateRatio;
        default:
            return 4096;
    }
}

bool sizeAllowed(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

std::recursive_mutex& premultiplySwitchLock() {
    static std::recursive_mutex lock;
    return lock;
}
thread_local bool tPremultiplyPng = true;
thread_local int tSwitchLockDepth = 0;

// Every colour byte c of a pixel of alpha a becomes round(c * a / 255), without a division:
// t = c * a + 128, then (t + (t >> 8)) >> 8 is exact for all 8-bit c and a, and gives a back for
// c = a and a multiplier of 255, so the alpha byte can go through the same arithmetic unchanged.
// Four pixels at a time in 16-bit lanes where SSE2 is there; elsewhere red and blue share the
// halves of one word, so that a pixel takes two multiplications and no branch. `bytes` RGBA bytes
// from `p` on.
void premultiplyPixels(unsigned char* p, size_t bytes) {
    size_t i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i opaque = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(128);
    // Two pixels in eight 16-bit lanes, each colour lane times its pixel's alpha, alpha times 255.
    auto two = [&](__m128i px) {
        __m128i a =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        a = _mm_or_si128(_mm_andnot_si128(alphaLanes, a), _mm_and_si128(alphaLanes, opaque));
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(px, a), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    for (; i + 16 <= bytes; i += 16) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i lo = two(_mm_unpacklo_epi8(px, zero)), hi = two(_mm_unpackhi_epi8(px, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i + 4 <= bytes; i += 4) {
        unsigned char* px = p + i;
        const uint32_t a = px[3];
        uint32_t rb = (uint32_t(px[0]) | uint32_t(px[2]) << 16) * a + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        uint32_t g = uint32_t(px[1]) * a + 0x80u;
        g = (g + (g >> 8)) >> 8;
        px[0] = static_cast<unsigned char>(rb);
        px[1] = static_cast<unsigned char>(g);
        px[2] = static_cast<unsigned char>(rb >> 16);
    }
}

// True when every pixel of `bytes` RGBA bytes has alpha 255. The AND over the alpha bytes has no
// branch inside, so the compiler vectorises it.
bool alphaAllOpaque(const unsigned char* p, size_t bytes) {
    unsigned char all = 0xFF;
    for (size_t i = 3; i < bytes; i += 4) all &= p[i];
    return all == 0xFF;
}

void premultiplyAll(std::vector<unsigned char>& rgba) {
    premultiplyPixels(rgba.data(), rgba.size());
}

std::string lowerExtension(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

struct PngReadSource {
    const unsigned char* data;
    size_t length;
    size_t offset;
};

void pngReadCallback(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<PngReadSource*>(png_get_io_ptr(png));
    if (src->offset + count > src->length) png_error(png, "unexpected end of data");
    std::memcpy(out, src->data + src->offset, count);
    src->offset += count;
}

void pngErrorCallback(png_structp png, png_const_charp message) {
    auto* name = static_cast<const std::string*>(png_get_error_ptr(png));
    Log::print("image", "%s: PNG decode failed: %s", name ? name->c_str() : "?", message);
    png_longjmp(png, 1);
}
void pngWarningCallback(png_structp, png_const_charp) {}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    const std::string* name;
};

// Called by libjpeg as it reads; stops pictures of more scans than any encoder writes.
void jpegProgress(j_common_ptr info) {
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(info);
    if (cinfo->input_scan_number <= kMaxJpegScans) return;
    auto* err = reinterpret_cast<JpegError*>(info->err);
    Log::print("image", "%s: JPEG failed: more than %d scans", err->name ? err->name->c_str() : "?",
               kMaxJpegScans);
    std::longjmp(err->jump, 1);
}

void jpegErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    Log::print("image", "%s: JPEG failed: %s", err->name ? err->name->c_str() : "?", message);
    std::longjmp(err->jump, 1);
}

// Warnings (a truncated but readable file) stay quiet; errors go through jpegErrorExit.
void jpegQuietMessage(j_common_ptr) {}

// libtiff reads the encoded bytes in place, as a read-only mapping of the whole file.
struct TiffSource {
    const unsigned char* data;
    uint64_t length;
    uint64_t offset;
};

tmsize_t tiffRead(thandle_t handle, void* out, tmsize_t count) {
    auto* src = static_cast<TiffSource*>(handle);
    if (count <= 0 || src->offset >= src->length) return 0;
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), src->length - src->offset);
    std::memcpy(out, src->data + src->offset, n);
    src->offset += n;
    return static_cast<tmsize_t>(n);
}
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) {
    return 0;
}
// Offsets wrap as libtiff's own unsigned arithmetic does; reads beyond the end give nothing.
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* src = static_cast<TiffSource*>(handle);
    const uint64_t base = whence == SEEK_CUR ? src->offset : (whence == SEEK_END ? src->length : 0);
    src->offset = base + offset;
    return src->offset;
}
int tiffClose(thandle_t) {
    return 0;
}
toff_t tiffSize(thandle_t handle) {
    return static_cast<TiffSource*>(handle)->length;
}
int tiffMap(thandle_t handle, void** base, toff_t* size) {
    auto* src = static_cast<TiffSource*>(handle);
    *base = const_cast<unsigned char*>(src->data);
    *size = src->length;
    return 1;
}
void tiffUnmap(thandle_t, void*, toff_t) {}

int tiffError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    char message[512];
    std::vsnprintf(message, sizeof message, format, args);
    Log::print("image", "%s: TIFF decode failed: %s%s%s", static_cast<const std::string*>(user)->c_str(),
               module ? module : "", module ? ": " : "", message);
    return 1;  // handled: libtiff's own handler stays quiet
}
int tiffQuiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

bool isTiff(const unsigned char* d) {
    // Classic TIFF (42) and BigTIFF (43), either byte order.
    return (d[0] == 'I' && d[1] == 'I' && (d[2] == 42 || d[2] == 43) && d[3] == 0) ||
           (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && (d[3] == 42 || d[3] == 43));
}

}  // namespace

void Image::setPNGPremultipliedAlphaEnabled(bool enabled) {
    if (!enabled) {
        premultiplySwitchLock().lock();
        ++tSwitchLockDepth;
        tPremultiplyPng = false;
    } else {
        tPremultiplyPng = true;
        // Only release what this thread took: an unpaired "on" call is harmless.
        if (tSwitchLockDepth > 0) {
            --tSwitchLockDepth;
            premultiplySwitchLock().unlock();
        }
    }
}

bool Image::isPNGPremultipliedAlphaEnabled() {
    return tPremultiplyPng;
}

bool Image::initWithImageFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (!FileUtils::getInstance()->getContents(path, bytes)) {
        Log::print("image", "%s: cannot open the file", path.c_str());
        _data.clear();
        return false;
    }
    return initWithImageData(bytes.data(), bytes.size(), path);
}

bool Image::initWithImageData(const unsigned char* data, size_t length, const std::string& name) {
    _data.clear();
    _width = _height = 0;
    _format = Format::Unknown;
    if (!data || length < 8) {
        Log::print("image", "%s: too short to be a picture (%zu bytes)", name.c_str(), length);
        return false;
    }
    if (png_sig_cmp(data, 0, 8) == 0) return decodePng(data, length, name);
    if (data[0] == 0xFF && data[1] == 0xD8) return decodeJpeg(data, length, name);
    if (isTiff(data)) return decodeTiff(data, length, name);
    Log::print("image", "%s: not a PNG, JPEG or TIFF picture", name.c_str());
    return false;
}

bool Image::decodePng(const unsigned char* data, size_t length, const std::string& name) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, const_cast<std::string*>(&name),
                                             pngErrorCallback, pngWarningCallback);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    PngReadSource source{data, length, 0};
    std::vector<unsigned char> pixels;
    std::vector<png_bytep> rows;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        _data.clear();
        return false;
    }
    png_set_read_fn(png, &source, pngReadCallback);
    // Every chunk's CRC is still checked, so damaged data is refused all the same; zlib's own
    // checksum over the inflated rows would check them a second time, for a twentieth of the
    // decode's time.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    if (!sizeAllowed(width, height)) png_error(png, "unsupported picture size");
    // Each stored row is a filter byte and the row's bytes, all inside the compressed data.
    const uint64_t storedBytes = uint64_t(height) * (png_get_rowbytes(png, info) + 1);
    if (storedBytes > uint64_t(length) * kMaxDeflateRatio)
        png_error(png, "the picture claims more rows than the file can hold");
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const bool interlaced = png_set_interlace_handling(png) > 1;
    png_read_update_info(png, info);
    const size_t stride = static_cast<size_t>(width) * 4;
    const bool premultiplied = alpha && tPremultiplyPng;
    bool opaque = true;
    if (interlaced) {
        // Every pass revisits the whole picture: it needs all rows at once.
        pixels.resize(stride * height);
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + y * stride;
        png_read_image(png, rows.data());
        if (premultiplied) premultiplyAll(pixels);
        opaque = !alpha || alphaAllOpaque(pixels.data(), pixels.size());
    } else {
        // Rows are kept as they arrive, so damaged data ends the decode before the memory of a
        // picture it never had is taken. Each row is premultiplied as soon as libpng has written
        // it, while it is still in the cache, rather than in a second pass over the picture.
        pixels.reserve(std::min(stride * height, kEagerPngBytes));
        for (png_uint_32 y = 0; y < height; ++y) {
            pixels.resize(stride * (y + 1));
            unsigned char* row = pixels.data() + y * stride;
            png_read_row(png, row, nullptr);
            if (premultiplied) premultiplyPixels(row, stride);
            // Looked at while the row is still in the cache; one translucent pixel settles it.
            if (opaque && alpha) opaque = alphaAllOpaque(row, stride);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    // Opaque data is the same either way; the flag stays uniform for every PNG so that sprites
    // of PNG pictures always blend as premultiplied.
    return take(pixels, width, height, alpha, true, Format::Png,
                opaque ? Opacity::Opaque : Opacity::Translucent);
}

bool Image::decodeJpeg(const unsigned char* data, size_t length, const std::string& name) {
    jpeg_decompress_struct cinfo;
    jpeg_progress_mgr progress;
    JpegError err;
    err.name = &name;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.output_message = jpegQuietMessage;
    std::vector<unsigned char> pixels;
    std::vector<unsigned char> row;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    progress.progress_monitor = jpegProgress;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(length));
    jpeg_read_header(&cinfo, TRUE);
    // Before decompression starts: a progressive picture takes all its memory there.
    if (!sizeAllowed(cinfo.image_width, cinfo.image_height)) {
        Log::print("image", "%s: unsupported JPEG size %ux%u", name.c_str(), cinfo.image_width,
                   cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.mem->max_memory_to_use = kMaxJpegWorkMemory;
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const unsigned w = cinfo.output_width, h = cinfo.output_height;
    if (!sizeAllowed(w, h) || cinfo.output_components != 3) {
        Log::print("image", "%s: unsupported JPEG layout", name.c_str());
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    pixels.resize(static_cast<size_t>(w) * h * 4);
    row.resize(static_cast<size_t>(w) * 3);
    while (cinfo.output_scanline < h) {
        unsigned char* rowPtr = row.data();
        unsigned y = cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &rowPtr, 1);
        unsigned char* out = pixels.data() + static_cast<size_t>(y) * w * 4;
        for (unsigned x = 0; x < w; ++x) {
            out[x * 4] = row[x * 3];
            out[x * 4 + 1] = row[x * 3 + 1];
            out[x * 4 + 2] = row[x * 3 + 2];
            out[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return take(pixels, w, h, false, false, Format::Jpeg, Opacity::Opaque);
}

bool Image::decodeTiff(const unsigned char* data, size_t length, const std::string& name) {
    TiffSource source{data, length, 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffError, const_cast<std::string*>(&name));
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffQuiet, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffBlock);
    std::unique_ptr<TIFF, void (*)(TIFF*)> tif(
        TIFFClientOpenExt(name.c_str(), "r", &source, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                          tiffMap, tiffUnmap, options),
        TIFFClose);
    TIFFOpenOptionsFree(options);
    if (!tif) {
        Log::print("image", "%s: TIFF has no readable picture", name.c_str());
        return false;
    }
    uint32_t width = 0, height = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    if (!sizeAllowed(width, height)) {
        Log::print("image", "%s: unsupported TIFF size %ux%u", name.c_str(), width, height);
        return false;
    }
    char message[1024] = "";
    if (!TIFFRGBAImageOK(tif.get(), message)) {
        Log::print("image", "%s: unsupported TIFF layout: %s", name.c_str(), message);
        return false;
    }
    // Every strip or tile lies inside the data, and together they can hold the picture they claim;
    // checked before the picture's memory is taken.
    const bool tiled = TIFFIsTiled(tif.get()) != 0;
    const uint32_t pieces = tiled ? TIFFNumberOfTiles(tif.get()) : TIFFNumberOfStrips(tif.get());
    uint64_t stored = 0;
    for (uint32_t i = 0; i < pieces; ++i) {
        int error = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(tif.get(), i, &error);
        const uint64_t bytes = TIFFGetStrileByteCountWithErr(tif.get(), i, &error);
        if (error || offset > length || bytes > length - offset) {
            Log::print("image", "%s: TIFF %s %u lies outside the data", name.c_str(),
                       tiled ? "tile" : "strip", i);
            return false;
        }
        stored += bytes;
    }
    uint16_t compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG, samples = 1;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    const uint64_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    const uint64_t decoded =
        tiled ? TIFFTileSize64(tif.get()) * pieces : TIFFVStripSize64(tif.get(), height) * planes;
    if (decoded == 0 || decoded / tiffMaxExpansion(compression) > stored) {
        Log::print("image", "%s: the TIFF claims more pixels than its data can hold", name.c_str());
        return false;
    }
    // libtiff associates unassociated alpha for colour layouts but not for grey ones: it is told
    // the alpha is associated, and every layout is premultiplied here alike.
    uint16_t extraCount = 0;
    uint16_t* extraKinds = nullptr;
    bool unassociated = false;
    if (TIFFGetField(tif.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) && extraCount > 0 &&
        extraKinds[0] == EXTRASAMPLE_UNASSALPHA) {
        std::vector<uint16_t> kinds(extraKinds, extraKinds + extraCount);
        kinds[0] = EXTRASAMPLE_ASSOCALPHA;
        unassociated = TIFFSetField(tif.get(), TIFFTAG_EXTRASAMPLES, extraCount, kinds.data()) != 0;
    }
    TIFFRGBAImage reader;
    if (!TIFFRGBAImageBegin(&reader, tif.get(), 1, message)) {
        Log::print("image", "%s: unsupported TIFF layout: %s", name.c_str(), message);
        return false;
    }
    reader.req_orientation = ORIENTATION_TOPLEFT;
    const bool alpha = reader.alpha != 0;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    const int ok = TIFFRGBAImageGet(&reader, reinterpret_cast<uint32_t*>(pixels.data()), width, height);
    TIFFRGBAImageEnd(&reader);
    if (!ok) {
        Log::print("image", "%s: TIFF picture data is damaged", name.c_str());
        return false;
    }
    // Packed ABGR words, alpha associated: to RGBA bytes in place.
    for (size_t i = 0, n = pixels.size(); i < n; i += 4) {
        uint32_t word;
        std::memcpy(&word, &pixels[i], 4);
        pixels[i] = static_cast<unsigned char>(TIFFGetR(word));
        pixels[i + 1] = static_cast<unsigned char>(TIFFGetG(word));
        pixels[i + 2] = static_cast<unsigned char>(TIFFGetB(word));
        pixels[i + 3] = static_cast<unsigned char>(TIFFGetA(word));
    }
    if (unassociated) premultiplyAll(pixels);
    return take(pixels, width, height, alpha, true, Format::Tiff);
}

bool Image::take(std::vector<unsigned char>& pixels, unsigned width, unsigned height, bool alpha,
                 bool premultiplied, Format format, Opacity opacity) {
    _data.swap(pixels);
    _opacity = opacity;
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _hasAlpha = alpha;
    _premultiplied = premultiplied;
    _format = format;
    return true;
}

bool Image::initWithRawData(const unsigned char* rgba, int width, int height, bool premultiplied) {
    if (!rgba || width <= 0 || height <= 0) {
        Log::print("image", "raw data: bad pixels or size %dx%d", width, height);
        return false;
    }
    _data.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    return takeRaw(width, height, premultiplied);
}

bool Image::initWithSize(int width, int height, bool premultiplied) {
    if (width <= 0 || height <= 0) {
        Log::print("image", "blank picture: bad size %dx%d", width, height);
        return false;
    }
    _data.assign(static_cast<size_t>(width) * height * 4, 0);
    return takeRaw(width, height, premultiplied);
}

bool Image::takeRaw(int width, int height, bool premultiplied) {
    _opacity = Opacity::Unknown;
    _width = width;
    _height = height;
    _hasAlpha = true;
    _premultiplied = premultiplied;
    _format = Format::Raw;
    return true;
}

bool Image::isOpaque() const {
    if (_data.empty()) return false;
    if (_opacity == Opacity::Unknown)
        _opacity = alphaAllOpaque(_data.data(), _data.size()) ? Opacity::Opaque : Opacity::Translucent;
    return _opacity == Opacity::Opaque;
}

Color4B Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return Color4B::transparent();
    const unsigned char* p = _data.data() + (static_cast<size_t>(y) * _width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void Image::setPixel(int x, int y, const Color4B& c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    unsigned char* p = _data.data() + (static_cast<size_t>(y) * _width + x) * 4;
    if (c.a != 255)
        _opacity = Opacity::Translucent;
    else if (p[3] != 255)
        _opacity = Opacity::Unknown;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Image::flipVertical() {
    const size_t stride = static_cast<size_t>(_width) * 4;
    std::vector<unsigned char> tmp(stride);
    for (int top = 0, bottom = _height - 1; top < bottom; ++top, --bottom) {
        unsigned char* a = _data.data() + top * stride;
        unsigned char* b = _data.data() + bottom * stride;
        std::memcpy(tmp.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, tmp.data(), stride);
    }
}

bool Image::saveToFile(const std::string& path, bool isToRGB) const {
    if (_data.empty()) {
        Log::print("image", "%s: nothing to save (empty image)", path.c_str());
        return false;
    }
    std::string ext = lowerExtension(path);
    if (ext == "png") return savePng(path, isToRGB, PngRows());
    if (ext == "jpg" || ext == "jpeg") return saveJpeg(path);
    Log::print("image", "%s: unknown picture extension (use .png or .jpg)", path.c_str());
    return false;
}

namespace {
// One pixel's colour made straight from premultiplied `in` into `out` (3 bytes); the encoder's
// rows and the in-place pass share it, so a saved photo and a straightened picture agree.
inline void straightRgb(const unsigned char* in, unsigned char* out) {
    const unsigned a = in[3];
    if (a == 0 || a == 255) {  // nothing to divide
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        return;
    }
    const float f = static_cast<float>(a) / 255.0f;
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<unsigned char>(std::min(255, static_cast<int>(in[c] / f)));
}
}  // namespace

void Image::unpremultiply(unsigned char* rgba, size_t count) {
    for (unsigned char *p = rgba, *end = rgba + count * 4; p != end; p += 4) straightRgb(p, p);
}

void Image::toPngRow(const unsigned char* rgba, int width, bool isToRGB, bool unpremultiplied,
                     unsigned char* out) {
    const size_t count = width > 0 ? static_cast<size_t>(width) : 0;
    if (!isToRGB) {
        std::memcpy(out, rgba, count * 4);
        if (unpremultiplied) unpremultiply(out, count);
    } else if (!unpremultiplied) {
        for (size_t x = 0; x < count; ++x, rgba += 4, out += 3) {
            out[0] = rgba[0];
            out[1] = rgba[1];
            out[2] = rgba[2];
        }
    } else {
        for (size_t x = 0; x < count; ++x, rgba += 4, out += 3) straightRgb(rgba, out);
    }
}

bool Image::savePng(const std::string& path, bool isToRGB, const PngRows& order) const {
    if (_data.empty()) {
        Log::print("image", "%s: nothing to save (empty image)", path.c_str());
        return false;
    }
    PngWriter writer;
    if (!writer.open(path, _width, _height, isToRGB)) return false;
    // One row of scratch when a row must be changed on its way to the encoder; otherwise the rows
    // go from the picture as they are.
    const bool converted = isToRGB || order.unpremultiply;
    const size_t inStride = static_cast<size_t>(_width) * 4;
    std::vector<unsigned char> row(converted ? static_cast<size_t>(writer.getRowBytes()) : 0);
    for (int y = 0; y < _height; ++y) {
        const unsigned char* in = _data.data() + (order.bottomUp ? _height - 1 - y : y) * inStride;
        if (converted) toPngRow(in, _width, isToRGB, order.unpremultiply, row.data());
        if (!writer.writeRow(converted ? row.data() : in)) break;
    }
    return writer.close();
}

bool Image::saveJpeg(const std::string& path) const {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        Log::print("image", "%s: cannot create the file", path.c_str());
        return false;
    }
    jpeg_compress_struct cinfo;
    JpegError err;
    err.name = &path;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    std::vector<unsigned char> row(static_cast<size_t>(_width) * 3);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::fclose(file);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = _width;
    cinfo.image_height = _height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const unsigned char* src = _data.data() + static_cast<size_t>(cinfo.next_scanline) * _width * 4;
        for (int x = 0; x < _width; ++x) {
            row[x * 3] = src[x * 4];
            row[x * 3 + 1] = src[x * 4 + 1];
            row[x * 3 + 2] = src[x * 4 + 2];
        }
        JSAMPROW rowPtr = row.data();
        jpeg_write_scanlines(&cinfo, &rowPtr, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    bool ok = std::fclose(file) == 0;
    if (!ok) Log::print("image", "%s: write failed", path.c_str());
    return ok;
}

}  // namespace engine
