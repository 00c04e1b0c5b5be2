// The card's decoration helpers on a small mask: the mask read upside down against the picture's
// space, the edges of the picture and the mask, and the bounded search for a random place.

#include <gtest/gtest.h>

#include <vector>

#include "WidgetsTest.h"
#include "engine/core/Node.h"
#include "engine/render/Image.h"
#include "game/widgets/CardDecorations.h"

using namespace engine;

namespace {

using CardDecorationsTest = widgets_test::WidgetsTest;

// A 3 x 2 mask whose alpha names its pixel: 10 * (column + 1) + image row.
RefPtr<Image> numberedMask() {
    std::vector<unsigned char> rgba;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            rgba.insert(rgba.end(), {0, 0, 0, static_cast<unsigned char>(10 * (column + 1) + row)});
    auto* image = new Image();
    image->initWithRawData(rgba.data(), 3, 2, false);
    RefPtr<Image> mask(image);
    image->release();
    return mask;
}

TEST_F(CardDecorationsTest, AlphaReadsTheMaskUpsideDownAndZeroOffThePicture) {
    const RefPtr<Image> mask = numberedMask();
    const Size size(3, 2);
    struct Case {
        Vec2 point;
        int alpha;
    };
    const Case cases[] = {
        {Vec2(0, 0), 11},    {Vec2(0, 1), 10},    {Vec2(2, 1), 30}, {Vec2(2.9f, 0.5f), 31},
        {Vec2(-0.5f, 0), 0}, {Vec2(0, -0.1f), 0}, {Vec2(3, 0), 0},  {Vec2(0, 2), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardDecorations::alphaAt(mask.get(), size, c.point), c.alpha)
            << c.point.x << "," << c.point.y;
    EXPECT_EQ(CardDecorations::alphaAt(nullptr, size, Vec2(0, 0)), 0);
    // A picture shown larger than its mask reads nothing past the mask.
    EXPECT_EQ(CardDecorations::alphaAt(mask.get(), Size(5, 2), Vec2(4, 0)), 0);
}

TEST_F(CardDecorationsTest, RandomPlaceFindsTheOnlyAllowedPixelInWorldSpace) {
    RefPtr<Node> card(Node::create());
    card->setContentSize(Size(3, 2));
    card->setPosition(Vec2(100, 50));
    // Only pixel (1, 1) of the card's space is opaque.
    const auto alpha = [](const Vec2& point) { return point.x == 1 && point.y == 1 ? 1 : 0; };
    Vec2 world;
    ASSERT_TRUE(CardDecorations::randomPlace(card.get(), alpha, nullptr, 10000, &world));
    EXPECT_EQ(world, card->convertToWorldSpace(Vec2(1, 1)));

    const auto refuseAll = [](const Vec2&) { return true; };
    EXPECT_FALSE(CardDecorations::randomPlace(card.get(), alpha, refuseAll, 10000, &world));
    EXPECT_FALSE(CardDecorations::randomPlace(nullptr, alpha, nullptr, 10, &world));
    card->setContentSize(Size(0, 2));
    EXPECT_FALSE(CardDecorations::randomPlace(card.get(), alpha, nullptr, 10, &world));
}

}  // namespace
