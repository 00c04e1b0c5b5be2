// Render textures as nodes: orientation through their sprite and through a plain sprite of their
// texture, own-transform drawing, queue versus immediate mode, clear and saving.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "GLTestEnvironment.h"
#include "RenderNodeFixture.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

using namespace engine;
using render_test::near;

namespace {

// Adds a way to draw a single node into a begun target, and a target whose red and blue halves
// show which way up it is.
class RenderTextureTest : public render_test::RenderNodeTest {
  protected:
    Renderer* renderer() const { return Director::getInstance()->getRenderer(); }
    // Visits `node` as a drawing into a begun render texture does: its own transform only.
    void visitAlone(Node* node) { node->visit(renderer(), renderer()->getMatrix(MatrixStack::ModelView), 0); }

    // 8 x 8 render texture whose upper half (pixel rows 4..7) is red and lower half blue.
    RenderTexture* paintedTarget(bool immediate) {
        // Rows count from the top here, so rows 0 and 1 are red. Scaled by 2 around (4, 4) the
        // stamp fills the whole 8 x 8 target, and its red part lands in rows 4 to 7 counted from
        // the bottom.
        std::string pic = writePng("updown.png", 4, 4, [](int, int y) {
            return y < 2 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255);
        });
        // Returned without an extra reference: a caller that runs frames has to add it to the
        // scene or hold it in a RefPtr.
        RenderTexture* rt = RenderTexture::create(8, 8);
        rt->setImmediateMode(immediate);
        Sprite* stamp = Sprite::create(pic);
        stamp->setPosition(4, 4);
        stamp->setScale(2);
        Node* parent = Node::create();
        parent->setPosition(300, 300);  // must not move the stamp inside the picture
        parent->addChild(stamp);
        rt->beginWithClear(0, 0, 0, 0);
        visitAlone(stamp);
        rt->end();
        // In queued mode the pass reaches the picture only here, and a read-back does not flush
        // the queue, so callers may read the result at once.
        renderer()->render();
        return rt;
    }
};

TEST_F(RenderTextureTest, PictureRowsRunBottomUpAndItsSpriteShowsThemUpright) {
    RenderTexture* rt = paintedTarget(false);
    // The argument false leaves the rows as the framebuffer holds them, bottom row first; true
    // turns them top first.
    Image* raw = rt->newImage(false);
    EXPECT_EQ(raw->getPixel(1, 6), Color4B(255, 0, 0, 255));  // row 6 from the bottom
    EXPECT_EQ(raw->getPixel(1, 1), Color4B(0, 0, 255, 255));
    raw->release();

    EXPECT_EQ(rt->getSprite()->getBlendFunc(), BlendFunc::alphaPremultiplied());
    EXPECT_TRUE(rt->getTexture()->hasPremultipliedAlpha());
    EXPECT_EQ(rt->getSprite()->getScaleY(), 1);  // flipped by texture coordinates, not by scale
    rt->setPosition(100, 100);
    // Scaled by 5 the 8 x 8 picture is 40 points wide and spans 80 to 120 around the node. The
    // checks at y 110 and 90 therefore fall in the middle of its upper and lower half.
    rt->setScale(5);
    scene()->addChild(rt);
    Sprite* plain = Sprite::createWithTexture(rt->getTexture());
    plain->setPosition(300, 100);
    plain->setScale(5);
    scene()->addChild(plain);
    Sprite* upright = Sprite::createWithTexture(rt->getTexture());
    upright->setPosition(500, 100);
    upright->setScale(5, -5);
    scene()->addChild(upright);
    frame();
    EXPECT_EQ(screen(100, 110), Color4B(255, 0, 0, 255));  // centred on the node, upright
    EXPECT_EQ(screen(100, 90), Color4B(0, 0, 255, 255));
    EXPECT_EQ(screen(300, 110), Color4B(0, 0, 255, 255));  // a plain sprite shows it upside down
    EXPECT_EQ(screen(500, 110), Color4B(255, 0, 0, 255));  // y-scale -1 puts it upright
}

TEST_F(RenderTextureTest, ImmediateModeGivesTheSamePicture) {
    RenderTexture* queued = paintedTarget(false);
    RenderTexture* immediate = paintedTarget(true);
    Image* a = queued->newImage(false);
    Image* b = immediate->newImage(false);
    // The lengths must agree before memcmp reads that many bytes from both pictures.
    ASSERT_EQ(a->getDataLen(), b->getDataLen());
    EXPECT_EQ(0, std::memcmp(a->getData(), b->getData(), a->getDataLen()));
    a->release();
    b->release();
}

TEST_F(RenderTextureTest, ClearIsQueuedOrImmediate) {
    RenderTexture* rt = RenderTexture::create(4, 4);
    // A new target is in queued mode, so this clear only waits in the queue: the first read-back
    // still finds zeros, and the one after render() finds red.
    rt->clear(1, 0, 0, 1);
    Image* before = rt->newImage();
    EXPECT_EQ(before->getPixel(0, 0), Color4B(0, 0, 0, 0));  // read-back does not flush the queue
    renderer()->render();
    Image* after = rt->newImage();
    EXPECT_EQ(after->getPixel(0, 0), Color4B(255, 0, 0, 255));
    rt->setImmediateMode(true);
    // Runs at once, with no render() before the read-back. Half of 255 is 127.5, which may be
    // rounded either way, so the check allows a small difference.
    rt->clear(0, 0.5f, 0, 0.5f);
    Image* now = rt->newImage();
    EXPECT_TRUE(near(now->getPixel(3, 3), Color4B(0, 128, 0, 128)));
    for (Image* i : {before, after, now}) i->release();
}

TEST_F(RenderTextureTest, SemiTransparentPaintCopiesExactly) {
    // A copy of a render texture through a sprite of its texture keeps premultiplied paint.
    RenderTexture* src = RenderTexture::create(4, 4);
    // The source is filled at once, so its paint is there before the queued copy runs.
    src->setImmediateMode(true);
    // These are premultiplied values: red 0.2 is stored as 51 under an alpha of 102. A blend that
    // multiplied by alpha once more would leave about 20 instead of 51, and the comparison would
    // fail.
    src->clear(0.2f, 0.1f, 0, 0.4f);
    RenderTexture* dst = RenderTexture::create(4, 4);
    Sprite* copy = Sprite::createWithTexture(src->getTexture());
    copy->setPosition(2, 2);
    // Undoes the upside-down view that a plain sprite gives of a render texture.
    copy->setScaleY(-1);
    // Over transparent black a premultiplied blend adds nothing to the source, which is what
    // allows the copy to be checked byte for byte.
    dst->beginWithClear(0, 0, 0, 0);
    visitAlone(copy);
    dst->end();
    renderer()->render();
    Image* a = src->newImage();
    Image* b = dst->newImage();
    EXPECT_EQ(0, std::memcmp(a->getData(), b->getData(), a->getDataLen()));
    a->release();
    b->release();
}

TEST_F(RenderTextureTest, SavesPngAndRejectsBadSizes) {
    RenderTexture* rt = paintedTarget(false);
    const std::string path = writablePath() + "rt.png";
    ASSERT_TRUE(rt->saveToFile(path, false));
    Image* saved = new Image();
    ASSERT_TRUE(saved->initWithImageFile(path));
    EXPECT_EQ(saved->getPixel(0, 0), Color4B(255, 0, 0, 255));  // file rows are top-first
    saved->release();
    Log::setEchoToStderr(false);
    EXPECT_EQ(RenderTexture::create(0, 4), nullptr);
    // The width is fine and only the height is out of range, so each side has to be checked by
    // itself.
    EXPECT_EQ(RenderTexture::create(4, 100000), nullptr);
    Log::setEchoToStderr(true);
    RenderTexture* deep = RenderTexture::create(16, 16, RenderTexture::DepthStencil::Depth24Stencil8);
    ASSERT_NE(deep, nullptr);
    EXPECT_TRUE(deep->getFrameBuffer()->hasDepthStencil());
}

// 37 x 150 pixels of premultiplied paint as a read-back holds it, every pixel different: alphas
// of 0, 255 and between, and channels above their alpha (additive blends). Bands of 64 rows
// cut it into two whole bands and a short one.
namespace {
RenderTexture* noisyTarget() {
    const int w = 37, h = 150;
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    // The seed is fixed, so every run and every call paints the same noise.
    std::mt19937 random(7);
    for (unsigned char& c : px) c = static_cast<unsigned char>(random());
    Image* picture = new Image();
    RenderTexture* rt = RenderTexture::create(w, h);
    // Evaluated from left to right: a target that was not created stops the chain before its
    // texture is used. The flag true marks the bytes as premultiplied already.
    const bool ok =
        picture->initWithRawData(px.data(), w, h, true) && rt && rt->getTexture()->replaceWithImage(picture);
    // Released on success and on failure alike; the target goes on with the content that its
    // texture was given.
    picture->release();
    return ok ? rt : nullptr;
}

// A file that cannot be opened gives an empty vector and no error, so callers have to check the
// size as well.
std::vector<char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

TEST_F(RenderTextureTest, PngSavedInBandsIsTheFileOfTheWholeReadBack) {
    RenderTexture* rt = noisyTarget();
    ASSERT_NE(rt, nullptr);
    FrameBuffer* fb = rt->getFrameBuffer();
    // Taken once for both formats: nothing draws into the target in between, so the banded saves
    // read the same pixels.
    Image* whole = rt->newImage(false);
    Image::PngRows rows;
    // The picture was read with its bottom row first and premultiplied, while a PNG holds its top
    // row first and straight alpha. Both changes are left to the writing of the rows.
    rows.bottomUp = true;
    rows.unpremultiply = true;
    for (bool rgb : {true, false}) {
        SCOPED_TRACE(rgb ? "rgb" : "rgba");
        ASSERT_TRUE(whole->savePng(writablePath() + "whole.png", rgb, rows));
        ASSERT_TRUE(fb->savePng(writablePath() + "bands.png", rgb));
        const std::vector<char> expected = fileBytes(writablePath() + "whole.png");
        // Two missing files would compare equal as empty vectors. Noise hardly compresses, so a
        // real file is far larger than this limit.
        EXPECT_GT(expected.size(), 1000u);
        EXPECT_EQ(fileBytes(writablePath() + "bands.png"), expected);
    }
    whole->release();

    // The bands come top first, each in framebuffer order, and together make the picture.
    std::vector<int> sizes;
    std::vector<unsigned char> topFirst;
    const size_t stride = 37 * 4;
    ASSERT_TRUE(fb->readBands(64, [&](const unsigned char* pixels, int count) {
        sizes.push_back(count);
        // Inside a band the lowest row comes first. Taking the rows from the last to the first
        // turns each band over, so that appending band after band gives the whole picture from top
        // to bottom.
        for (int i = count - 1; i >= 0; --i)
            topFirst.insert(topFirst.end(), pixels + i * stride, pixels + (i + 1) * stride);
        return true;
    }));
    // 150 rows make two bands of 64 and a rest of 22. As the bands run from the top down, the
    // short one holds the bottom rows.
    EXPECT_EQ(sizes, (std::vector<int>{64, 64, 22}));
    Image* upright = rt->newImage(true);
    ASSERT_EQ(topFirst.size(), upright->getDataLen());
    EXPECT_EQ(0, std::memcmp(topFirst.data(), upright->getData(), topFirst.size()));
    upright->release();
    int calls = 0;
    // Bands of ten rows would take 15 calls to the end. Stopping early is the callback's choice
    // and not a failure, so the read still returns true.
    EXPECT_TRUE(fb->readBands(10, [&](const unsigned char*, int) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2) << "a band answering false ends the read";
    Log::setEchoToStderr(false);
    // A band height of zero could never get through the picture and must be refused.
    EXPECT_FALSE(fb->readBands(0, [](const unsigned char*, int) { return true; }));
    Log::setEchoToStderr(true);
}

// A file that cannot be created, and a full disk: found at once, in the middle of the rows (a
// picture larger than stdio's buffer) or only when the file is closed (a small one).
TEST_F(RenderTextureTest, ABandedPngSaveThatCannotBeWrittenIsAFailure) {
    RenderTexture* small = paintedTarget(false);
    RenderTexture* large = noisyTarget();
    ASSERT_NE(large, nullptr);
    struct Case {
        RenderTexture* target;
        std::string path;
        const char* logged;
    } cases[] = {{small, writablePath(), "cannot create the file"},
                 {small, "/dev/full", "write failed"},
                 {large, "/dev/full", "PNG write failed"}};
    Log::setEchoToStderr(false);
    // writablePath() is a directory and cannot be opened as a file, while /dev/full can be opened
    // but fails every write with a full disk. The large picture is 37 x 150 x 4 = 22200 bytes of
    // noise, so its rows reach the device before the file is closed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.logged);
        Log::clear();
        for (bool rgb : {true, false}) EXPECT_FALSE(c.target->getFrameBuffer()->savePng(c.path, rgb));
        // The log is cleared once per case, so the text has to appear for at least one of the two
        // formats, while each save must fail on its own.
        EXPECT_TRUE(Log::contains(c.logged));
    }
    Log::setEchoToStderr(true);
}

TEST_F(RenderTextureTest, ReplacedContentKeepsTextureAndSpriteAndDraws) {
    RenderTexture* rt = paintedTarget(false);
    Texture2D* texture = rt->getTexture();
    // Taken before the clear, as the content that is put back later.
    Image* snapshot = rt->newImage(false);
    rt->clear(0, 1, 0, 1);
    // The queued clear has to run before the content is replaced; left in the queue it would wipe
    // the restored picture at the next render.
    renderer()->render();
    ASSERT_TRUE(texture->replaceWithImage(snapshot));  // undo the clear
    // The texture object stays the same and only its content changes, so pointers held by sprites
    // remain valid.
    EXPECT_EQ(rt->getTexture(), texture);
    EXPECT_EQ(rt->getSprite()->getTexture(), texture);
    Image* back = rt->newImage(false);
    EXPECT_EQ(0, std::memcmp(back->getData(), snapshot->getData(), back->getDataLen()));
    // A picture of another size: the frame buffer and the sprite follow it.
    std::vector<unsigned char> px(16 * 4 * 4, 255);
    Image* wide = new Image();
    wide->initWithRawData(px.data(), 16, 4, false);
    ASSERT_TRUE(texture->replaceWithImage(wide));
    // The target was 8 x 8 before; its size now comes from the new picture.
    EXPECT_EQ(rt->getPixelsWide(), 16);
    EXPECT_EQ(rt->getSprite()->getContentSize(), Size(16, 4));
    // An empty pass with a clear is enough to show that drawing covers the new size: pixel (15,
    // 3), checked below, is the far corner of 16 x 4 and lies outside the old width of 8.
    rt->beginWithClear(1, 0, 0, 1);
    rt->end();
    renderer()->render();
    Image* red = rt->newImage();
    EXPECT_EQ(red->getPixel(15, 3), Color4B(255, 0, 0, 255));
    for (Image* i : {snapshot, back, wide, red}) i->release();
}

// The sprite shows a copy of the picture: every way of changing the picture must reach it.
TEST_F(RenderTextureTest, SpriteShowsEveryChangeOfThePicture) {
    RenderTexture* rt = RenderTexture::create(4, 4);
    rt->setPosition(100, 100);
    // The 4 x 4 picture becomes 20 points wide and covers 90 to 110, so the point checked at (100,
    // 100) is its centre.
    rt->setScale(5);
    scene()->addChild(rt);
    std::vector<unsigned char> white(4 * 4 * 4, 255);
    Image* whiteImage = new Image();
    whiteImage->initWithRawData(white.data(), 4, 4, false);
    struct Step {
        const char* what;
        std::function<void()> change;
        Color4B shown;
    };
    const Step steps[] = {
        {"queued clear", [&] { rt->clear(1, 0, 0, 1); }, Color4B(255, 0, 0, 255)},
        {"immediate clear",
         [&] {
             rt->setImmediateMode(true);
             // Immediate mode is on only for this one call, so that the later steps start from
             // queued mode again.
             rt->clear(0, 1, 0, 1);
             rt->setImmediateMode(false);
         },
         Color4B(0, 255, 0, 255)},
        {"frame buffer's own clear", [&] { rt->getFrameBuffer()->clear(Color4F(0, 0, 1, 1)); },
         Color4B(0, 0, 255, 255)},
        {"replaced texture", [&] { ASSERT_TRUE(rt->getTexture()->replaceWithImage(whiteImage)); },
         Color4B(255, 255, 255, 255)},
        {"drawn over the replaced texture",
         [&] {
             // Nothing is drawn between begin and end: the clear alone has to count as a change of
             // the picture.
             rt->beginWithClear(1, 0, 0, 1);
             rt->end();
         },
         Color4B(255, 0, 0, 255)},
    };
    // The steps run one after another on the same target, and each colour differs from the one
    // before. A sprite still showing the former copy would therefore fail at the next step.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Runs what the step has queued before the frame draws the sprite.
        renderer()->render();
        frame();
        EXPECT_EQ(screen(100, 100), step.shown);
        Image* read = rt->newImage(false);
        EXPECT_EQ(read->getPixel(1, 1), step.shown);  // the read-back agrees with what shows
        read->release();
    }
    whiteImage->release();
}

// Part of one picture shown as another's: the region lands at the other's origin, its version
// moves, its own pixels stay; a region outside the source changes nothing.
TEST_F(RenderTextureTest, AnotherPicturesRegionIsShownFromTheOrigin) {
    RefPtr<RenderTexture> source(paintedTarget(true));  // outlives the frames' autorelease
    RenderTexture* shown = RenderTexture::create(4, 4);
    shown->setPosition(100, 100);
    shown->setScale(5);
    scene()->addChild(shown);
    FrameBuffer* fb = shown->getFrameBuffer();
    // Kept to see that showing another picture moves the version; code that compares versions
    // would otherwise take the old copy for current.
    const unsigned long before = fb->getVersion();
    // Columns 2 to 5 and rows 4 to 7 of the source, counted from the bottom, which lie wholly in
    // its red half.
    fb->showPictureFrom(*source->getFrameBuffer(), 2, 4, 4, 4);  // the red upper half
    EXPECT_NE(fb->getVersion(), before);
    frame();
    EXPECT_EQ(screen(100, 100), Color4B(255, 0, 0, 255));
    Image* own = shown->newImage(false);
    // The target was never painted, so it still reads as zeros: only what its sprite shows has
    // been replaced.
    EXPECT_EQ(own->getPixel(1, 1), Color4B(0, 0, 0, 0)) << "the target itself is left as it was";
    own->release();

    fb->showPictureFrom(*source->getFrameBuffer(), 2, 0, 4, 4);  // the blue lower half
    frame();
    EXPECT_EQ(screen(100, 100), Color4B(0, 0, 255, 255));
    const unsigned long shownBlue = fb->getVersion();
    // The source is 8 wide: a region starting at 8 lies wholly outside it, and one starting at -1
    // begins before its first column. The version must stand still for both, and blue must stay on
    // the screen.
    fb->showPictureFrom(*source->getFrameBuffer(), 8, 0, 4, 4);
    fb->showPictureFrom(*source->getFrameBuffer(), -1, 0, 4, 4);
    EXPECT_EQ(fb->getVersion(), shownBlue);
    frame();
    EXPECT_EQ(screen(100, 100), Color4B(0, 0, 255, 255));
}

// The sprite shows a copy refreshed only where a pass drew: after every kind of pass the shown
// picture must equal the picture itself, pixel for pixel, as a copy of the whole would make it.
TEST_F(RenderTextureTest, PartialCopiesShowTheWholePicture) {
    // Each of the 15 pixels gets its own colour, with red from 0 to 160 and alpha from 120 to 220,
    // so a copy that is shifted or turned by one pixel differs.
    std::string pic = writePng("stamp.png", 5, 3, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(40 * x), static_cast<uint8_t>(80 * y), 200,
                       static_cast<uint8_t>(120 + 25 * x));
    });
    // Neither target is in the scene. That works because this test only calls renderer()->render()
    // and runs no frame, which would end the life of objects that nobody holds.
    RenderTexture* rt = RenderTexture::create(37, 23);
    RenderTexture* inner = RenderTexture::create(16, 16);
    ASSERT_NE(rt, nullptr);
    ASSERT_NE(inner, nullptr);
    rt->clear(0.1f, 0.2f, 0.3f, 0.6f);
    inner->clear(0, 0, 0, 0);
    // Both targets start from a known picture, with nothing left in the queue for the first step.
    renderer()->render();
    // Each stamp in another colour, so that every pass changes the pixels it reaches.
    int stamps = 0;
    // Needs a begun target: the stamp goes into whichever one is current, at a position in that
    // target's pixels.
    auto stamp = [&](float x, float y, float rotation = 0, float scale = 1) {
        Sprite* s = Sprite::create(pic);
        s->setPosition(x, y);
        s->setRotation(rotation);
        s->setScale(scale);
        ++stamps;
        // The casts wrap modulo 256, so the count may grow past the range: the ninth stamp has red
        // 255 - 270 = -15, which becomes 241, and green 540, which becomes 28.
        s->setColor(Color3B(static_cast<uint8_t>(255 - 30 * stamps), static_cast<uint8_t>(60 * stamps), 255));
        visitAlone(s);
    };
    auto pass = [&](RenderTexture* target, std::function<void()> draw) {
        target->begin();
        draw();
        target->end();
    };
    std::vector<unsigned char> grey(37 * 23 * 4, 128);
    Image* greyImage = new Image();
    greyImage->initWithRawData(grey.data(), 37, 23, false);
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The order matters, as every step draws on what the earlier ones left. Pixels that a partial
    // copy missed once stay wrong in the later steps until something covers them.
    const Step steps[] = {
        {"stroke inside", [&] { pass(rt, [&] { stamp(10.5f, 11.25f); }); }},
        {"stroke over the left and bottom edges", [&] { pass(rt, [&] { stamp(0.5f, 0); }); }},
        {"stroke over the right and top edges", [&] { pass(rt, [&] { stamp(36.7f, 22.5f); }); }},
        {"stroke outside", [&] { pass(rt, [&] { stamp(-30, 60); }); }},
        {"rotated and scaled", [&] { pass(rt, [&] { stamp(18, 12, 37, 2.3f); }); }},
        {"mirrored", [&] { pass(rt, [&] { stamp(25, 5, 0, -1.5f); }); }},
        {"stamps far apart in one pass",
         [&] {
             // The two stamps sit near opposite corners, so the refreshed part must take in both
             // and not just the last one drawn.
             pass(rt, [&] {
                 stamp(3, 20);
                 stamp(33, 3);
             });
         }},
        {"immediate pass",
         [&] {
             rt->setImmediateMode(true);
             pass(rt, [&] { stamp(20, 15); });
             rt->setImmediateMode(false);
         }},
        {"clear then stroke",
         [&] {
             // The clear changes every pixel and the stamp only a few; both wait in the queue, and
             // the copy has to cover the larger of the two.
             rt->clear(0.5f, 0, 0, 0.5f);
             pass(rt, [&] { stamp(8, 8); });
         }},
        {"cleared pass",
         [&] {
             rt->beginWithClear(0, 0.4f, 0, 1);
             stamp(30, 18);
             rt->end();
         }},
        {"replaced image then stroke",
         [&] {
             // Empties the queue first, so that no earlier drawing can land on the new content.
             renderer()->render();
             ASSERT_TRUE(rt->getTexture()->replaceWithImage(greyImage));
             pass(rt, [&] { stamp(14, 6); });
         }},
        {"scissored clear inside a pass",
         [&] {
             rt->setImmediateMode(true);
             rt->begin();
             renderer()->setScissorEnabled(true);
             // Columns 4 to 9 and rows 5 to 11. Only these turn blue, and the pixels around them
             // must show the same in the picture and in its copy.
             renderer()->setScissorBox(4, 5, 6, 7);
             rt->getFrameBuffer()->clear(Color4F(0, 0, 1, 1));
             // Switched off before end(), so that the scissor limits the clear alone and nothing
             // that end() does.
             renderer()->setScissorEnabled(false);
             rt->end();
             rt->setImmediateMode(false);
         }},
        {"scissored stroke",
         [&] {
             rt->setImmediateMode(true);
             rt->begin();
             renderer()->setScissorEnabled(true);
             renderer()->setScissorBox(20, 2, 9, 8);
             // Eight times 5 x 3 is 40 x 24, which covers the whole 37 x 23 target from its
             // centre. What limits the drawing is therefore the box alone, columns 20 to 28 and
             // rows 2 to 9.
             stamp(18, 12, 0, 8);
             // Here the scissor stays on until after end(), so the stamp is cut whether it is
             // drawn when visited or when the pass ends.
             rt->end();
             renderer()->setScissorEnabled(false);
             rt->setImmediateMode(false);
         }},
        {"nested begin and end",
         [&] {
             rt->begin();
             stamp(5, 5);
             // The inner pass begins and ends while the outer one is open. Its end has to bring
             // back the outer target, or the next stamp would land in the wrong picture.
             pass(inner, [&] { stamp(8, 8, 10, 2); });
             stamp(31, 19);
             rt->end();
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        renderer()->render();
        // Both targets are checked after each step, so a pass on one that disturbed the other's
        // copy is noticed as well.
        for (RenderTexture* target : {rt, inner}) {
            // The shown texture drawn upright into a fresh picture, read back beside the picture.
            RenderTexture* shown = RenderTexture::create(target->getPixelsWide(), target->getPixelsHigh());
            Sprite* copy = Sprite::createWithTexture(target->getTexture());
            // The texture has its bottom row first; mirrored, the copy gets its rows in the same
            // order as the picture it is compared with.
            copy->setScaleY(-1);
            copy->setPosition(target->getPixelsWide() / 2.0f, target->getPixelsHigh() / 2.0f);
            // Immediate mode makes the copy complete at end(), so it can be read without another
            // render().
            shown->setImmediateMode(true);
            shown->beginWithClear(0, 0, 0, 0);
            visitAlone(copy);
            shown->end();
            Image* a = target->newImage(false);
            Image* b = shown->newImage(false);
            ASSERT_EQ(a->getDataLen(), b->getDataLen());
            // The first picture was read from the target and the second from what its texture
            // shows, so any pixel that a partial refresh left out makes them differ.
            EXPECT_EQ(0, std::memcmp(a->getData(), b->getData(), a->getDataLen()));
            a->release();
            b->release();
        }
    }
    greyImage->release();
}

TEST_F(RenderTextureTest, CaptureDrawsTheSceneAtTheVisibleSize) {
    // Placed at (10, 20), the layer covers x from 10 to 110 and y from 20 to 70. Of the two points
    // checked below, height 40 is inside it and height 80 above it.
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 255, 255), 100, 50);
    layer->setPosition(10, 20);
    scene()->addChild(layer);
    Image* shot = ScreenCapture::captureScene();
    ASSERT_NE(shot, nullptr);
    const Size visible = Director::getInstance()->getVisibleSize();
    EXPECT_EQ(shot->getWidth(), static_cast<int>(visible.width));
    EXPECT_EQ(shot->getHeight(), static_cast<int>(visible.height));
    const int h = shot->getHeight();
    EXPECT_EQ(shot->getPixel(50, h - 1 - 40), Color4B(0, 0, 255, 255));  // rows top-first
    // Where nothing is drawn the capture is fully transparent, alpha included.
    EXPECT_EQ(shot->getPixel(50, h - 1 - 80), Color4B(0, 0, 0, 0));
    // The captured picture belongs to the caller, who has to release it.
    shot->release();
    EXPECT_TRUE(ScreenCapture::captureSceneToFile(writablePath() + "shot.png"));
    // A null node is answered with null and is not dereferenced.
    EXPECT_EQ(ScreenCapture::captureNode(nullptr), nullptr);
}

}  // namespace
