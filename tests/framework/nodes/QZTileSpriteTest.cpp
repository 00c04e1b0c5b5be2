// Tiled layers and sprites read back from the screen, and frame sprites on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../SpriteTestFixture.h"
#include "engine/actions/DelayTime.h"
#include "engine/base/Log.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteBatchNode.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/nodes/QZLayerTile.h"
#include "framework/nodes/QZSpriteAni.h"
#include "framework/nodes/QZSpriteTile.h"

using namespace engine;

namespace {
// Opaque colours that differ by 255 in at least one channel, so a small tolerance when reading the
// screen cannot mix them up.
const Color4B kRed(255, 0, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kWhite(255, 255, 255, 255);

Texture2D* textureOf(const std::string& path) {
    // A path that is already loaded gives back its cached texture, so tests can find out which
    // picture is shown by comparing pointers.
    return TextureCache::getInstance()->addImage(path);
}

std::string rgba(const Color4B& c) {
    // Converts the channels to numbers for failure messages; streamed directly, a byte would be
    // printed as a character.
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}
}  // namespace

// Supplies pictures whose halves differ, so a screen sample can tell a repeated tile from one that
// was stretched or mirrored.
class QZTileSpriteTest : public SpriteTestFixture {
  protected:
    // A w x h picture, red on its left half and blue on its right.
    std::string halvesPng(const std::string& name, int w, int h) {
        // The split uses integer division: with w = 40, columns 0 to 19 are red and 20 to 39 blue.
        return writePng(name, w, h, [w](int x, int) { return x < w / 2 ? kRed : kBlue; });
    }
};

TEST_F(QZTileSpriteTest, TilesCoverTheGridSpacedByTheScaledFirstTile) {
    const std::string file = halvesPng("tile.png", 40, 30);
    // The second pass proves that the spacing follows the scaled tile. At 0.5 a 40 x 30 tile
    // measures 20 x 15, so the 3 x 2 grid is 60 x 30.
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        QZLayerTile* layer = QZLayerTile::create(file.c_str(), scale, 3, 2);
        ASSERT_NE(layer, nullptr);
        const float w = 40 * scale, h = 30 * scale;
        EXPECT_FLOAT_EQ(layer->getOneTileWidth(), w);
        EXPECT_FLOAT_EQ(layer->getOneTileHeight(), h);
        EXPECT_FLOAT_EQ(layer->getTileWidth(), 3 * w);
        EXPECT_FLOAT_EQ(layer->getTileHeight(), 2 * h);
        EXPECT_EQ(layer->getTileSpriteFileName(), file);

        SpriteBatchNode* batch = layer->getBatch();
        ASSERT_NE(batch, nullptr);
        EXPECT_EQ(batch->getParent(), layer);
        EXPECT_EQ(batch->getCapacity(), 29);
        ASSERT_EQ(batch->getChildren().size(), 6u);
        std::vector<Vec2> positions;
        for (Node* tile : batch->getChildren()) {
            // With anchors at zero, positions are lower left corners and neighbours touch when
            // they are one tile size apart.
            EXPECT_EQ(tile->getAnchorPoint(), Vec2(0, 0));
            EXPECT_FLOAT_EQ(tile->getScale(), scale);
            positions.push_back(tile->getPosition());
        }
        // Tiles are added row by row from the bottom, and from left to right within a row. The
        // comparison covers this order as well as the places.
        const std::vector<Vec2> expected = {{0, 0}, {w, 0}, {2 * w, 0}, {0, h}, {w, h}, {2 * w, h}};
        EXPECT_EQ(positions, expected);
        // The layer keeps its own size; its content rectangle is the grid, in world space.
        EXPECT_EQ(layer->getContentSize(), Layer::create()->getContentSize());
        layer->setPosition(Vec2(10, 20));
        // The layer's scale comes on top of the tile scale: three tiles of width w become 6w and
        // two rows of height h become 4h.
        layer->setScale(2);
        // A zero anchor that is not ignored makes the corner the origin of scaling, so the world
        // rectangle still starts at (10, 20).
        layer->setAnchorPoint(Vec2(0, 0));
        layer->setIgnoreAnchorPointForPosition(false);
        const Rect world = layer->getContentRectInWorld();
        EXPECT_FLOAT_EQ(world.origin.x, 10);
        EXPECT_FLOAT_EQ(world.origin.y, 20);
        EXPECT_FLOAT_EQ(world.size.width, 6 * w);
        EXPECT_FLOAT_EQ(world.size.height, 4 * h);
    }
}

TEST_F(QZTileSpriteTest, TiledLayerDrawsEveryTile) {
    QZLayerTile* layer = QZLayerTile::create(halvesPng("tile.png", 40, 30).c_str(), 1, 3, 2);
    ASSERT_NE(layer, nullptr);
    layer->setPosition(Vec2(100, 100));
    scene()->addChild(layer);
    frame();
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << "column " << c << " row " << r);
            // Samples the middle of each half, away from filtered edges. For column 1 in row 0
            // that is red at x 150 and blue at x 170, both at y 115.
            const float x = 100 + 40.0f * c, y = 100 + 30.0f * r + 15;
            EXPECT_TRUE(near(screenAt(x + 10, y), kRed)) << rgba(screenAt(x + 10, y));
            EXPECT_TRUE(near(screenAt(x + 30, y), kBlue)) << rgba(screenAt(x + 30, y));
        }
    // Nothing past the grid.
    EXPECT_FALSE(near(screenAt(225, 115), kRed, 40));
    // The grid ends at x 220 and y 160, so both points lie 5 beyond it. The wider tolerance of 40
    // makes this negative check stricter, as even a reddish pixel would fail.
    EXPECT_FALSE(near(screenAt(110, 165), kRed, 40));
}

TEST_F(QZTileSpriteTest, TiledSpriteRepeatsItsPictureAcrossAWiderRect) {
    // Power-of-two sides: repeating is then guaranteed by GL ES 2.0.
    QZSpriteTile* sprite = QZSpriteTile::create(halvesPng("tile32.png", 32, 16).c_str(), Rect(0, 0, 64, 16));
    ASSERT_NE(sprite, nullptr);
    // A rectangle wider than the picture reads texture coordinates above 1. They repeat the
    // picture under the repeat wrap mode, whereas clamping would smear its last column.
    const Texture2D::TexParams& params = sprite->getTexture()->getTexParameters();
    EXPECT_EQ(params.wrapS, Texture2D::Wrap::Repeat);
    EXPECT_EQ(params.wrapT, Texture2D::Wrap::Repeat);
    EXPECT_EQ(params.minFilter, Texture2D::Filter::Linear);
    EXPECT_EQ(params.magFilter, Texture2D::Filter::Linear);
    EXPECT_EQ(sprite->getContentSize(), Size(64, 16));

    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(Vec2(400, 300));
    scene()->addChild(sprite);
    frame();
    // The 64 wide rectangle holds the 32 wide picture twice, so the colours change every 16 units.
    // The samples at x 408, 424, 440 and 456 hit the middle of each quarter.
    const Color4B expected[] = {kRed, kBlue, kRed, kBlue};
    for (int i = 0; i < 4; ++i) {
        const Color4B seen = screenAt(400 + 8 + 16.0f * i, 308);
        EXPECT_TRUE(near(seen, expected[i], 2)) << "quarter " << i << ": " << rgba(seen);
    }
}

TEST_F(QZTileSpriteTest, MissingPicturesGiveNull) {
    // Empties the log first, so the message found below must come from this test.
    Log::clear();
    EXPECT_EQ(QZLayerTile::create("missing/tile.png", 1, 2, 2), nullptr);
    EXPECT_TRUE(Log::contains("missing/tile.png"));
    EXPECT_EQ(QZSpriteTile::create("missing/tile.png", Rect(0, 0, 10, 10)), nullptr);
    EXPECT_EQ(QZSpriteAni::create("missing/own.png"), nullptr);
    EXPECT_EQ(QZSpriteAni::create(nullptr), nullptr);
}

// Puts one sprite with a white picture of its own into the scene, next to three coloured frame
// files. Tests then move the clock by hand and read the picture as a small number.
class QZSpriteAniTest : public QZTileSpriteTest {
  protected:
    void SetUp() override {
        // The base has to be set up first, since writing pictures and using the scene depend on
        // it.
        QZTileSpriteTest::SetUp();
        own = solidPng("own.png", kWhite);
        frames = {solidPng("star_01.png", kRed), solidPng("star_02.png", kGreen),
                  solidPng("star_03.png", kBlue)};
        // Cuts 01.png off the first path, leaving everything up to star_ with its directory.
        // initAni puts the number and extension back on.
        prefix = frames[0].substr(0, frames[0].size() - std::string("01.png").size());
        sprite = QZSpriteAni::create(own.c_str());
        // A fatal failure in SetUp keeps the test body from running, so tests can use the sprite
        // without checking it.
        ASSERT_NE(sprite, nullptr);
        scene()->addChild(sprite);
    }

    // The picture shown now: 0..2 for the frames, -1 for the sprite's own, -2 for anything else.
    int shown() const {
        // Relies on each file having a texture of its own; the frame index is its place in the
        // frames list, so star_02.png gives 1.
        if (sprite->getTexture() == textureOf(own)) return -1;
        for (size_t i = 0; i < frames.size(); ++i)
            if (sprite->getTexture() == textureOf(frames[i])) return static_cast<int>(i);
        return -2;
    }

    // The picture at the middle of each of the next `count` tenths of a second.
    std::vector<int> watch(int count) {
        std::vector<int> seen;
        // Half a step first, so samples fall at 0.05, 0.15, 0.25 seconds and so on. Frames change
        // at whole tenths, where rounding could tip a sample either way.
        stepFrames(1, 0.05f);
        for (int i = 0; i < count; ++i) {
            seen.push_back(shown());
            stepFrames(1, 0.1f);
        }
        return seen;
    }

    std::string own, prefix;
    std::vector<std::string> frames;
    // Not owned here: the scene keeps it alive after SetUp, so it is valid for as long as it stays
    // a child.
    QZSpriteAni* sprite = nullptr;
};

TEST_F(QZSpriteAniTest, FramesComeFromNumberedFilesInOrder) {
    EXPECT_EQ(sprite->getAnimation(), nullptr);
    // Asks for three frames starting at number 1 with two digits, which gives star_01, star_02 and
    // star_03. The 0.1, 2 and false are the delay, loop count and restore flag read back below.
    EXPECT_TRUE(sprite->initAni(prefix.c_str(), 3, 0.1f, 2, false, 1, 2));
    Animation* animation = sprite->getAnimation();
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->getFrames().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        Texture2D* t = animation->getFrames()[i]->getSpriteFrame()->getTexture();
        EXPECT_EQ(t, textureOf(frames[i]));
    }
    EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), 0.1f);
    EXPECT_EQ(animation->getLoops(), 2u);
    EXPECT_FALSE(animation->getRestoreOriginalFrame());
}

TEST_F(QZSpriteAniTest, PlayingShowsTheFramesOnTheClock) {
    // The restore flag here belongs to the animation and acts when it ends; it is separate from
    // the restore argument of playAni and stopAni.
    struct Case {
        bool forever, reverse, restore;
        unsigned loops;
        // Lists run past the end of finite animations to show what remains. With restore, three
        // frames end at 0.3 seconds, so the sample at 0.35 is already -1. In the endless row the
        // loop count of 1 has no effect.
        std::vector<int> seen;  // a tenth of a second apart
    } cases[] = {
        {false, false, false, 1, {0, 1, 2, 2, 2}},               // the last frame stays
        {false, false, true, 1, {0, 1, 2, -1, -1}},              // the own picture comes back
        {false, false, false, 2, {0, 1, 2, 0, 1, 2, 2}},         // loops
        {false, true, false, 1, {2, 1, 0, 0}},                   // backwards
        {true, true, false, 1, {2, 1, 0, 2, 1, 0, 2, 1, 0, 2}},  // backwards without end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "forever " << c.forever << " reverse " << c.reverse << " restore "
                                        << c.restore << " loops " << c.loops);
        // The sprite is shared by the rows, and each initAni replaces the animation of the row
        // before.
        ASSERT_TRUE(sprite->initAni(prefix.c_str(), 3, 0.1f, c.loops, c.restore, 1, 2));
        Action* action = sprite->playAni(c.forever, true, c.reverse);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->getTag(), QZSpriteAni::kAniActionTag);
        EXPECT_EQ(sprite->getActionByTag(QZSpriteAni::kAniActionTag), action);
        EXPECT_EQ(watch(static_cast<int>(c.seen.size())), c.seen);
        // Restoring the own picture on stop gives the next row the same starting point, even after
        // an animation that never ends by itself.
        sprite->stopAni(true);
        EXPECT_EQ(sprite->getActionByTag(QZSpriteAni::kAniActionTag), nullptr);
        EXPECT_EQ(shown(), -1);
    }
}

// Checks that a sprite runs one animation action at a time, and that the restore argument alone
// decides whether the own picture shows in between.
TEST_F(QZSpriteAniTest, StartingAgainReplacesTheRunningAnimation) {
    ASSERT_TRUE(sprite->initAni(prefix.c_str(), 3, 0.1f, 1, false, 1, 2));
    sprite->playAni(true, false, false);
    // At 0.15 seconds the second frame is up, so a picture that stays can be told from a restart
    // at frame 0.
    stepFrames(1, 0.15f);
    EXPECT_EQ(shown(), 1);
    // Without restoring first the picture stays until the new action changes it.
    Action* wait = sprite->playAni(DelayTime::create(1), false);
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->getTag(), QZSpriteAni::kAniActionTag);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(shown(), 1);
    stepFrames(1, 0.3f);
    EXPECT_EQ(shown(), 1);
    // Restoring first shows the own picture; stopping without restore keeps the frame.
    sprite->playAni(false, true, false);
    // No time has passed since the call, so the first frame is not up yet and the restored picture
    // is still visible.
    EXPECT_EQ(shown(), -1);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
    stepFrames(1, 0.15f);
    sprite->stopAni(false);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    // A new frame list stops every action of the sprite.
    sprite->runAction(DelayTime::create(5));
    // Even an action that playAni did not start is stopped here, as the plain delay above shows,
    // so callers must start other actions again after initAni.
    ASSERT_TRUE(sprite->initAni(prefix.c_str(), 2, 0.1f, 1, false, 1, 2));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(sprite->getAnimation()->getFrames().size(), 2u);
}

TEST_F(QZSpriteAniTest, MissingFramesAreLeftOutAndNoAnimationPlaysNothing) {
    Log::clear();
    // Playing before initAni gives null and a log message instead of an action, and a null action
    // is refused in the same way without leaving anything running.
    EXPECT_EQ(sprite->playAni(true, true, false), nullptr);
    EXPECT_TRUE(Log::contains("initAni first"));
    EXPECT_EQ(sprite->playAni(nullptr, true), nullptr);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);

    // Numbers 0..3: star_00 is not there.
    Log::clear();
    // False reports an incomplete list, not an unusable one: star_01 to star_03 are kept, so the
    // animation exists with three of the four frames.
    EXPECT_FALSE(sprite->initAni(prefix.c_str(), 4, 0.1f, 1, false, 0, 2));
    EXPECT_TRUE(Log::contains("star_00.png"));
    ASSERT_NE(sprite->getAnimation(), nullptr);
    EXPECT_EQ(sprite->getAnimation()->getFrames().size(), 3u);

    // Nothing loads: the previous animation is gone too.
    EXPECT_FALSE(sprite->initAni((prefix + "x").c_str(), 2, 0.1f, 1, false, 1, 2));
    EXPECT_EQ(sprite->getAnimation(), nullptr);
    // A count of zero is treated like a list in which nothing loads: the call returns false and
    // playing gives null.
    EXPECT_FALSE(sprite->initAni(prefix.c_str(), 0, 0.1f, 1, false, 1, 2));
    EXPECT_EQ(sprite->playAni(false, false, false), nullptr);
}
