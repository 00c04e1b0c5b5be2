/*
 * Compresses a raster into PNG bytes held in memory. libpng hands over its output in pieces, and a
 * callback appends them to the result vector.
 */
#include "PngWriter.h"

#include <png.h>

#include <cstdio>

namespace assetgen {

namespace {
// The io pointer is the vector that encode() registered with png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void noFlush(png_structp) {}
}  // namespace

std::vector<unsigned char> PngWriter::encode(const Raster& raster, const std::string& name) {
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Also reached when only the info struct failed; destroying a null png does nothing.
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fprintf(stderr, "assetgen: libpng did not start for %s\n", name.c_str());
        return {};
    }
    // libpng reports errors by jumping back here, so this must be set before the calls below, and
    // the partial output is discarded.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fprintf(stderr, "assetgen: PNG encoding failed for %s\n", name.c_str());
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(raster.width()),
                 static_cast<png_uint_32>(raster.height()), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const auto& pixels = raster.pixels();
    for (int y = 0; y < raster.height(); ++y) {
        // Rows are packed without padding: at a width of 64, row 2 starts at byte 512. The cast
        // only suits libpng's signature.
        png_write_row(png, const_cast<png_bytep>(&pixels[static_cast<size_t>(y) * raster.width() * 4]));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace assetgen
