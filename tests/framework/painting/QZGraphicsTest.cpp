// Pixel helpers on plain images: colour tolerance, premultiplying both ways, and the flood fill's
// region and edge behaviour.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "framework/painting/QZGraphics.h"

using engine::Color4B;
using engine::Image;
using engine::Vec2;

namespace {

const Color4B kWhite(255, 255, 255, 255);
const Color4B kBlack(0, 0, 0, 255);
const Color4B kRed(255, 0, 0, 255);

// An image of w x h pixels coloured by fn(x, y) (released by the caller).
Image* makeImage(int w, int h, const std::function<Color4B(int, int)>& fn) {
    std::vector<unsigned char> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color4B c = fn(x, y);
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    auto* image = new Image();
    image->initWithRawData(px.data(), w, h, false);
    return image;
}

std::set<std::pair<int, int>> pixelsOf(const Image* image, const Color4B& color) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < image->getHeight(); ++y)
        for (int x = 0; x < image->getWidth(); ++x)
            if (QZGraphics::getImagePointColor(image, x, y) == color) out.insert({x, y});
    return out;
}

std::set<std::pair<int, int>> rect(int x0, int y0, int x1, int y1) {
    std::set<std::pair<int, int>> out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.insert({x, y});
    return out;
}

}  // namespace

TEST(QZGraphicsTest, ColourToleranceSumsTheChannelDifferences) {
    struct Case {
        Color4B color;
        std::vector<Color4B> list;
        int tolerance;
        bool equal;
    } cases[] = {
        {{10, 20, 30, 40}, {{10, 20, 30, 40}}, 0, true},
        {{10, 20, 30, 40}, {{11, 20, 30, 40}}, 0, false},
        {{10, 20, 30, 40}, {{11, 21, 31, 41}}, 4, true},
        {{10, 20, 30, 40}, {{11, 21, 31, 41}}, 3, false},
        {{10, 20, 30, 40}, {{9, 19, 29, 39}}, 4, true},                 // absolute differences, not signed
        {{10, 20, 30, 40}, {{0, 0, 0, 0}, {10, 22, 30, 40}}, 2, true},  // any entry matches
        {{10, 20, 30, 40}, {}, 1020, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QZGraphics::ccc4BEqual(c.color, c.list, c.tolerance), c.equal)
            << int(c.list.empty() ? 0 : c.list.back().r) << " tolerance " << c.tolerance;
}

TEST(QZGraphicsTest, PremultiplyAndBackTruncate) {
    struct Case {
        Color4B in;
        bool premultiply;
        Color4B out;
    } cases[] = {
        {{255, 255, 255, 128}, true, {128, 128, 128, 128}},
        {{200, 100, 50, 0}, true, {0, 0, 0, 0}},
        {{255, 10, 3, 255}, true, {255, 10, 3, 255}},
        {{64, 64, 64, 128}, false, {127, 127, 127, 128}},  // 64 / (128/255) is just under 127.5
        {{10, 20, 30, 0}, false, {10, 20, 30, 0}},         // fully transparent: left alone
        {{0, 0, 0, 0}, false, {0, 0, 0, 0}},
        {{128, 0, 255, 255}, false, {128, 0, 255, 255}},
        // A channel above alpha saturates instead of wrapping around in the byte (510 -> 254).
        {{200, 100, 0, 100}, false, {255, 255, 0, 100}},
    };
    for (const Case& c : cases) {
        Image* image = makeImage(2, 1, [&](int, int) { return c.in; });
        if (c.premultiply)
            QZGraphics::blendAlpha(image);
        else
            QZGraphics::unblendAlpha(image);
        EXPECT_EQ(image->getPixel(0, 0), c.out) << int(c.in.r) << "," << int(c.in.a);
        EXPECT_EQ(image->getPixel(1, 0), c.out);
        image->release();
    }
}

TEST(QZGraphicsTest, PixelAccessorsAddressRowsFromTheDataStartAndRefuseOutside) {
    Image* image = makeImage(3, 2, [](int, int) { return Color4B(0, 0, 0, 0); });
    QZGraphics::setImagePointColor(image, 2, 1, kRed);
    EXPECT_EQ(image->getData()[(2 + 1 * 3) * 4], 255);
    Color4B out;
    QZGraphics::getPointColor(image, 2, 1, out);
    EXPECT_EQ(out, kRed);

    engine::Log::clear();
    QZGraphics::setPointColor(image, 3, 0, kWhite);  // one past the row end is the next row's pixel
    EXPECT_EQ(image->getPixel(0, 1), Color4B(0, 0, 0, 0));
    EXPECT_EQ(QZGraphics::getImagePointColor(image, 0, -1), Color4B(0, 0, 0, 0));
    EXPECT_EQ(QZGraphics::getImagePointColor(nullptr, 0, 0), Color4B(0, 0, 0, 0));
    QZGraphics::blendAlpha(nullptr);
    QZGraphics::fillColor(nullptr, Vec2(0, 0), kRed, kBlack, 0);
    EXPECT_TRUE(engine::Log::contains("outside", "QZGraphics"));
    EXPECT_TRUE(engine::Log::contains("no RGBA8888 picture", "QZGraphics"));
    image->release();
}

TEST(QZGraphicsTest, FloodFillRegions) {
    // A closed outline of black from (2, 2) to (6, 6) in a white 9 x 9 image.
    auto outline = [](int x, int y) {
        bool onEdge = (x == 2 || x == 6) && y >= 2 && y <= 6;
        onEdge = onEdge || ((y == 2 || y == 6) && x >= 2 && x <= 6);
        return onEdge ? kBlack : kWhite;
    };
    auto plain = [](int, int) { return kWhite; };
    // Row 1 of an 8 x 3 image has a border pixel at column 5.
    auto oneBorder = [](int x, int y) { return x == 5 && y == 1 ? kBlack : kWhite; };
    // A near-black outline (distance 6 from black) holds only with a tolerance.
    auto greyOutline = [&](int x, int y) { return outline(x, y) == kBlack ? Color4B(2, 2, 2, 255) : kWhite; };

    std::set<std::pair<int, int>> leftOfBorder = rect(1, 1, 4, 1);
    std::set<std::pair<int, int>> clampedSeed = rect(1, 1, 4, 3);
    clampedSeed.insert({0, 2});  // the seed's own row starts in column 0

    struct Case {
        const char* name;
        int w, h;
        std::function<Color4B(int, int)> fn;
        Vec2 seed;
        int tolerance;
        std::set<std::pair<int, int>> filled;
    } cases[] = {
        {"inside an outline", 9, 9, outline, Vec2(4.7f, 4.2f), 0, rect(3, 3, 5, 5)},
        {"no border: first and last columns and rows stay", 6, 5, plain, Vec2(3, 2), 0, rect(1, 1, 4, 3)},
        {"seed outside is clamped to the edge", 6, 5, plain, Vec2(-5, 2), 0, clampedSeed},
        {"seed on a border fills leftward only", 8, 3, oneBorder, Vec2(5, 1), 0, leftOfBorder},
        {"outline within tolerance", 9, 9, greyOutline, Vec2(4, 4), 6, rect(3, 3, 5, 5)},
    };
    for (const Case& c : cases) {
        Image* image = makeImage(c.w, c.h, c.fn);
        QZGraphics::fillColor(image, c.seed, kRed, kBlack, c.tolerance);
        EXPECT_EQ(pixelsOf(image, kRed), c.filled) << c.name;
        image->release();
    }

    // Outline at tolerance 5: the grey does not hold and the fill leaks out to the inner frame.
    Image* leaky = makeImage(9, 9, greyOutline);
    QZGraphics::fillColor(leaky, Vec2(4, 4), kRed, kBlack, 5);
    EXPECT_EQ(pixelsOf(leaky, kRed), rect(1, 1, 7, 7));
    leaky->release();
}

TEST(QZGraphicsTest, FillWithTheRegionsOwnColourStopsAtTheSeedRow) {
    // Red everywhere but one white pixel two rows below the seed: refilling red finds no run to
    // seed in the neighbouring rows, so the white pixel stays.
    Image* image = makeImage(6, 6, [](int x, int y) { return x == 2 && y == 4 ? kWhite : kRed; });
    QZGraphics::fillColor(image, Vec2(2, 2), kRed, std::vector<Color4B>{kBlack}, 0);
    EXPECT_EQ(image->getPixel(2, 4), kWhite);

    // The row walks themselves: the last column is never reached, counts are returned.
    std::vector<Color4B> borders{kBlack};
    Image* row = makeImage(6, 1, [](int, int) { return kWhite; });
    EXPECT_EQ(QZGraphics::fillLine(row, Vec2(2, 0), kRed, borders, false, 0), 3);  // columns 2..4
    EXPECT_EQ(QZGraphics::fillLine(row, Vec2(2, 0), kRed, borders, true, 0), 1);   // column 1, not 0
    EXPECT_EQ(QZGraphics::fillLine(row, Vec2(6, 0), kRed, borders, false, 0), 0);
    EXPECT_EQ(row->getPixel(0, 0), kWhite);
    EXPECT_EQ(row->getPixel(5, 0), kWhite);
    image->release();
    row->release();
}
