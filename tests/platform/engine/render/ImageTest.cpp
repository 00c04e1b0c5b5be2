// Image decoding and saving: premultiplication, the per-thread switch, byte-exact PNG round
// trips, JPEG within tolerance, and bad input.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "GLTestEnvironment.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

// A 3 x 2 picture with varied alpha (straight, not premultiplied).
std::vector<unsigned char> samplePixels() {
    return {255, 0,   0,  255, 0,  255, 0,  128, 0,   0,   255, 0,
            200, 100, 50, 1,   10, 20,  30, 254, 255, 255, 255, 64};
}

struct ImageRef {
    Image* image = new Image();
    ~ImageRef() { image->release(); }
    Image* operator->() const { return image; }
};

TEST(ImageTest, PngRoundTripIsByteExactWithThePremultiplySwitchOff) {
    const std::string dir = testing_support::makeTempDir("render-image");
    auto pixels = samplePixels();
    ImageRef src;
    ASSERT_TRUE(src->initWithRawData(pixels.data(), 3, 2, false));
    ASSERT_TRUE(src->saveToFile(dir + "pic.png", false));

    ImageRef stored;
    Image::setPNGPremultipliedAlphaEnabled(false);
    EXPECT_TRUE(stored->initWithImageFile(dir + "pic.png"));
    Image::setPNGPremultipliedAlphaEnabled(true);
    ASSERT_EQ(stored->getDataLen(), pixels.size());
    EXPECT_EQ(0, std::memcmp(stored->getData(), pixels.data(), pixels.size()));
    EXPECT_TRUE(stored->hasPremultipliedAlpha());  // flagged although kept as stored
    EXPECT_TRUE(stored->hasAlpha());

    // The default decode premultiplies: c' = round(c * a / 255).
    ImageRef premultiplied;
    ASSERT_TRUE(premultiplied->initWithImageFile(dir + "pic.png"));
    EXPECT_EQ(premultiplied->getPixel(1, 0), Color4B(0, 128, 0, 128));
    EXPECT_EQ(premultiplied->getPixel(2, 0), Color4B(0, 0, 0, 0));
    EXPECT_EQ(premultiplied->getPixel(0, 1), Color4B(1, 0, 0, 1));
    EXPECT_EQ(premultiplied->getPixel(1, 1), Color4B(10, 20, 30, 254));
    EXPECT_EQ(premultiplied->getPixel(2, 1), Color4B(64, 64, 64, 64));
    EXPECT_EQ(premultiplied->getFileFormat(), Image::Format::Png);

    // The RGB flag drops alpha: the picture reads back opaque.
    ASSERT_TRUE(src->saveToFile(dir + "rgb.PNG", true));
    ImageRef rgb;
    ASSERT_TRUE(rgb->initWithImageFile(dir + "rgb.PNG"));
    EXPECT_FALSE(rgb->hasAlpha());
    EXPECT_EQ(rgb->getPixel(1, 0), Color4B(0, 255, 0, 255));
}

TEST(ImageTest, JpegRoundTripIsApproximateAndOpaque) {
    const std::string dir = testing_support::makeTempDir("render-jpeg");
    std::vector<unsigned char> px;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) px.insert(px.end(), {200, 60, 30, 255});
    ImageRef src;
    ASSERT_TRUE(src->initWithRawData(px.data(), 16, 16, false));
    ASSERT_TRUE(src->saveToFile(dir + "pic.jpg"));
    ImageRef back;
    ASSERT_TRUE(back->initWithImageFile(dir + "pic.jpg"));
    EXPECT_EQ(back->getFileFormat(), Image::Format::Jpeg);
    EXPECT_FALSE(back->hasPremultipliedAlpha());
    EXPECT_TRUE(render_test::near(back->getPixel(8, 8), Color4B(200, 60, 30, 255), 6));
}

TEST(ImageTest, BadInputGivesFalseAndALogLine) {
    const std::string dir = testing_support::makeTempDir("render-bad");
    auto pixels = samplePixels();
    ImageRef good;
    good->initWithRawData(pixels.data(), 3, 2, false);
    ASSERT_TRUE(good->saveToFile(dir + "good.png", false));
    std::ifstream in(dir + "good.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(dir + "truncated.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::string corrupt = bytes;
    for (size_t i = 40; i < corrupt.size() - 12; ++i) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    std::ofstream(dir + "corrupt.png", std::ios::binary) << corrupt;
    std::ofstream(dir + "text.png") << "this is not a picture at all";
    std::ofstream(dir + "empty.png");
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
    EXPECT_FALSE(good->saveToFile(dir + "no-such-dir/pic.png"));
    ImageRef empty;
    EXPECT_FALSE(empty->saveToFile(dir + "e.png"));
    Texture2D* tex = new Texture2D();
    EXPECT_FALSE(tex->initWithImage(empty.image));
    tex->release();
    Log::setEchoToStderr(true);
}

TEST(ImageTest, PremultiplySwitchIsPerThreadAndHeldUnderALock) {
    Image::setPNGPremultipliedAlphaEnabled(false);
    EXPECT_FALSE(Image::isPNGPremultipliedAlphaEnabled());
    // Re-entrant on the same thread.
    Image::setPNGPremultipliedAlphaEnabled(false);
    Image::setPNGPremultipliedAlphaEnabled(true);

    std::atomic<bool> otherSwitchedOff{false};
    bool otherSawDefault = false;
    std::thread other([&] {
        otherSawDefault = Image::isPNGPremultipliedAlphaEnabled();
        Image::setPNGPremultipliedAlphaEnabled(false);  // waits for the main thread's "on"
        otherSwitchedOff = true;
        Image::setPNGPremultipliedAlphaEnabled(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherSwitchedOff);
    Image::setPNGPremultipliedAlphaEnabled(true);
    other.join();
    EXPECT_TRUE(otherSwitchedOff);
    EXPECT_TRUE(otherSawDefault);
    EXPECT_TRUE(Image::isPNGPremultipliedAlphaEnabled());
}

}  // namespace
