// QZUtils screen capture on a headless GL context: the pixels of a captured node, native and
// design sizes, the node left as it was, the capture state seen while drawing, the cached texture,
// adopted picture files and the files written to the temporary folder and the album.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../FrameworkTest.h"
#include "engine/base/EngineClock.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/render/ParallaxNode.h"
#include "engine/render/PngPremultiplyOff.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/nodes/QZLayer.h"
#include "framework/utils/QZRenderTargetPool.h"
#include "java/InProcessJavaPort.h"
#include "java/JavaBridge.h"
#include "platform/engine/render/GLTestEnvironment.h"
#include "support/TestPaths.h"

using engine::Color4B;
using engine::Image;
using engine::InProcessJavaPort;
using engine::PngPremultiplyOff;
using engine::Rect;
using engine::RefPtr;
using engine::Vec2;
using Call = InProcessJavaPort::Call;
using Form = engine::JavaPort::Form;

namespace engine {
// GoogleTest finds this by the argument's namespace, so it has to stand in engine, next to the
// Call type. It prints action, value and text, as in 5:0:"a/b"; the form is left out, so two calls
// that differ just in form print alike.
void PrintTo(const InProcessJavaPort::Call& c, std::ostream* os) {
    *os << c.action << ":" << c.value << ":\"" << c.text << "\"";
}
}  // namespace engine

namespace {

// kClear is zero in all four channels, which is what a pixel of the picture reads when nothing was
// drawn over it.
const Color4B kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255), kGreen(0, 255, 0, 255), kClear(0, 0, 0, 0);

// Records the capture state each time it is drawn.
class StateProbe : public engine::Node {
  public:
    ENGINE_CREATE_FUNC(StateProbe)
    struct Seen {
        // Copies of the two capture flags, taken at the moment of the visit, since the statics
        // change back once the capture is over.
        bool capturing, frameSize;
        Vec2 offset;
    };
    // The state is copied before the base visit, so an entry shows what the node's own drawing
    // would find. One entry is added per visit, which lets the size of seen count how often the
    // node was drawn.
    void visit(engine::Renderer* renderer, const engine::Mat4& parent, uint32_t flags) override {
        seen.push_back({QZUtils::s_isCaptureScreen, QZUtils::s_isCaptureScreenFrameSize,
                        QZUtils::s_isCaptureScreenOffset});
        engine::Node::visit(renderer, parent, flags);
    }
    std::vector<Seen> seen;
};

// Binary mode keeps the bytes as they are, so two files can be compared exactly. A file that can't
// be opened gives an empty vector, which the format checks below then refuse by its size.
std::vector<unsigned char> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A JPEG stream starts with the bytes FF D8. The size is tested first, so an empty or missing file
// gives false without an index past the end.
bool isJpeg(const std::string& path) {
    const std::vector<unsigned char> b = bytesOf(path);
    return b.size() > 2 && b[0] == 0xFF && b[1] == 0xD8;
}

// The letters PNG stand at bytes 1 to 3 of the signature. Byte 0 isn't looked at, and the size
// test guards the indexes as in isJpeg.
bool isPng(const std::string& path) {
    const std::vector<unsigned char> b = bytesOf(path);
    return b.size() > 4 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
}

// Gives each test a GL context, a Java port that answers in the same process, a folder of its own
// and a two-coloured node in the running scene. The tests share the static state of QZUtils, so
// both SetUp and TearDown reset it.
class QZUtilsCaptureTest : public FrameworkTest {
  protected:
    // The context is asked for first, before the framework's own setup and before any layer or
    // texture is made.
    void SetUp() override {
        render_test::context();
        FrameworkTest::SetUp();
        QZUtils::resetBridgeForTests();
        engine::JavaBridge::setPort(&port);
        dir = testing_support::makeTempDir("qz-capture");
        // The tests build paths as dir + "/" + name and compare them as text, so a trailing slash
        // here would give a double one and fail the comparisons.
        if (!dir.empty() && dir.back() == '/') dir.pop_back();
        // A node with a red half and a blue half side by side, 100 x 50 each, at the origin.
        root = engine::Node::create();
        auto* red = engine::LayerColor::create(kRed, 100, 50);
        auto* blue = engine::LayerColor::create(kBlue, 100, 50);
        // The colours meet at x = 100. A capture of x 100 to 200 is therefore all blue, and an
        // error of a few points sideways brings red into it.
        blue->setPosition(100, 0);
        root->addChild(red);
        root->addChild(blue);
        scene()->addChild(root);
    }
    // The capture and the pooled targets are let go before the texture cache is destroyed. The
    // port is a member of the fixture, so the bridge must stop pointing at it before the fixture
    // goes away.
    void TearDown() override {
        QZUtils::releaseLastScreenShot();
        QZRenderTargetPool::releaseAll();
        engine::JavaBridge::setPort(nullptr);
        QZUtils::resetBridgeForTests();
        // The view outlives the test, and the native size test enlarges its frame; without this
        // the next test would start with a frame 1.5 times the design size.
        engine::Director::getInstance()->getOpenGLView()->setFrameSize(engine::GLView::DESIGN_WIDTH,
                                                                       engine::GLView::DESIGN_HEIGHT);
        // Textures and shader programs made by the first drawing are not the test's leaks.
        engine::TextureCache::destroyInstance();
        engine::GLProgramCache::destroyInstance();
        FrameworkTest::TearDown();
    }

    // The pointer is borrowed from QZUtils and isn't released here. Captures replace or drop the
    // picture, so the tests ask again after each one instead of keeping the pointer.
    static Image* image() { return QZUtils::getLastScreenShotImage(); }

    // A picture file of one colour, w x h, written by the engine (".png" or ".jpg").
    std::string writePicture(const std::string& name, const Color4B& color, int w = 4, int h = 4) {
        std::vector<unsigned char> rgba;
        // Four bytes per pixel in the order r, g, b, a, so the default 4 x 4 picture takes 64
        // bytes.
        for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {color.r, color.g, color.b, color.a});
        // The new image starts with one reference, owned by this method and given back by the
        // release below once the file is written.
        Image* picture = new Image();
        picture->initWithRawData(rgba.data(), w, h, false);
        const std::string path = dir + "/" + name;
        // EXPECT is used because the ASSERT macros return without a value and can't stand in a
        // method that returns a string. The format follows the extension in name.
        EXPECT_TRUE(picture->saveToFile(path, false));
        picture->release();
        return path;
    }

    // Records the calls made through the bridge and answers them from a script. As a member it
    // lives for the whole test, as long as the bridge points at it.
    InProcessJavaPort port;
    std::string dir;
    // Kept alive by the scene it was added to; the fixture holds no reference of its own.
    engine::Node* root = nullptr;
};

TEST_F(QZUtilsCaptureTest, CapturesTheRectangleOfTheNodeAndLeavesItAsItWas) {
    // A position and an anchor other than zero give the capture something to disturb, so the
    // checks after it can tell whether they were put back.
    root->setPosition(7, 3);
    root->setAnchorPoint(Vec2(0.5f, 0.5f));
    root->setScaleX(1.0f);
    engine::Texture2D* texture = QZUtils::captureScreen(root, Rect(100, 0, 100, 50), false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("_K_QZ_SC"), texture);
    ASSERT_NE(image(), nullptr);
    EXPECT_EQ(image()->getWidth(), 100);
    EXPECT_EQ(image()->getHeight(), 50);
    // The points lie at three corners and in the middle. If the node's position got into the
    // picture, column 0 would show x = 93 of the node, which is red, and the first corner would
    // fail.
    for (const Vec2& p : {Vec2(0, 0), Vec2(99, 0), Vec2(0, 49), Vec2(50, 25)})
        EXPECT_TRUE(render_test::near(image()->getPixel(int(p.x), int(p.y)), kBlue)) << p.x << "," << p.y;
    EXPECT_EQ(root->getPosition(), Vec2(7, 3));
    EXPECT_EQ(root->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FALSE(QZUtils::s_isCaptureScreen);

    // A second capture replaces the picture under the key.
    engine::Texture2D* second = QZUtils::captureScreen(root, Rect(0, 0, 50, 50), false);
    // The texture returned, the one in the cache and the one QZUtils gives out must be the same
    // object, or a user of the key would show the older picture.
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("_K_QZ_SC"), second);
    EXPECT_EQ(QZUtils::getLastScreenShotTexture(), second);
    EXPECT_TRUE(render_test::near(image()->getPixel(25, 25), kRed));

    // A release of unused textures that keeps the capture (the lists' releases do) drops its
    // texture, which nothing holds; the kept picture gives it again.
    engine::TextureCache::getInstance()->removeUnusedTextures();
    // The pointer in second can't be used after the removal. This call builds a new texture from
    // the kept picture and puts it back under the key.
    engine::Texture2D* again = QZUtils::getLastScreenShotTexture();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getContentSize(), engine::Size(50, 50));
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("_K_QZ_SC"), again);
}

TEST_F(QZUtilsCaptureTest, TheNextCaptureReusesThePictureOnlyWhileNothingShowsIt) {
    engine::Texture2D* first = QZUtils::captureScreen(root, Rect(0, 0, 50, 50), false);
    ASSERT_NE(first, nullptr);
    engine::Texture2D* second = QZUtils::captureScreen(root, Rect(100, 0, 50, 50), false);
    // The same pointer shows that the target was used again. That alone could hide an old picture,
    // so the blue pixel below shows that the contents were drawn and read anew.
    EXPECT_EQ(second, first) << "drawn into the same target again";
    EXPECT_TRUE(render_test::near(image()->getPixel(25, 25), kBlue)) << "read from the second drawing";

    // A sprite shows the picture: the next capture is a picture of its own, the shown one stays.
    engine::Sprite* shown = engine::Sprite::createWithTexture(second);
    // The sprite is in no scene, so the test holds it with its own reference until the release
    // below; through it the texture stays in use during the third capture.
    shown->retain();
    engine::Texture2D* third = QZUtils::captureScreen(root, Rect(0, 0, 50, 50), false);
    // Drawing into the shown texture would change what the sprite displays, so the capture has to
    // take another target.
    EXPECT_NE(third, second);
    EXPECT_TRUE(render_test::near(image()->getPixel(25, 25), kRed));
    engine::RenderTexture* check = engine::RenderTexture::create(50, 50);
    ASSERT_NE(check, nullptr);
    shown->setAnchorPoint(Vec2(0, 0));
    shown->setFlippedY(true);
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    // The sprite is drawn into a second target to see the pixels its texture holds now. The visit
    // queues the drawing and render() carries it out, so newImage must come after both.
    check->beginWithClear(0, 0, 0, 0);
    shown->visit(renderer, renderer->getMatrix(engine::MatrixStack::ModelView),
                 engine::Node::FLAGS_TRANSFORM_DIRTY);
    check->end();
    renderer->render();
    Image* kept = check->newImage(true);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(render_test::near(kept->getPixel(25, 25), kBlue)) << "the shown picture is as it was";
    kept->release();
    shown->release();
    // Another size is another target.
    engine::Texture2D* wide = QZUtils::captureScreen(root, Rect(0, 0, 80, 50), false);
    ASSERT_NE(wide, nullptr);
    // The 50 x 50 targets used before can't hold this picture, so its texture must have the new
    // width of 80 pixels.
    EXPECT_EQ(wide->getPixelsWide(), 80);
}

TEST_F(QZUtilsCaptureTest, NativeSizeCapturesViewPixelsAndEmptyRectanglesTheVisibleArea) {
    // The frame is 1.5 times the design size, so a native capture of 100 x 50 points must give 150
    // x 75 pixels.
    engine::Director::getInstance()->getOpenGLView()->setFrameSize(engine::GLView::DESIGN_WIDTH * 1.5f,
                                                                   engine::GLView::DESIGN_HEIGHT * 1.5f);
    root->setScale(2.0f);
    // The 100 x 50 design rectangle at (150, 0) of a node scaled 2: red up to 200, blue beyond.
    ASSERT_NE(QZUtils::captureScreen(root, Rect(150, 0, 100, 50), true), nullptr);
    EXPECT_EQ(image()->getWidth(), 150);
    EXPECT_EQ(image()->getHeight(), 75);
    // The first 50 points of the rectangle are red, which is 75 pixels. Column 10 is at about 150
    // + 10 / 1.5 = 157 and is red; column 140 is at about 243 and is blue.
    EXPECT_TRUE(render_test::near(image()->getPixel(10, 10), kRed));
    EXPECT_TRUE(render_test::near(image()->getPixel(140, 70), kBlue));
    // The node is drawn larger for a native picture, and its own scale of 2 must come back on both
    // axes.
    EXPECT_EQ(root->getScaleX(), 2.0f);
    EXPECT_EQ(root->getScaleY(), 2.0f);

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // One side of zero is enough to make a rectangle empty. The second one has an origin and a
    // height, and they must not matter: the picture still covers the visible area.
    for (const Rect& empty : {Rect(), Rect(30, 40, 0, 99)}) {
        ASSERT_NE(QZUtils::captureScreen(root, empty, false), nullptr);
        EXPECT_EQ(image()->getWidth(), int(visible.width));
        EXPECT_EQ(image()->getHeight(), int(visible.height));
        // At scale 2 the red half covers 200 x 100 points from the lower left corner. The tenth
        // row from the bottom is inside it, while row 10 from the top lies above it and stays
        // clear.
        EXPECT_TRUE(
            render_test::near(image()->getPixel(10, int(visible.height) - 10), kRed));  // rows top-first
        EXPECT_TRUE(render_test::near(image()->getPixel(10, 10), kClear));
    }
}

TEST_F(QZUtilsCaptureTest, CaptureStateIsPublishedOnlyWhileDrawing) {
    StateProbe* probe = StateProbe::create();
    root->addChild(probe);
    // The origin differs on the two axes and the native flag is set, so each recorded field has a
    // value other than its resting one.
    QZUtils::captureScreen(root, Rect(100, 20, 10, 10), true);
    // An ordinary frame visits the probe again through the scene. That gives the second entry,
    // which must show the capture flag down.
    stepFrames(1);
    ASSERT_EQ(probe->seen.size(), 2u);
    EXPECT_TRUE(probe->seen[0].capturing);
    EXPECT_TRUE(probe->seen[0].frameSize);
    // The offset is the negated origin of the rectangle: to bring (100, 20) to the corner of the
    // picture, the drawing moves by (-100, -20).
    EXPECT_EQ(probe->seen[0].offset, Vec2(-100, -20));
    EXPECT_FALSE(probe->seen[1].capturing);
    // The parallax nodes read this offset too, so one left behind would shift them in later
    // frames.
    EXPECT_EQ(engine::ParallaxNode::getVisitOffset(), Vec2(0, 0));
}

TEST_F(QZUtilsCaptureTest, ParallaxLayersKeepTheirPlacesInThePicture) {
    // A green layer at 300 on a half-speed parallax node: the moved capture node must not move it.
    engine::ParallaxNode* parallax = engine::ParallaxNode::create();
    parallax->addChild(engine::LayerColor::create(kGreen, 100, 50), 1, Vec2(0.5f, 0.5f), Vec2(300, 0));
    root->addChild(parallax);
    ASSERT_NE(QZUtils::captureScreen(root, Rect(300, 0, 100, 50), false), nullptr);
    // The capture moves the node by -300. A half-speed layer that took this for scrolling would
    // follow by 150 and land outside the 100 columns. Both edges are probed, so a small shift
    // shows as well.
    EXPECT_TRUE(render_test::near(image()->getPixel(5, 25), kGreen));
    EXPECT_TRUE(render_test::near(image()->getPixel(95, 25), kGreen));
}

TEST_F(QZUtilsCaptureTest, ClippedLayersAreClippedInThePicture) {
    // A layer clipped to its first 50 x 50 points, drawn once on screen, then captured from x = 20:
    // the clip moves with the picture, so only 30 columns show the layer.
    engine::Node* holder = engine::Node::create();
    QZLayer* clipped = QZLayer::create();
    clipped->setClipArea(Rect(0, 0, 50, 50));
    clipped->addChild(engine::LayerColor::create(kGreen, 100, 50));
    holder->addChild(clipped);
    scene()->addChild(holder);
    // The frame draws the layer at its screen place first, so the capture has to work out the clip
    // again and can't pass with the one from the screen.
    stepFrames(1);
    ASSERT_NE(QZUtils::captureScreen(holder, Rect(20, 0, 100, 50), false), nullptr);
    EXPECT_TRUE(render_test::near(image()->getPixel(10, 25), kGreen));
    // The clip ends at x = 50 and the picture starts at x = 20, so columns 0 to 29 show the layer.
    // Column 29 is the last one inside and 31 lies just outside.
    EXPECT_TRUE(render_test::near(image()->getPixel(29, 25), kGreen));
    EXPECT_TRUE(render_test::near(image()->getPixel(31, 25), kClear));
    EXPECT_TRUE(render_test::near(image()->getPixel(70, 25), kClear));
}

TEST_F(QZUtilsCaptureTest, EmptyPictureLeavesNoScreenshot) {
    // A good capture comes first, so the checks below show that the failed one drops it instead of
    // leaving the older picture in place.
    ASSERT_NE(QZUtils::captureScreen(root, Rect(0, 0, 50, 50), false), nullptr);
    // Half a point of height leaves no whole row of pixels. This differs from a height of zero,
    // which stands for the whole visible area.
    EXPECT_EQ(QZUtils::captureScreen(root, Rect(0, 0, 50, 0.5f), false), nullptr);
    EXPECT_EQ(image(), nullptr);
    EXPECT_EQ(QZUtils::getLastScreenShotTexture(), nullptr);
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("_K_QZ_SC"), nullptr);
    EXPECT_FALSE(QZUtils::saveLastScreenShot((dir + "/none.png").c_str(), false, false));
    // This is the overload without a rectangle; a null node gives null as well.
    EXPECT_EQ(QZUtils::captureScreen(nullptr, false), nullptr);
}

TEST_F(QZUtilsCaptureTest, RenderTexturePictureBecomesTheScreenshot) {
    engine::RenderTexture* target = engine::RenderTexture::create(8, 4);
    ASSERT_NE(target, nullptr);
    // Immediate mode makes clear() take effect at once. Without it the clearing would wait for a
    // render() that this test doesn't call.
    target->setImmediateMode(true);
    target->clear(0, 1, 0, 1);
    engine::Texture2D* texture = QZUtils::captureScreenFromRender(target);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("_K_QZ_SC"), texture);
    EXPECT_EQ(image()->getWidth(), 8);
    EXPECT_TRUE(render_test::near(image()->getPixel(3, 2), kGreen));
}

TEST_F(QZUtilsCaptureTest, PictureFilesAreAdoptedCopiedOrConverted) {
    const std::string png = writePicture("shot.png", kBlue);
    const std::string jpg = writePicture("shot.jpg", kRed);

    engine::Texture2D* texture = QZUtils::captureScreenFromFile(png.c_str());
    ASSERT_NE(texture, nullptr);
    // An adopted file is known by its name and texture, and no pixels are kept in memory. Saving
    // therefore has to start from the file.
    EXPECT_EQ(image(), nullptr);
    EXPECT_EQ(QZUtils::getLastScreenShotTexture(), texture);
    // Removed from the cache, the file's texture is loaded again.
    engine::TextureCache::getInstance()->removeTextureForKey(png);
    EXPECT_NE(QZUtils::getLastScreenShotTexture(), nullptr);

    const std::string converted = dir + "/out.jpg";
    // The source is a PNG and jpg is asked for, so the picture must be decoded and written again.
    ASSERT_TRUE(QZUtils::saveLastScreenShot(converted.c_str(), true, false));
    EXPECT_TRUE(isJpeg(converted));
    const std::string pngCopy = dir + "/copy.png";
    // With jpg off the file is copied, which equal bytes prove; a second encoding could differ.
    ASSERT_TRUE(QZUtils::saveLastScreenShot(pngCopy.c_str(), false, false));
    EXPECT_EQ(bytesOf(pngCopy), bytesOf(png));

    // A JPEG saved without jpg keeps its bytes whatever the target's name.
    QZUtils::captureScreenFromFile(jpg.c_str());
    const std::string jpgCopy = dir + "/copy-of-jpg.png";
    ASSERT_TRUE(QZUtils::saveLastScreenShot(jpgCopy.c_str(), false, false));
    EXPECT_EQ(bytesOf(jpgCopy), bytesOf(jpg));

    // Releasing drops the file's texture and the name.
    QZUtils::releaseLastScreenShot();
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(jpg), nullptr);
    EXPECT_EQ(QZUtils::getLastScreenShotTexture(), nullptr);

    // A missing file is remembered but gives nothing to save.
    EXPECT_EQ(QZUtils::captureScreenFromFile((dir + "/missing.png").c_str()), nullptr);
    // The two saves take the two ways, conversion and plain copy, and both must report failure for
    // a file that isn't there.
    EXPECT_FALSE(QZUtils::saveLastScreenShot((dir + "/a.jpg").c_str(), true, false));
    EXPECT_FALSE(QZUtils::saveLastScreenShot((dir + "/a.png").c_str(), false, false));
    EXPECT_TRUE(engine::Log::contains("saveLastScreenShot", "QZUtils"));
}

TEST_F(QZUtilsCaptureTest, UnpremultipliedSavesLeaveTheKeptPictureAlone) {
    auto* half = engine::LayerColor::create(Color4B(200, 100, 50, 128), 20, 20);
    // At y = 100 the layer lies above the two halves, which end at 50, so it blends with the
    // cleared background and the picture keeps a partial alpha.
    half->setPosition(0, 100);
    root->addChild(half);
    ASSERT_NE(QZUtils::captureScreen(root, Rect(0, 100, 20, 20), false), nullptr);
    const Color4B kept = image()->getPixel(10, 10);
    // Alpha has to lie strictly between the ends: 0 would divide by zero below, and at 255 the
    // division changes nothing, so the test would pass whatever the save did.
    ASSERT_GT(kept.a, 0);
    ASSERT_LT(kept.a, 255);
    auto straightened = [&](uint8_t c) {
        // Divides a stored colour by its alpha as a fraction. With alpha 128 a stored 100 becomes
        // 100 / 0.502, about 199. The limit of 255 keeps a larger result from overflowing the
        // byte.
        return uint8_t(std::min(255.0f, float(c) / (float(kept.a) / 255.0f)));
    };
    const Color4B expected(straightened(kept.r), straightened(kept.g), straightened(kept.b), kept.a);

    const std::string a = dir + "/a.png", b = dir + "/b.png";
    ASSERT_TRUE(QZUtils::saveLastScreenShot(a.c_str(), false, true));
    // Had the first save divided the kept picture in place, this one would divide it a second time
    // and the files would differ.
    ASSERT_TRUE(QZUtils::saveLastScreenShot(b.c_str(), false, true));
    EXPECT_EQ(bytesOf(a), bytesOf(b));
    EXPECT_EQ(image()->getPixel(10, 10), kept);

    // The file holds straight alpha: read back as stored, the colours are divided by alpha once.
    RefPtr<Image> straight(new Image());
    // RefPtr holds a reference of its own, so the one from new is given back here and the image
    // goes with the pointer.
    straight->release();
    {
        // Turns off the multiplication by alpha on loading until the block ends, so the pixels
        // read are those in the file and other loads aren't affected.
        PngPremultiplyOff keepStored;
        ASSERT_TRUE(straight->initWithImageFile(a));
    }
    EXPECT_TRUE(render_test::near(straight->getPixel(10, 10), expected, 1));
}

TEST_F(QZUtilsCaptureTest, SavesIntoTheTemporaryFolderAndTheAlbum) {
    EXPECT_EQ(QZUtils::saveLastScreenShot(true, false), "");  // nothing captured yet
    port.scriptReturn(40, dir + "/");
    // Action 40 answers with the temporary folder, ending in a slash, and action 5 with the album
    // folder, without one. Both must lead to paths with a single slash.
    port.scriptReturn(5, dir);
    ASSERT_NE(QZUtils::captureScreen(root, Rect(0, 0, 20, 20), false), nullptr);

    EXPECT_EQ(QZUtils::saveLastScreenShot(true, false), dir + "/screenshot.jpg");
    EXPECT_TRUE(isJpeg(dir + "/screenshot.jpg"));
    EXPECT_EQ(QZUtils::saveLastScreenShot(false, false), dir + "/screenshot.png");
    EXPECT_TRUE(isPng(dir + "/screenshot.png"));

    // The clock is fixed because the album name holds the local time. The slash is taken out of
    // "a/b" and the time added with leading zeros, which gives ab20240102030405.jpg.
    engine::EngineClock::instance().setLocalDate(2024, 1, 2, 3, 4, 5);
    port.clearCalls();
    QZUtils::saveLastScreenShotToSystemAlbum("a/b", true, false);
    const std::string album = dir + "/ab20240102030405.jpg";
    EXPECT_TRUE(isJpeg(album));
    // The order matters: the folder is asked for first, with the name as it was passed, and the
    // Java side gets the path once the file is written.
    EXPECT_EQ(port.calls(),
              (std::vector<Call>{
                  {Form::ReturnString, 5, 0, "a/b"}, {Form::Void, 17, 0, album}, {Form::Void, 34, 0, ""}}));

    // Nothing written: the Java side hears nothing about a picture.
    QZUtils::releaseLastScreenShot();
    port.clearCalls();
    QZUtils::saveLastScreenShotToSystemAlbum(nullptr, false, false);
    // The folder is still asked for, with a null name passed on as empty text, but neither of the
    // two later calls follows.
    EXPECT_EQ(port.calls(), (std::vector<Call>{{Form::ReturnString, 5, 0, ""}}));
    // No album folder from the Java side: nothing is written anywhere.
    port.clearScript();
    QZUtils::captureScreen(root, Rect(0, 0, 20, 20), false);
    QZUtils::saveLastScreenShotToSystemAlbum("x", true, false);
    EXPECT_TRUE(engine::Log::contains("gave no album folder", "QZUtils"));
    // With the script cleared no temporary folder is given either, so this save reports failure by
    // an empty path although a picture is there.
    EXPECT_EQ(QZUtils::saveLastScreenShot(true, false), "");
}

}  // namespace
