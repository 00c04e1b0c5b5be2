// The band writer's answers when the rows stop short, and its file when they all come.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/PngBandWriter.h"
#include "support/TestPaths.h"

using namespace engine;

TEST(PngBandWriterTest, TheFileIsWholeOnlyWhenEveryRowCame) {
    const std::string dir = testing_support::makeTempDir("render-png-bands");
    // Rows handed over one by one while the worker encodes the ones before.
    PngBandWriter whole;
    ASSERT_TRUE(whole.start(dir + "whole.png", 3, 4, true));
    EXPECT_EQ(whole.getRowBytes(), 9);
    for (int y = 0; y < 4; ++y) {
        std::memset(whole.row(y), 60 * y, 9);
        whole.rowsReady(y + 1);
    }
    ASSERT_TRUE(whole.finish());
    Image image;
    ASSERT_TRUE(image.initWithImageFile(dir + "whole.png"));
    EXPECT_FALSE(image.hasAlpha());
    EXPECT_EQ(image.getPixel(2, 3), Color4B(180, 180, 180, 255));

    Log::setEchoToStderr(false);
    Log::clear();
    PngBandWriter shortOne;
    ASSERT_TRUE(shortOne.start(dir + "short.png", 3, 4, false));
    shortOne.rowsReady(2);
    EXPECT_FALSE(shortOne.finish());
    EXPECT_TRUE(Log::contains("2 of the picture's 4 rows"));
    EXPECT_FALSE(shortOne.finish()) << "finished once";
    {
        PngBandWriter abandoned;  // destroyed without finish(): the worker must not be left waiting
        ASSERT_TRUE(abandoned.start(dir + "abandoned.png", 3, 4, false));
    }
    PngBandWriter nowhere;
    EXPECT_FALSE(nowhere.start(dir + "missing/nowhere.png", 3, 4, true));
    EXPECT_FALSE(nowhere.finish());
    Log::setEchoToStderr(true);
}
