/*
 * Produces encoded sample data for render tests: base64 text, zlib or gzip streams, and 8-bit TIFF
 * pictures. The three encoders are independent and share no state. The first two work purely on
 * byte vectors, while the TIFF one fills a sample buffer from a pixel callback, writes it to a
 * temporary file through libtiff and reads that file back. Library failures are reported as gtest
 * expectations, so the test is marked failed while the function runs on, except that a TIFF that
 * can't be opened returns empty bytes.
 */
#include "SampleFiles.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

#include "support/TestPaths.h"

namespace render_test {

std::string base64(const std::vector<unsigned char>& in) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t val = 0;
    // bits is the number of unread bits in val less 6, so a digit is ready whenever it is not
    // negative. The byte 77 gives bits 2 and digit 77 >> 2 = 19, 'T', leaving bits at -4.
    int bits = -6;
    for (unsigned char c : in) {
        val = ((val << 8) + c) & 0xFFFFFFu;
        bits += 8;
        while (bits >= 0) {
            out.push_back(k[(val >> bits) & 0x3F]);
            bits -= 6;
        }
    }
    // One or two bytes over leave 2 or 4 bits, filled up with zeros into a last digit: for 77, (77
    // << 8) >> 4 has low six bits 16, 'Q', and padding makes TQ==.
    if (bits > -6) out.push_back(k[((val << 8) >> (bits + 8)) & 0x3F]);
    while (out.size() % 4) out.push_back('=');
    return out;
}

std::vector<unsigned char> deflate(const std::vector<unsigned char>& bytes, bool gzip) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY),
              Z_OK);
    // Room for the worst case lets the single Z_FINISH call below end the stream.
    std::vector<unsigned char> out(deflateBound(&zs, bytes.size()));
    zs.next_in = const_cast<unsigned char*>(bytes.data());
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(::deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::vector<unsigned char> encodeTiff(const TiffPicture& p) {
    const std::string path = testing_support::makeTempDir("render-tiff") + "picture.tif";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(tif, nullptr);
    if (!tif) return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(p.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(p.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.samples);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
    const bool alpha = p.samples == 2 || p.samples == 4;
    if (alpha) {
        const uint16_t kind = p.associatedAlpha ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    if (p.tileSide > 0) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, p.tileSide);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, p.tileSide);
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
                     p.rowsPerStrip > 0 ? p.rowsPerStrip : TIFFDefaultStripSize(tif, 0));
    }
    // Rows of samples, padded to whole tiles when tiled.
    const int w = p.tileSide > 0 ? (p.width + p.tileSide - 1) / p.tileSide * p.tileSide : p.width;
    // 20 rows with 16-pixel tiles round up to 32; the padding samples stay zero.
    const int h = p.tileSide > 0 ? (p.height + p.tileSide - 1) / p.tileSide * p.tileSide : p.height;
    std::vector<unsigned char> samples(static_cast<size_t>(w) * h * p.samples);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            engine::Color4B c = p.pixel(x, y);
            // Adding 127 rounds to nearest: 200 at alpha 128 is stored as 25727 / 255 = 100.
            auto stored = [&](unsigned v) {
                return static_cast<unsigned char>(p.associatedAlpha ? (v * c.a + 127) / 255 : v);
            };
            unsigned char* s = &samples[(static_cast<size_t>(y) * w + x) * p.samples];
            if (p.samples >= 3) {
                s[0] = stored(c.r), s[1] = stored(c.g), s[2] = stored(c.b);
            } else {
                s[0] = stored(c.r);
            }
            if (alpha) s[p.samples - 1] = c.a;
        }
    const size_t stride = static_cast<size_t>(w) * p.samples;
    if (p.tileSide > 0) {
        std::vector<unsigned char> tile(static_cast<size_t>(p.tileSide) * p.tileSide * p.samples);
        const size_t tileStride = static_cast<size_t>(p.tileSide) * p.samples;
        for (int ty = 0; ty < h; ty += p.tileSide)
            for (int tx = 0; tx < w; tx += p.tileSide) {
                // libtiff takes a tile as one contiguous block, so its rows are gathered from the
                // wider picture rows.
                for (int y = 0; y < p.tileSide; ++y)
                    std::copy_n(&samples[(ty + y) * stride + tx * p.samples], tileStride,
                                &tile[y * tileStride]);
                EXPECT_GE(TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0), 0);
            }
    } else {
        for (int y = 0; y < p.height; ++y) EXPECT_EQ(TIFFWriteScanline(tif, &samples[y * stride], y, 0), 1);
    }
    // Closing writes out the remaining data and the directory, so it must come before reading
    // back.
    TIFFClose(tif);
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace render_test
