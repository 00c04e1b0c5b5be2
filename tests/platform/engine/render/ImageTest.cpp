// Image decoding and saving: premultiplication, the per-thread switch, byte-exact PNG round
// trips, JPEG within tolerance, TIFF of the layouts writers use, and bad input.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "GLTestEnvironment.h"
#include "SampleFiles.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

// A 3 x 2 picture with varied alpha (straight, not premultiplied).
std::vector<unsigned char> samplePixels() {
    // The alphas are chosen for their edge cases: 255 and 0 at the ends, 1 and 254 right beside
    // them, and 128 and 64 between. The fully transparent pixel keeps a blue of 255, which shows
    // whether a decode preserves or wipes hidden colour.
    return {255, 0,   0,  255, 0,  255, 0,  128, 0,   0,   255, 0,
            200, 100, 50, 1,   10, 20,  30, 254, 255, 255, 255, 64};
}

// Owns one reference to a new Image and releases it on leaving the scope, also when a failed
// ASSERT returns early. Pass it by reference only: a copy would release the same image a second
// time.
struct ImageRef {
    Image* image = new Image();
    ~ImageRef() { image->release(); }
    Image* operator->() const { return image; }
};

// An 8 x 8 progressive JPEG (three scans of spectral selection and successive approximation).
const unsigned char kProgressiveJpeg[] = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00,
    0x01, 0x00, 0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x10, 0x0b, 0x0c, 0x0e, 0x0c, 0x0a, 0x10, 0x0e, 0x0d,
    0x0e, 0x12, 0x11, 0x10, 0x13, 0x18, 0x28, 0x1a, 0x18, 0x16, 0x16, 0x18, 0x31, 0x23, 0x25, 0x1d, 0x28,
    0x3a, 0x33, 0x3d, 0x3c, 0x39, 0x33, 0x38, 0x37, 0x40, 0x48, 0x5c, 0x4e, 0x40, 0x44, 0x57, 0x45, 0x37,
    0x38, 0x50, 0x6d, 0x51, 0x57, 0x5f, 0x62, 0x67, 0x68, 0x67, 0x3e, 0x4d, 0x71, 0x79, 0x70, 0x64, 0x78,
    0x5c, 0x65, 0x67, 0x63, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x11, 0x12, 0x12, 0x18, 0x15, 0x18, 0x2f, 0x1a,
    0x1a, 0x2f, 0x63, 0x42, 0x38, 0x42, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63,
    0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63,
    0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63,
    0x63, 0x63, 0x63, 0x63, 0x63, 0xff, 0xc2, 0x00, 0x11, 0x08, 0x00, 0x08, 0x00, 0x08, 0x03, 0x01, 0x11,
    0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xff, 0xc4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xc4, 0x00, 0x14, 0x01,
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04,
    0xff, 0xda, 0x00, 0x0c, 0x03, 0x01, 0x00, 0x02, 0x10, 0x03, 0x10, 0x00, 0x00, 0x01, 0x15, 0x9f, 0xff,
    0xc4, 0x00, 0x15, 0x10, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x13, 0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x05, 0x02, 0x8b, 0xff,
    0xc4, 0x00, 0x15, 0x11, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x13, 0xff, 0xda, 0x00, 0x08, 0x01, 0x03, 0x01, 0x01, 0x3f, 0x01, 0xb3, 0xff,
    0xc4, 0x00, 0x15, 0x11, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x13, 0xff, 0xda, 0x00, 0x08, 0x01, 0x02, 0x01, 0x01, 0x3f, 0x01, 0xab, 0xff,
    0xc4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x06, 0x3f, 0x02, 0x7f, 0xff, 0xc4,
    0x00, 0x15, 0x10, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x71, 0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3f, 0x21, 0x97, 0xff, 0xda,
    0x00, 0x0c, 0x03, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0x10, 0x1f, 0xff, 0xc4, 0x00, 0x15,
    0x11, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x71, 0xff, 0xda, 0x00, 0x08, 0x01, 0x03, 0x01, 0x01, 0x3f, 0x10, 0xb7, 0xff, 0xc4, 0x00, 0x14,
    0x11, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0xff, 0xda, 0x00, 0x08, 0x01, 0x02, 0x01, 0x01, 0x3f, 0x10, 0x3f, 0xff, 0xc4, 0x00, 0x14, 0x10,
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3f, 0x10, 0x5f, 0xff, 0xd9,
};

// Returns the sample with another size written into its frame header. The compressed data stays
// that of the small picture, so the file claims far more pixels than it carries.
std::string progressiveJpeg(unsigned width, unsigned height) {
    std::string bytes(reinterpret_cast<const char*>(kProgressiveJpeg), sizeof kProgressiveJpeg);
    // After the two marker bytes come a two-byte length and one byte of precision, which puts the
    // height at offset 5 and the width at offset 7, high byte first. 16384 is written as 0x40,
    // 0x00.
    const size_t sof = bytes.find("\xFF\xC2");
    bytes[sof + 5] = static_cast<char>(height >> 8);
    bytes[sof + 6] = static_cast<char>(height);
    bytes[sof + 7] = static_cast<char>(width >> 8);
    bytes[sof + 8] = static_cast<char>(width);
    return bytes;
}

// Computes the checksum PNG requires at the end of a chunk, bit by bit and without a table, since
// the inputs here are only a few bytes long.
uint32_t crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        // 0u - (crc & 1) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is applied exactly when a 1 is shifted out, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// PNG stores its integers with the high byte first; each cast keeps just the lowest eight bits of
// the shifted value.
std::string bigEndian(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::string pngChunk(const std::string& type, const std::string& data) {
    // The length counts the data alone, while the checksum covers type and data. With both
    // correct, a decoder has no reason to stop at the chunk framing and gets as far as the claims
    // inside.
    return bigEndian(static_cast<uint32_t>(data.size())) + type + data + bigEndian(crc32(type + data));
}

// A PNG that is all header: 8-bit RGBA of the given size, an empty data chunk and the end.
std::string headerOnlyPng(uint32_t width, uint32_t height) {
    // Bit depth 8 and colour type 6 (RGBA), then zeros for compression, filter and interlacing.
    // The explicit length is needed because the literal contains zero bytes.
    const std::string ihdr = bigEndian(width) + bigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", "") +
           pngChunk("IEND", "");
}

// Decodes from memory and also checks that success and a non-empty image go together, so a refused
// picture cannot leave pixels behind.
bool decodes(const std::string& bytes) {
    ImageRef image;
    const bool ok =
        image->initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    EXPECT_EQ(ok, !image->isEmpty());
    return ok;
}

TEST(ImageTest, PngRoundTripIsByteExactWithThePremultiplySwitchOff) {
    const std::string dir = testing_support::makeTempDir("render-image");
    auto pixels = samplePixels();
    ImageRef src;
    ASSERT_TRUE(src->initWithRawData(pixels.data(), 3, 2, false));
    ASSERT_TRUE(src->saveToFile(dir + "pic.png", false));

    ImageRef stored;
    // Switched off for this one load only. The load is checked with EXPECT, not ASSERT, because an
    // early return would skip the next line and leave the switch off for the tests that follow.
    Image::setPNGPremultipliedAlphaEnabled(false);
    EXPECT_TRUE(stored->initWithImageFile(dir + "pic.png"));
    Image::setPNGPremultipliedAlphaEnabled(true);
    // Must stop the test on a mismatch, since the memcmp below reads pixels.size() bytes from the
    // decoded buffer.
    ASSERT_EQ(stored->getDataLen(), pixels.size());
    EXPECT_EQ(0, std::memcmp(stored->getData(), pixels.data(), pixels.size()));
    EXPECT_TRUE(stored->hasPremultipliedAlpha());  // flagged although kept as stored
    EXPECT_TRUE(stored->hasAlpha());

    // The default decode premultiplies: c' = round(c * a / 255).
    ImageRef premultiplied;
    ASSERT_TRUE(premultiplied->initWithImageFile(dir + "pic.png"));
    EXPECT_EQ(premultiplied->getPixel(1, 0), Color4B(0, 128, 0, 128));
    // With alpha 0 the stored blue of 255 is gone after premultiplying; only the decode above
    // could return it.
    EXPECT_EQ(premultiplied->getPixel(2, 0), Color4B(0, 0, 0, 0));
    // 200 x 1 / 255 = 0.78 rounds up to 1, while 100 and 50 give 0.39 and 0.20 and round down to
    // 0.
    EXPECT_EQ(premultiplied->getPixel(0, 1), Color4B(1, 0, 0, 1));
    EXPECT_EQ(premultiplied->getPixel(1, 1), Color4B(10, 20, 30, 254));
    EXPECT_EQ(premultiplied->getPixel(2, 1), Color4B(64, 64, 64, 64));
    EXPECT_EQ(premultiplied->getFileFormat(), Image::Format::Png);

    // The RGB flag drops alpha: the picture reads back opaque.
    ASSERT_TRUE(src->saveToFile(dir + "rgb.PNG", true));
    // The upper-case extension also has to be recognised when saving.
    ImageRef rgb;
    ASSERT_TRUE(rgb->initWithImageFile(dir + "rgb.PNG"));
    EXPECT_FALSE(rgb->hasAlpha());
    // The source was straight, so its green of 255 is written undivided and unscaled, and the
    // alpha of 128 is simply lost.
    EXPECT_EQ(rgb->getPixel(1, 0), Color4B(0, 255, 0, 255));
}

// A read-back saved with its rows turned while encoding (bottom row first, un-premultiplied)
// writes the same file as the picture flipped and divided in passes of their own beforehand.
TEST(ImageTest, PngRowsTurnedWhileEncodingMatchTheWholePicturePasses) {
    const std::string dir = testing_support::makeTempDir("render-image-rows");
    // Premultiplied as a render texture holds it, with a channel above its alpha (additive blend).
    const std::vector<unsigned char> readBack = {10, 20, 30, 255, 0,  0,  0,  0,   100, 50, 25, 128,
                                                 1,  0,  0,  1,   90, 80, 70, 254, 200, 10, 0,  64};
    auto fileBytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // Both channel counts are run because the encoder has to turn and divide its rows in either
    // layout.
    for (bool rgb : {true, false}) {
        SCOPED_TRACE(rgb ? "rgb" : "rgba");
        ImageRef passes;
        ASSERT_TRUE(passes->initWithRawData(readBack.data(), 3, 2, true));
        passes->flipVertical();
        // The second argument counts pixels, not bytes: 3 x 2 = 6.
        Image::unpremultiply(passes->getData(), 6);
        ASSERT_TRUE(passes->saveToFile(dir + "passes.png", rgb));

        ImageRef rows;
        ASSERT_TRUE(rows->initWithRawData(readBack.data(), 3, 2, true));
        Image::PngRows order;
        order.bottomUp = true;
        order.unpremultiply = true;
        ASSERT_TRUE(rows->savePng(dir + "rows.png", rgb, order));
        EXPECT_EQ(fileBytes(dir + "rows.png"), fileBytes(dir + "passes.png"));
        // The picture itself is left as it was.
        EXPECT_EQ(0, std::memcmp(rows->getData(), readBack.data(), readBack.size()));
    }
    // The division itself: kept where alpha is 0 or 255, truncated, saturated above alpha.
    ImageRef straight;
    ASSERT_TRUE(straight->initWithRawData(readBack.data(), 3, 2, true));
    Image::unpremultiply(straight->getData(), 6);
    EXPECT_EQ(straight->getPixel(0, 0), Color4B(10, 20, 30, 255));
    EXPECT_EQ(straight->getPixel(1, 0), Color4B(0, 0, 0, 0));
    // 100 x 255 / 128 = 199.2, 50 gives 99.6 and 25 gives 49.8; dropping the fractions leaves 199,
    // 99 and 49. Rounding would have given 100 and 50 for the last two.
    EXPECT_EQ(straight->getPixel(2, 0), Color4B(199, 99, 49, 128));
    EXPECT_EQ(straight->getPixel(0, 1), Color4B(254, 0, 0, 1));  // 1 / (1 / 255.0f) truncates
    // 200 x 255 / 64 is about 797 and is held at 255 instead of wrapping, while 10 gives 39.8 and
    // is cut to 39.
    EXPECT_EQ(straight->getPixel(2, 1), Color4B(255, 39, 0, 64));
    ImageRef empty;
    EXPECT_FALSE(empty->savePng(dir + "empty.png", true, Image::PngRows()));
}

TEST(ImageTest, JpegRoundTripIsApproximateAndOpaque) {
    const std::string dir = testing_support::makeTempDir("render-jpeg");
    // One flat colour over 16 x 16 pixels leaves the lossy compression little to change, so a
    // tolerance of 6 per channel is enough.
    std::vector<unsigned char> px;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) px.insert(px.end(), {200, 60, 30, 255});
    ImageRef src;
    ASSERT_TRUE(src->initWithRawData(px.data(), 16, 16, false));
    ASSERT_TRUE(src->saveToFile(dir + "pic.jpg"));
    ImageRef back;
    ASSERT_TRUE(back->initWithImageFile(dir + "pic.jpg"));
    EXPECT_EQ(back->getFileFormat(), Image::Format::Jpeg);
    // The format has no alpha channel, so nothing was multiplied and the flag stays false, unlike
    // for a PNG.
    EXPECT_FALSE(back->hasPremultipliedAlpha());
    EXPECT_TRUE(render_test::near(back->getPixel(8, 8), Color4B(200, 60, 30, 255), 6));
}

// Tests isOpaque for pictures from the decoders, where the answer depends on the file, and for raw
// pixels, where it depends on a scan. The second half changes one image step by step and asks
// again after each change.
TEST(ImageTest, OpacityIsNotedByTheDecoderAndForgottenWhenPixelsAreWritten) {
    const std::string dir = testing_support::makeTempDir("render-opacity");
    // 4 x 3, every alpha 255 but for the given pixel (last one: the row-wise note must reach it).
    auto picture = [](int translucentAt) {
        // A negative index leaves the picture fully opaque. Otherwise the alpha byte of that pixel
        // becomes 254, the smallest possible departure from opaque, which a check with any slack
        // would miss.
        std::vector<unsigned char> px(4 * 3 * 4, 255);
        if (translucentAt >= 0) px[translucentAt * 4 + 3] = 254;
        return px;
    };
    struct Case {
        const char* name;
        std::vector<unsigned char> pixels;
        const char* file;  // null: raw data, scanned when asked
        bool isToRGB;
        bool opaque;
    };
    // The RGB and JPEG cases contain a translucent pixel on purpose: these files store no alpha,
    // so the picture must come back opaque.
    const Case cases[] = {
        {"opaque RGBA PNG", picture(-1), "a.png", false, true},
        {"RGBA PNG, last pixel 254", picture(11), "b.png", false, false},
        {"RGBA PNG, first pixel 254", picture(0), "c.png", false, false},
        {"RGB PNG", picture(5), "d.png", true, true},
        {"JPEG", picture(5), "e.jpg", true, true},
        {"raw opaque", picture(-1), nullptr, false, true},
        {"raw with one 254", picture(7), nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRef image;
        ASSERT_TRUE(image->initWithRawData(c.pixels.data(), 4, 3, false));
        // For a file case the same object first holds the raw pixels and then decodes its own
        // saved file, so the answer has to come from the new content and not from the old.
        if (c.file) {
            ASSERT_TRUE(image->saveToFile(dir + c.file, c.isToRGB));
            ASSERT_TRUE(image->initWithImageFile(dir + c.file));
        }
        EXPECT_EQ(image->isOpaque(), c.opaque);
    }

    ImageRef image;
    // An empty image has no translucent pixel, yet it must not count as opaque.
    EXPECT_FALSE(image->isOpaque());  // empty
    const auto px = picture(-1);
    ASSERT_TRUE(image->initWithRawData(px.data(), 4, 3, false));
    // Asking before the write matters: it gives the image the chance to remember "opaque", which
    // the following setPixel has to undo.
    ASSERT_TRUE(image->isOpaque());
    image->setPixel(2, 1, Color4B(0, 0, 0, 10));
    EXPECT_FALSE(image->isOpaque());
    image->setPixel(2, 1, Color4B(0, 0, 0, 255));
    EXPECT_TRUE(image->isOpaque());
    // Index 3 is the alpha of the first pixel. The image cannot see this write happen, so handing
    // out the writable pointer must itself discard a remembered answer.
    image->getData()[3] = 0;  // written through the writable view
    EXPECT_FALSE(image->isOpaque());
}

// Prepares one damaged file per kind of failure from a good PNG, then expects the same from each
// load: false, an empty image and a log line naming the file. Saving and texture creation are
// checked for refusals at the end.
TEST(ImageTest, BadInputGivesFalseAndALogLine) {
    const std::string dir = testing_support::makeTempDir("render-bad");
    auto pixels = samplePixels();
    ImageRef good;
    good->initWithRawData(pixels.data(), 3, 2, false);
    ASSERT_TRUE(good->saveToFile(dir + "good.png", false));
    std::ifstream in(dir + "good.png", std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(dir + "truncated.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::string corrupt = bytes;
    // Byte 40 lies past the 8-byte signature and the 25-byte IHDR chunk, and the last 12 bytes are
    // the IEND chunk. The damage therefore falls between an intact start and an intact end.
    for (size_t i = 40; i < corrupt.size() - 12; ++i) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    std::ofstream(dir + "corrupt.png", std::ios::binary) << corrupt;
    std::ofstream(dir + "text.png") << "this is not a picture at all";
    std::ofstream(dir + "empty.png");
    // Starts with JPEG markers and goes on as plain text: 4 + 15 = 19 bytes.
    std::ofstream(dir + "broken.jpg", std::ios::binary) << std::string("\xFF\xD8\xFF\xE0garbage-garbage", 19);

    Log::setEchoToStderr(false);
    for (const char* name :
         {"missing.png", "truncated.png", "corrupt.png", "text.png", "empty.png", "broken.jpg"}) {
        SCOPED_TRACE(name);
        Log::clear();
        ImageRef img;
        EXPECT_FALSE(img->initWithImageFile(dir + name));
        EXPECT_TRUE(img->isEmpty());
        EXPECT_TRUE(Log::contains(name));
    }
    Log::clear();
    EXPECT_FALSE(good->saveToFile(dir + "pic.bmp"));
    EXPECT_TRUE(Log::contains("unknown picture extension"));
    // Saving does not create missing directories; it reports the failure to the caller.
    EXPECT_FALSE(good->saveToFile(dir + "no-such-dir/pic.png"));
    ImageRef empty;
    EXPECT_FALSE(empty->saveToFile(dir + "e.png"));
    Texture2D* tex = new Texture2D();
    EXPECT_FALSE(tex->initWithImage(empty.image));
    tex->release();
    Log::setEchoToStderr(true);
}

TEST(ImageTest, ProgressiveJpegDecodesAndItsClaimedSizeIsCheckedBeforeDecompression) {
    ImageRef small;
    // Shows first that the untouched sample decodes, so the refusals below can be put down to the
    // changed size alone.
    ASSERT_TRUE(small->initWithImageData(kProgressiveJpeg, sizeof kProgressiveJpeg));
    EXPECT_EQ(small->getWidth(), 8);
    EXPECT_NEAR(small->getPixel(3, 0).r, 200, 8);

    Log::setEchoToStderr(false);
    // Five hundred bytes claiming 16384 x 16384 once made libjpeg take gigabytes for coefficients
    // before the size was looked at.
    Log::clear();
    // 16384 x 16384 is 268,435,456 pixels, or 1 GiB as RGBA, and must be turned down on the
    // header's word.
    EXPECT_FALSE(decodes(progressiveJpeg(16384, 16384)));
    EXPECT_TRUE(Log::contains("unsupported JPEG size 16384x16384"));
    // Within the pixel budget, but its coefficients need more than libjpeg may take.
    Log::clear();
    // A quarter of the pixels above, so this passes the size check and has to be stopped later,
    // inside the JPEG library, which is why another message is expected.
    EXPECT_FALSE(decodes(progressiveJpeg(8192, 8192)));
    EXPECT_TRUE(Log::contains("JPEG failed"));
    Log::setEchoToStderr(true);
}

TEST(ImageTest, PngThatCannotHoldItsRowsIsRefusedBeforeItsPixelsAreTaken) {
    Log::setEchoToStderr(false);
    // A gigabyte of pixels claimed by a 57-byte file was once taken and cleared before the data
    // was found missing; now pictures beyond the pixel budget are refused from the header, and
    // those within it from the file's length.
    for (uint32_t side : {16385u, 16384u}) {
        Log::clear();
        EXPECT_FALSE(decodes(headerOnlyPng(side, side)));
        EXPECT_TRUE(Log::contains("unsupported picture size"));
    }
    Log::clear();
    // The rows would take 8192 x (1 + 8192 x 4) bytes, about 268 million, before compression.
    // Deflate shrinks data by at most about 1032 to 1, so 57 bytes cannot hold them.
    EXPECT_FALSE(decodes(headerOnlyPng(8192, 8192)));
    EXPECT_TRUE(Log::contains("claims more rows than the file can hold"));
    // Small enough to be plausible: the rows are decoded one by one until the data runs out.
    Log::clear();
    // Four rows of 1 + 16 bytes make only 68 bytes, which a file of this length could hold in
    // compressed form, so the length check lets it through and the empty data chunk is noticed
    // while decoding.
    EXPECT_FALSE(decodes(headerOnlyPng(4, 4)));
    EXPECT_TRUE(Log::contains("PNG decode failed"));
    Log::setEchoToStderr(true);
}

// Straight-alpha colours that differ from pixel to pixel, so that a misplaced row or column shows.
Color4B patterned(int x, int y) {
    // The casts wrap modulo 256: y = 16 gives 272, stored as 16. Alpha stays within 56..255, so no
    // pixel is fully transparent and premultiplying cannot wipe out the differences between
    // neighbours.
    return Color4B(static_cast<uint8_t>(x * 13), static_cast<uint8_t>(y * 17),
                   static_cast<uint8_t>((x + y) * 7), static_cast<uint8_t>(255 - (x * 3 + y * 5) % 200));
}

uint8_t premultiplied(unsigned c, unsigned a) {
    // Adding 127 before the integer division rounds to the nearest value, and an odd divisor
    // leaves no ties. For c = 1, alpha 128 gives 255 / 255 = 1, while alpha 127 gives 254 / 255 =
    // 0.
    return static_cast<uint8_t>((c * a + 127) / 255);
}

// Each colour byte of every alpha: the decoder premultiplies row by row, in a word at a time, and
// must round every (c, a) pair exactly as round(c * a / 255).
TEST(ImageTest, PngDecodePremultipliesEveryColourAndAlphaExactly) {
    const std::string dir = testing_support::makeTempDir("render-image");
    // One pixel for each pair: the column is the colour and the row is the alpha.
    std::vector<unsigned char> pixels(256 * 256 * 4);
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned c = 0; c < 256; ++c) {
            unsigned char* p = &pixels[(a * 256 + c) * 4];
            p[0] = static_cast<unsigned char>(c);
            // 255 - c and c ^ 0x5A each run through all 256 values as c does, so every pair occurs
            // in all three channels, and the channels differ enough to expose a swap.
            p[1] = static_cast<unsigned char>(255 - c);
            p[2] = static_cast<unsigned char>(c ^ 0x5A);
            p[3] = static_cast<unsigned char>(a);
        }
    ImageRef src;
    ASSERT_TRUE(src->initWithRawData(pixels.data(), 256, 256, false));
    ASSERT_TRUE(src->saveToFile(dir + "all.png", false));
    ImageRef decoded;
    ASSERT_TRUE(decoded->initWithImageFile(dir + "all.png"));
    int wrong = 0;
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned c = 0; c < 256; ++c) {
            const Color4B want(premultiplied(c, a), premultiplied(255 - c, a), premultiplied(c ^ 0x5A, a),
                               static_cast<uint8_t>(a));
            const Color4B got = decoded->getPixel(static_cast<int>(c), static_cast<int>(a));
            // Mismatches are counted in full but only the first five are printed; a systematic
            // error could otherwise report up to 65536 pixels. The && keeps the counter still for
            // matching pixels.
            if (!(got == want) && ++wrong <= 5)
                ADD_FAILURE() << "c " << c << " a " << a << ": " << int(got.r) << " " << int(got.g) << " "
                              << int(got.b);
        }
    EXPECT_EQ(wrong, 0);
}

TEST(ImageTest, TiffOfEveryCommonLayoutDecodesPremultipliedWithItsTopRowFirst) {
    struct Case {
        const char* what;
        render_test::TiffPicture picture;
    };
    // 20 x 18: neither the strips of 5 rows nor the 16-pixel tiles divide it.
    const Case cases[] = {
        {"RGBA, alpha unassociated, uncompressed strips of 5 rows",
         {20, 18, 4, COMPRESSION_NONE, false, 0, 5, {}}},
        {"RGBA, alpha associated, LZW", {20, 18, 4, COMPRESSION_LZW, true, 0, 0, {}}},
        {"RGBA in deflated tiles", {20, 18, 4, COMPRESSION_ADOBE_DEFLATE, false, 16, 0, {}}},
        {"RGB, PackBits", {20, 18, 3, COMPRESSION_PACKBITS, false, 0, 0, {}}},
        {"grey and alpha, LZW", {20, 18, 2, COMPRESSION_LZW, false, 0, 0, {}}},
        {"grey, uncompressed strips of one row", {20, 18, 1, COMPRESSION_NONE, false, 0, 1, {}}},
    };
    // Copied from the const table so that the pixel function can be filled in for the encoder
    // below.
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        c.picture.pixel = patterned;
        const std::vector<unsigned char> bytes = render_test::encodeTiff(c.picture);
        ImageRef image;
        ASSERT_TRUE(image->initWithImageData(bytes.data(), bytes.size(), "picture.tif"));
        EXPECT_EQ(image->getFileFormat(), Image::Format::Tiff);
        ASSERT_EQ(image->getWidth(), 20);
        ASSERT_EQ(image->getHeight(), 18);
        // Two samples are grey and alpha, four are RGBA, so an even count means that the file
        // carries alpha.
        const bool alpha = c.picture.samples % 2 == 0;
        EXPECT_EQ(image->hasAlpha(), alpha);
        EXPECT_TRUE(image->hasPremultipliedAlpha());
        int wrong = 0;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 20; ++x) {
                const Color4B s = patterned(x, y);
                // Without an alpha sample the picture reads back as opaque, and premultiplying by
                // 255 leaves its colours as they are.
                const unsigned a = alpha ? s.a : 255;
                // A grey file carries only the pattern's red value, which the decoder has to
                // spread over all three colour channels.
                const Color4B expected =
                    c.picture.samples >= 3
                        ? Color4B(premultiplied(s.r, a), premultiplied(s.g, a), premultiplied(s.b, a), a)
                        : Color4B(premultiplied(s.r, a), premultiplied(s.r, a), premultiplied(s.r, a), a);
                // Reports the position of the first wrong pixel only, as that usually shows
                // whether a row, a strip or a tile went astray; the total follows below.
                if (image->getPixel(x, y) != expected && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at " << x << ", " << y;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// A little-endian TIFF of one grey 8-bit strip: header, one directory of nine entries, `data`.
// `stripOffset` 0 places the strip right after the directory.
std::string handMadeTiff(uint32_t width, uint32_t height, uint16_t compression, uint32_t stripOffset,
                         uint32_t stripBytes, const std::string& data, uint16_t photometric = 1) {
    // Writes the lowest n bytes of a value, low byte first: le(1000, 2) gives E8 03.
    auto le = [](uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
        return s;
    };
    // 8 bytes of header, 2 for the entry count, nine entries of 12 and 4 for the next directory's
    // offset put the data at byte 122. Adding an entry means changing the 9 here and the count
    // written below.
    const uint32_t dataAt = 8 + 2 + 9 * 12 + 4;
    auto entry = [&](uint16_t tag, bool isLong, uint32_t value) {
        // Type 4 is a 32-bit and type 3 a 16-bit integer, with one value each. A short sits in the
        // first two of the four value bytes, which is where the little-endian form of a small
        // number puts it.
        return le(tag, 2) + le(isLong ? 4 : 3, 2) + le(1, 4) + le(value, 4);
    };
    // The entries stand in ascending tag order, as TIFF requires. Rows per strip equals the
    // height, so the single strip claims the whole picture.
    return std::string("II*\0", 4) + le(8, 4) + le(9, 2) + entry(256, true, width) +
           entry(257, true, height) + entry(258, false, 8) + entry(259, false, compression) +
           entry(262, false, photometric) + entry(273, true, stripOffset ? stripOffset : dataAt) +
           entry(277, false, 1) + entry(278, true, height) + entry(279, true, stripBytes) + le(0, 4) + data;
}

TEST(ImageTest, DamagedTiffIsRefusedBeforeItsPixelsAreTaken) {
    render_test::TiffPicture lzw{16, 16, 4, COMPRESSION_LZW, false, 0, 0, patterned};
    const std::vector<unsigned char> good = render_test::encodeTiff(lzw);
    const std::string goodBytes(good.begin(), good.end());
    // The eight header bytes stay as they are, so the file still opens as a TIFF and the fault
    // shows up later, in the strip data.
    std::string scrambled = goodBytes;
    // libtiff writes the strips first, the directory last.
    for (size_t i = 8; i < 8 + 200; ++i) scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5A);
    struct Case {
        const char* what;
        std::string bytes;
        // A fragment of the message that tells which check refused the file. Where it is just
        // "TIFF", the case does not pin down the exact reason.
        const char* logged;
    };
    // The hand-made files are 122 + 4 = 126 bytes long, so an offset of 1000 or a length of 100000
    // leaves the data. The missing directory is likewise claimed at offset 1000 of a 15-byte file.
    // Cutting a file in half loses its directory, which libtiff writes last.
    const Case cases[] = {
        {"a strip that starts beyond the data", handMadeTiff(2, 2, COMPRESSION_NONE, 1000, 4, "abcd"),
         "lies outside the data"},
        {"a compressed strip longer than the data", handMadeTiff(2, 2, COMPRESSION_LZW, 0, 100000, "abcd"),
         "lies outside the data"},
        {"8192 x 8192 pixels claimed by four compressed bytes",
         handMadeTiff(8192, 8192, COMPRESSION_LZW, 0, 4, "abcd"),
         "claims more pixels than its data can hold"},
        {"a picture beyond the pixel budget", handMadeTiff(16385, 4, COMPRESSION_LZW, 0, 4, "abcd"),
         "unsupported TIFF size"},
        {"a colour space the reader has no conversion for",
         handMadeTiff(2, 2, COMPRESSION_NONE, 0, 4, "abcd", 5), "unsupported TIFF layout"},
        {"a directory beyond the end of the file", std::string("II*\0\xE8\x03\0\0", 8) + "padding", "TIFF"},
        {"the first half of a file", goodBytes.substr(0, goodBytes.size() / 2), "TIFF"},
        {"scrambled compressed data", scrambled, "TIFF"},
    };
    Log::setEchoToStderr(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::clear();
        ImageRef image;
        EXPECT_FALSE(image->initWithImageData(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                              c.bytes.size(), "damaged.tif"));
        EXPECT_TRUE(image->isEmpty());
        // The name passed along with the bytes has to appear in the log even though no such file
        // exists.
        EXPECT_TRUE(Log::contains("damaged.tif"));
        EXPECT_TRUE(Log::contains(c.logged));
    }
    Log::setEchoToStderr(true);
}

// Each "off" must be paired with an "on" from the same thread: the first takes the lock, further
// ones nest, and the last "on" lets other threads in. The main thread switches off twice and on
// once before the second thread starts, so it still holds one level.
TEST(ImageTest, PremultiplySwitchIsPerThreadAndHeldUnderALock) {
    Image::setPNGPremultipliedAlphaEnabled(false);
    EXPECT_FALSE(Image::isPNGPremultipliedAlphaEnabled());
    // Re-entrant on the same thread.
    Image::setPNGPremultipliedAlphaEnabled(false);
    Image::setPNGPremultipliedAlphaEnabled(true);

    // Atomic because the main thread reads it while the other thread may be writing. The plain
    // bool beside it is read only after join.
    std::atomic<bool> otherSwitchedOff{false};
    bool otherSawDefault = false;
    std::thread other([&] {
        // Reading does not wait for the lock, and it shows this thread's own default of true
        // although the main thread has premultiplying switched off.
        otherSawDefault = Image::isPNGPremultipliedAlphaEnabled();
        Image::setPNGPremultipliedAlphaEnabled(false);  // waits for the main thread's "on"
        otherSwitchedOff = true;
        Image::setPNGPremultipliedAlphaEnabled(true);
    });
    // Gives the other thread time to reach its blocked call. If it runs late the next check still
    // passes, so a slow machine cannot make the test fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherSwitchedOff);
    // The second "on" matches the first "off" and releases the lock. It must come before join,
    // because the other thread cannot finish until then.
    Image::setPNGPremultipliedAlphaEnabled(true);
    other.join();
    EXPECT_TRUE(otherSwitchedOff);
    EXPECT_TRUE(otherSawDefault);
    EXPECT_TRUE(Image::isPNGPremultipliedAlphaEnabled());
}

}  // namespace
