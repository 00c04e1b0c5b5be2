// Sprites, colour layers and sprite sheets drawn through the running scene.

#include <gtest/gtest.h>

#include <fstream>

#include "GLTestEnvironment.h"
#include "RenderNodeFixture.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/LayerColor.h"
#include "engine/render/LayerGradient.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

using namespace engine;
using render_test::near;

namespace {

// Tests place nodes in the running scene, draw with frame() and read points back with screen(),
// whose y counts upwards, whereas picture rows count down from the top.
class SpriteTest : public render_test::RenderNodeTest {
  protected:
    // 4 x 4 picture: top half red, bottom half blue, fully opaque.
    std::string topRedPicture() {
        return writePng("updown.png", 4, 4,
                        [](int, int y) { return y < 2 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255); });
    }
};

TEST_F(SpriteTest, PngSpriteIsPremultipliedAndShowsUpright) {
    Sprite* s = Sprite::create(topRedPicture());
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->getTexture()->hasPremultipliedAlpha());
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::alphaPremultiplied());
    EXPECT_TRUE(s->isOpacityModifyRGB());
    s->setPosition(100, 100);
    s->setScale(10);  // 40 x 40 centred on (100, 100)
    scene()->addChild(s);
    frame();
    // The sprite spans 80 to 120 both ways, ten points to a picture row, so y 110 lies in the
    // upper, red half.
    EXPECT_EQ(screen(100, 110), Color4B(255, 0, 0, 255));
    EXPECT_EQ(screen(100, 90), Color4B(0, 0, 255, 255));
    // Five points above the top edge at 120, only the opaque black background shows.
    EXPECT_EQ(screen(100, 125), Color4B(0, 0, 0, 255));

    s->setFlippedY(true);
    frame();
    EXPECT_EQ(screen(100, 110), Color4B(0, 0, 255, 255));
}

// Checks the vertex colours for both kinds of texture, then the blended pixel for straight alpha.
// The picture is opaque white, so its own pixels are the same either way and only tint and opacity
// matter.
TEST_F(SpriteTest, OpacityModifiesRgbOfPremultipliedTexturesOnly) {
    std::string path = writePng("white.png", 2, 2, [](int, int) { return Color4B(255, 255, 255, 255); });
    Sprite* s = Sprite::create(path);
    s->setColor(Color3B(200, 100, 0));
    s->setOpacity(128);
    // (r*o, g*o, b*o, o), o = 128/255.
    EXPECT_EQ(s->getQuad().tl.colors, Color4B(100, 50, 0, 128));
    s->getTexture()->setPremultipliedAlpha(false);
    // The flag belongs to the texture; the sprite's blend function and quad colours are checked
    // after it is given that texture again.
    s->setTexture(s->getTexture());
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::alphaNonPremultiplied());
    EXPECT_EQ(s->getQuad().tl.colors, Color4B(200, 100, 0, 128));

    // Drawn over black: both give the same picture, as premultiplied "over" should.
    s->setPosition(50, 50);
    s->setScale(10);
    scene()->addChild(s);
    frame();
    // Straight alpha over opaque black: colour * a, alpha a*a + 1*(1 - a) = 191.
    EXPECT_TRUE(near(screen(50, 50), Color4B(100, 50, 0, 191)));
}

// The look first gets values unlike the defaults, so a reset that skipped one would show. Colour,
// opacity, flips and anchor go back; position, scale and the child stay.
TEST_F(SpriteTest, ReinitialisingResetsLookButKeepsPlacementAndChildren) {
    Sprite* s = Sprite::create(topRedPicture());
    s->addChild(Node::create());
    s->setPosition(30, 40);
    s->setScale(2);
    s->setAnchorPoint(Vec2(0, 1));
    s->setColor(Color3B(1, 2, 3));
    s->setOpacity(7);
    s->setFlippedX(true);
    s->setFlippedY(true);
    ASSERT_TRUE(s->initWithTexture(s->getTexture()));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->getColor(), Color3B::white());
    EXPECT_EQ(s->getOpacity(), 255);
    EXPECT_FALSE(s->isFlippedX());
    EXPECT_FALSE(s->isFlippedY());
    EXPECT_EQ(s->getChildrenCount(), 1u);
    EXPECT_EQ(s->getPosition(), Vec2(30, 40));
    EXPECT_EQ(s->getScaleX(), 2);
}

// Texture rects are in picture pixels with y down, so y = 2 starts at the third row.
TEST_F(SpriteTest, TextureRectSelectsPixelsAndMayExceedTheTexture) {
    Sprite* s = Sprite::create(topRedPicture(), Rect(0, 2, 4, 2));  // the blue bottom half
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(4, 2));
    s->setPosition(20, 20);
    s->setScale(4);
    scene()->addChild(s);
    frame();
    EXPECT_EQ(screen(20, 20), Color4B(0, 0, 255, 255));

    // Wider than the texture: coordinates beyond 1, and REPEAT shows the picture twice.
    Sprite* wide = Sprite::create(topRedPicture(), Rect(0, 0, 8, 4));
    // 8 pixels across a 4-pixel texture give u = 8 / 4 = 2 at the right edge.
    EXPECT_FLOAT_EQ(wide->getQuad().br.texCoords.u, 2.0f);
    Texture2D::TexParams repeat;
    // Nearest filtering keeps the row edges sharp, so each probe reads a pure colour.
    repeat.minFilter = repeat.magFilter = Texture2D::Filter::Nearest;
    repeat.wrapS = repeat.wrapT = Texture2D::Wrap::Repeat;
    wide->getTexture()->setTexParameters(repeat);
    wide->setTextureRect(Rect(0, 0, 8, 8));
    wide->setPosition(200, 200);
    wide->setScale(5);  // 40 x 40 centred on (200, 200): rows of 10 points, red, blue, red, blue
    scene()->addChild(wide);
    frame();
    // The bands run down from y = 220 and each probe sits mid-band: 215 in the first red one, 185
    // in the last blue one.
    EXPECT_EQ(screen(200, 215), Color4B(255, 0, 0, 255));
    EXPECT_EQ(screen(200, 205), Color4B(0, 0, 255, 255));
    EXPECT_EQ(screen(200, 195), Color4B(255, 0, 0, 255));
    EXPECT_EQ(screen(200, 185), Color4B(0, 0, 255, 255));
}

TEST_F(SpriteTest, BadPicturesGiveNullAndALogLine) {
    // The failures below are expected, so their log lines are kept off stderr; Log::contains still
    // finds them.
    Log::setEchoToStderr(false);
    std::string broken = writePng("ok.png", 2, 2, [](int, int) { return Color4B::white(); });
    // The file exists and has a .png name but holds no picture, which tests decoding apart from
    // the missing file below.
    std::ofstream(broken, std::ios::binary | std::ios::trunc) << "garbage";
    EXPECT_EQ(Sprite::create("/no/such/picture.png"), nullptr);
    EXPECT_EQ(Sprite::create(broken), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("absent.png"), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    EXPECT_TRUE(Log::contains("picture.png"));
    EXPECT_TRUE(Log::contains("absent.png"));
    Log::setEchoToStderr(true);
}

TEST_F(SpriteTest, ConsecutiveSpritesOfOneTextureAreOneDrawCall) {
    std::string a = topRedPicture();
    std::string b = writePng("b.png", 2, 2, [](int, int) { return Color4B(0, 255, 0, 255); });
    for (int i = 0; i < 50; ++i) scene()->addChild(Sprite::create(a), 0);
    // Z order 1 draws these after all of the first fifty, so the texture changes once and 100
    // sprites need two batches.
    for (int i = 0; i < 50; ++i) scene()->addChild(Sprite::create(b), 1);
    frame();
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnBatches(), 2u);
}

TEST_F(SpriteTest, ColourAndGradientLayers) {
    LayerColor* color = LayerColor::create(Color4B(255, 0, 0, 128), 100, 100);
    scene()->addChild(color);
    LayerGradient* gradient = LayerGradient::create(Color4B(0, 255, 0, 255), Color4B(0, 0, 255, 255));
    gradient->setContentSize(Size(100, 100));
    gradient->setPosition(200, 0);
    scene()->addChild(gradient);
    frame();
    // Straight alpha over opaque black.
    EXPECT_TRUE(near(screen(50, 50), Color4B(128, 0, 0, 191)));
    // The centre of the top row is half a point below the edge: 0.995 * 255 = 253.7, hence 254
    // green and 1 blue.
    EXPECT_TRUE(near(screen(250, 99), Color4B(0, 254, 1, 255), 3));  // start colour at the top
    EXPECT_TRUE(near(screen(250, 0), Color4B(0, 1, 254, 255), 3));   // end colour at the bottom
    EXPECT_TRUE(near(screen(250, 50), Color4B(0, 128, 127, 255), 3));
}

TEST_F(SpriteTest, SheetFramesIncludingRotatedOnes) {
    // A 4 x 4 sheet: left column red, the rest green; "rot.png" is stored turned clockwise.
    std::string png = writePng("sheet.png", 4, 4, [](int x, int) {
        return x == 0 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255);
    });
    // Replaces the four characters of .png, which puts the sheet beside the picture that it names
    // by bare file name.
    std::string plist = png.substr(0, png.size() - 4) + ".plist";
    // plain.png covers columns 1 to 3, all green. rot.png gives its upright size, 4 x 1, but being
    // rotated it takes up 1 x 4 pixels of the sheet, the red column. The temporary stream closes
    // at the end of the statement, so the file is complete before it is loaded.
    std::ofstream(plist) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
 <key>frames</key><dict>
  <key>plain.png</key><dict>
   <key>frame</key><string>{{1,0},{3,4}}</string><key>offset</key><string>{0,0}</string>
   <key>rotated</key><false/><key>sourceSize</key><string>{3,4}</string></dict>
  <key>rot.png</key><dict>
   <key>frame</key><string>{{0,0},{4,1}}</string><key>offset</key><string>{1,-1}</string>
   <key>rotated</key><true/><key>sourceSize</key><string>{6,3}</string></dict>
 </dict>
 <key>metadata</key><dict><key>format</key><integer>2</integer>
  <key>textureFileName</key><string>sheet.png</string></dict>
</dict></plist>)";
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile(plist));
    SpriteFrame* plain = cache->getSpriteFrameByName("plain.png");
    SpriteFrame* rot = cache->getSpriteFrameByName("rot.png");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(rot, nullptr);
    plain->getTexture()->setAliasTexParameters();  // one-pixel columns: no filtering across them
    EXPECT_TRUE(rot->isRotated());
    EXPECT_EQ(rot->getOriginalSize(), Size(6, 3));

    Sprite* s = Sprite::createWithSpriteFrameName("plain.png");
    s->setPosition(400, 400);
    s->setScale(10);
    scene()->addChild(s);
    Sprite* r = Sprite::createWithSpriteFrame(rot);
    EXPECT_EQ(r->getContentSize(), Size(6, 3));
    // With the anchor at the lower left corner, the untrimmed box starts at (600, 400) and probe
    // offsets are box units times ten.
    r->setAnchorPoint(Vec2(0, 0));
    r->setPosition(600, 400);
    r->setScale(10);
    scene()->addChild(r);
    frame();
    EXPECT_EQ(screen(400, 400), Color4B(0, 255, 0, 255));
    // The rotated frame is the red column lying down: 4 wide, 1 high, inside its 6 x 3 box at the
    // trimming offset (1 + 1, 1 - 1).
    EXPECT_EQ(screen(600 + 25, 400 + 5), Color4B(255, 0, 0, 255));
    // The frame fills x 620 to 660, so a probe near the right end shows that it keeps its full
    // length of four.
    EXPECT_EQ(screen(600 + 55, 400 + 5), Color4B(255, 0, 0, 255));
    // Above y 410 the box is trimmed space with nothing drawn, so the background shows.
    EXPECT_EQ(screen(600 + 25, 400 + 15), Color4B(0, 0, 0, 255));

    Log::setEchoToStderr(false);
    std::ofstream(plist + ".bad.plist") << "<plist><dict><key>frames</key>";
    EXPECT_FALSE(cache->addSpriteFramesWithFile(plist + ".bad.plist"));
    EXPECT_FALSE(cache->addSpriteFramesWithFile("/missing/sheet.plist"));
    EXPECT_TRUE(Log::contains("sheet.plist"));
    // Format numbers beyond int were once converted before their range check.
    for (const char* format :
         {"<real>1e20</real>", "<integer>-3000000000</integer>", "<integer>4</integer>"}) {
        // The first two values do not fit in an int; 4 fits but is not a format the cache accepts,
        // unlike 2 above.
        SCOPED_TRACE(format);
        const std::string name = plist + ".format.plist";
        std::ofstream(name)
            << "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key>" << format
            << "</dict></dict></plist>";
        // Without clearing, the message from an earlier round would satisfy the check below.
        Log::clear();
        EXPECT_FALSE(cache->addSpriteFramesWithFile(name));
        EXPECT_TRUE(Log::contains("unsupported sheet format"));
    }
    Log::setEchoToStderr(true);
}

}  // namespace
