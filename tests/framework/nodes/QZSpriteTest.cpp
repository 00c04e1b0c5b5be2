/*
 * Exercises sprite creation, loading, picture swaps, drawing and cloning, and reads the outcome
 * back from file names, content sizes, textures and screen pixels. The pictures differ in size, so
 * a content size such as 48 x 48 tells which one is shown without drawing a frame. A picture
 * arrives either inside the load call or later, when waitForAsyncLoads lets pending results in,
 * and the asynchronous tests look at the sprite before or after that wait. Waiting drains the
 * pool, so a sprite must be in the scene or retained beforehand. Textures and frames come from
 * shared caches, which makes the order of loading and removing entries part of each scenario.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../FrameworkTest.h"
#include "../SpriteTestFixture.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/nodes/QZSprite.h"

using engine::Color3B;
using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::SpriteFrameCache;
using engine::TextureCache;
using engine::Vec2;

namespace {

// Sizes of the stand-in pictures the tests tell apart.
const Size kNone(2, 2), kBtn(80, 40), kBtnS(100, 50), kOther(48, 48), kGrey(32, 32), kA(16, 16), kF1(40, 40);

// Adds the sprite sheet and a matched pair of helpers to the shared fixture: dress() sets a look
// and expectDressed() checks the same values, so the two must be changed together.
class QZSpriteTest : public SpriteTestFixture {
  protected:
    // Must run before a test asks for f1.png or f1_s.png as a frame. A fatal assertion returns
    // from this helper alone, so the calling test carries on and fails at its own checks.
    void loadSheet() {
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("fixtures/sheet.plist"));
    }

    // Gives the look that loads keep and re-initialisation resets.
    static void dress(QZSprite* s) {
        // The two anchor coordinates differ, so an exchange of x and y would show up as well as a
        // reset.
        s->setAnchorPoint(Vec2(0.25f, 0.75f));
        s->setColor(Color3B(10, 20, 30));
        // An opacity of 77 differs from the 255 that an unload restores, so a kept look cannot be
        // confused with a reset one.
        s->setOpacity(77);
        s->setFlippedX(true);
        s->setFlippedY(true);
    }
    static void expectDressed(QZSprite* s) {
        // Non-fatal checks, so one run reports each part of the look that was lost rather than
        // just the first.
        EXPECT_EQ(s->getAnchorPoint(), Vec2(0.25f, 0.75f));
        EXPECT_EQ(s->getColor(), Color3B(10, 20, 30));
        EXPECT_EQ(s->getOpacity(), 77);
        EXPECT_TRUE(s->isFlippedX());
        EXPECT_TRUE(s->isFlippedY());
    }
};

// Each row calls one creator and states what must come out of it: null for a picture that cannot
// be had, otherwise a size, a recorded name and the two flags.
TEST_F(QZSpriteTest, CreatorsGiveTheirPictureFileStateOrNull) {
    loadSheet();
    // Loaded before the table because two rows capture this pointer by reference. Both wrap the
    // same cached texture and differ just in whether a name is passed along.
    engine::Texture2D* btn = TextureCache::getInstance()->addImage("btn.png");
    ASSERT_NE(btn, nullptr);
    // With made false the creator must return null, and the fields after it are filler that the
    // loop never reads.
    struct Case {
        const char* name;
        std::function<QZSprite*()> make;
        bool made;
        Size size;
        std::string file;
        bool loaded, frame;
    };
    // Three kinds of empty sprite are kept apart here. One made without a picture has size 0 x 0
    // and counts as loaded; one made without loading shows the 2 x 2 placeholder and does not; a
    // frame creator called without arguments is flagged as a frame, while an explicit null frame
    // gives no sprite.
    const std::vector<Case> cases = {
        {"create", [] { return QZSprite::create(); }, true, Size(), "", true, false},
        {"create file", [] { return QZSprite::create("btn.png", true); }, true, kBtn, "btn.png", true, false},
        {"create missing", [] { return QZSprite::create("missing.png", true); }, false, Size(), "", false,
         false},
        {"spriteWithFile", [] { return QZSprite::spriteWithFile("other.png"); }, true, kOther, "other.png",
         true, false},
        {"spriteWithFile missing", [] { return QZSprite::spriteWithFile("missing.png"); }, false, Size(), "",
         false, false},
        {"texture named", [&] { return QZSprite::createWithTexture(btn, "named.png"); }, true, kBtn,
         "named.png", true, false},
        {"texture unnamed", [&] { return QZSprite::createWithTexture(btn); }, true, kBtn, "", true, false},
        {"null texture", [] { return QZSprite::createWithTexture(nullptr, "x.png"); }, false, Size(), "",
         false, false},
        {"frame",
         [] {
             // Handing over the frame object leaves the file name empty. The frame name row gets
             // the same 40 x 40 picture but records f1.png, which a later reload or swap can look
             // up.
             return QZSprite::createWithSpriteFrame(
                 SpriteFrameCache::getInstance()->getSpriteFrameByName("f1.png"));
         },
         true, kF1, "", true, true},
        {"null frame", [] { return QZSprite::createWithSpriteFrame(nullptr); }, false, Size(), "", false,
         false},
        {"frame name", [] { return QZSprite::createWithSpriteFrameName("f1.png"); }, true, kF1, "f1.png",
         true, true},
        {"missing frame name", [] { return QZSprite::createWithSpriteFrameName("nope.png"); }, false, Size(),
         "", false, false},
        {"frame-flagged", [] { return QZSprite::createWithSpriteFrame(); }, true, Size(), "", true, true},
        {"without load", [] { return QZSprite::spriteWithoutLoad("a.png"); }, true, kNone, "a.png", false,
         false},
        {"without load, no file", [] { return QZSprite::spriteWithoutLoad(nullptr); }, true, kNone, "", false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QZSprite* s = c.make();
        // Compares existence with expectation first: a mismatch ends the test before a null
        // pointer is used, and an expected null passes here and is skipped on the next line.
        ASSERT_EQ(s != nullptr, c.made);
        if (!s) continue;
        EXPECT_EQ(s->getContentSize(), c.size);
        EXPECT_EQ(s->getSpriteFileName(), c.file);
        EXPECT_EQ(s->isSpriteLoaded(), c.loaded);
        EXPECT_EQ(s->isSpriteFrame(), c.frame);
        EXPECT_EQ(s->getQZInstanceType(), QZBase::kInstanceSprite);
        EXPECT_TRUE(s->isCascadeColorEnabled());
        EXPECT_TRUE(s->isCascadeOpacityEnabled());
    }
}

// Follows one sprite through placeholder, load, unload and reload, to pin down which properties
// survive each change.
TEST_F(QZSpriteTest, LazySpriteLoadsKeepingItsLookAndUnloadKeepsOnlyTheAnchor) {
    QZSprite* s = QZSprite::spriteWithoutLoad("a.png");
    // A lazy sprite already has a texture, the shared placeholder, so it can be dressed and
    // measured before its own picture exists.
    EXPECT_EQ(s->getTexture(), TextureCache::getInstance()->getTextureForKey("base/none.png"));
    dress(s);
    s->loadSpriteTexture(false);
    EXPECT_TRUE(s->isSpriteLoaded());
    EXPECT_EQ(s->getContentSize(), kA);
    // Comparing with the cache entry shows that the sprite uses the shared texture for its name
    // rather than a private copy.
    EXPECT_EQ(s->getTexture(), TextureCache::getInstance()->getTextureForKey("a.png"));
    expectDressed(s);

    // Unloading goes back to the placeholder and resets opacity and flips, but keeps the anchor
    // and the file name. The name has to stay, since the next load takes its picture from it.
    s->unloadSpriteTexture();
    EXPECT_FALSE(s->isSpriteLoaded());
    EXPECT_EQ(s->getContentSize(), kNone);
    EXPECT_EQ(s->getSpriteFileName(), "a.png");
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.25f, 0.75f));
    EXPECT_EQ(s->getOpacity(), 255);
    EXPECT_FALSE(s->isFlippedX());

    // Loaded sprites ignore a load; lazy ones ignore an unload.
    s->loadSpriteTexture(false);
    // Renaming a loaded sprite does not change its picture. The load that follows is ignored
    // because the loaded flag is set, so the size stays 16 x 16 instead of becoming the 48 x 48 of
    // other.png.
    s->setSpriteFileName("other.png");
    s->loadSpriteTexture(false);
    EXPECT_EQ(s->getContentSize(), kA);
    s->unloadSpriteTexture();
    s->unloadSpriteTexture();
    EXPECT_EQ(s->getContentSize(), kNone);
}

// The loaded flag means that a load was tried, not that it succeeded. After a failure the
// placeholder stays, and the log is where the missing name can be found.
TEST_F(QZSpriteTest, SynchronousLoadOfAMissingFileKeepsThePictureAndCountsAsLoaded) {
    QZSprite* s = QZSprite::spriteWithoutLoad("missing.png");
    s->loadSpriteTexture(false);
    EXPECT_TRUE(s->isSpriteLoaded());
    EXPECT_EQ(s->getContentSize(), kNone);
    EXPECT_TRUE(engine::Log::contains("missing.png"));
}

TEST_F(QZSpriteTest, AsynchronousLoadHoldsTheSpriteUntilItsResultArrives) {
    QZSprite* s = QZSprite::spriteWithoutLoad("a.png");
    scene()->addChild(s);
    // With the sprite in the scene, draining drops the pool's reference now. Otherwise it would go
    // during the wait and upset the count comparison below.
    drainPool();
    dress(s);
    const unsigned refs = s->getReferenceCount();
    s->loadSpriteTexture(true);
    s->loadSpriteTexture(true);  // already counted as loaded: no second request
    EXPECT_TRUE(s->isSpriteLoaded());
    EXPECT_EQ(TextureCache::getInstance()->getPendingAsyncCount(), 1u);
    // The pending request owns one reference, so the sprite outlives the load even if its parent
    // lets go of it. Two load calls add just one, because the second starts nothing.
    EXPECT_EQ(s->getReferenceCount(), refs + 1);
    EXPECT_EQ(s->getContentSize(), kNone);  // the placeholder until the result arrives
    waitForAsyncLoads();
    EXPECT_EQ(s->getContentSize(), kA);
    // Delivering the result gives the reference back, so the count returns to where it was before
    // the request.
    EXPECT_EQ(s->getReferenceCount(), refs);
    expectDressed(s);
}

// Failure has to take the same route as success in one respect: the reference held by the request
// must be returned.
TEST_F(QZSpriteTest, FailedAsynchronousLoadKeepsThePlaceholderAndTheLoadedFlag) {
    QZSprite* s = QZSprite::spriteWithoutLoad("missing.png");
    // This sprite has no parent, so the test owns it. After the drain the count is exactly 1,
    // which makes the 2 and 1 below absolute numbers.
    s->retain();
    drainPool();
    s->loadSpriteTexture(true);
    EXPECT_EQ(s->getReferenceCount(), 2u);
    waitForAsyncLoads();
    EXPECT_EQ(s->getReferenceCount(), 1u);
    EXPECT_TRUE(s->isSpriteLoaded());
    EXPECT_EQ(s->getContentSize(), kNone);
    s->loadSpriteTexture(true);  // no retry
    EXPECT_EQ(TextureCache::getInstance()->getPendingAsyncCount(), 0u);
    // Balances the retain at the top, which is the last reference left once the request has given
    // up its own.
    s->release();
}

// Covers two ways in which a result can be out of date on arrival: the sprite was unloaded, or it
// has asked for a different picture since.
TEST_F(QZSpriteTest, AsynchronousResultTheSpriteNoLongerWantsIsDropped) {
    // Unloaded while loading: stays lazy.
    QZSprite* lazy = QZSprite::spriteWithoutLoad("a.png");
    scene()->addChild(lazy);
    lazy->loadSpriteTexture(true);
    // Clears the loaded flag while the request is still under way. The late result must neither
    // set it again nor replace the 2 x 2 placeholder.
    lazy->unloadSpriteTexture();
    // Pressed and released with asynchronous swaps: the release picture wins whatever the order.
    QZSprite* button = QZSprite::create("btn.png", true);
    scene()->addChild(button);
    // The press asks for btn_s.png and the release for btn.png before either has been delivered.
    // If btn_s.png arrived last and were accepted, the size would be 100 x 50 instead of 80 x 40.
    button->loadSpriteTextureAddSuffix("_s", "", true);
    button->loadSpriteTextureRemoveSuffix("_s", true);
    waitForAsyncLoads();
    EXPECT_FALSE(lazy->isSpriteLoaded());
    EXPECT_EQ(lazy->getContentSize(), kNone);
    EXPECT_EQ(button->getSpriteFileName(), "btn.png");
    EXPECT_EQ(button->getContentSize(), kBtn);
}

// Runs chains of swaps on one sprite, each step starting from the name the previous one left
// behind, so repeated and unmatched calls are covered too.
TEST_F(QZSpriteTest, SuffixSwapsChangeTheFileName) {
    // One swap and the state expected straight after it. The extra name is passed on when adding
    // and ignored when removing.
    struct Step {
        bool add;
        const char* suffix;
        const char* extra;
        std::string file;
        Size size;
    };
    struct Case {
        const char* name;
        const char* start;  // null: no file name
        // Null means that setNormalFileName is not called, which decides whether removing a bar
        // has a name to return to.
        const char* normal;
        std::vector<Step> steps;
    };
    // A suffix goes in front of the extension, so btn.png becomes btn_s.png, and adding it again
    // does not give btn_s_s.png. A bar instead takes the extra argument as the whole file name.
    // Since other.png holds no trace of btn.png, undoing the bar depends on the normal name, and
    // without one the picture stays.
    const std::vector<Case> cases = {
        {"suffix on and off",
         "btn.png",
         nullptr,
         {{true, "_s", "", "btn_s.png", kBtnS},
          {true, "_s", "", "btn_s.png", kBtnS},
          {false, "_s", nullptr, "btn.png", kBtn},
          {false, "_s", nullptr, "btn.png", kBtn}}},
        {"bar names the file",
         "btn.png",
         "btn.png",
         {{true, "|", "other.png", "other.png", kOther}, {false, "|", nullptr, "btn.png", kBtn}}},
        {"bar removal without a normal name keeps the picture",
         "btn.png",
         nullptr,
         {{true, "|", "other.png", "other.png", kOther}, {false, "|", nullptr, "other.png", kOther}}},
        {"no file name: only the bar swaps",
         nullptr,
         nullptr,
         {{true, "_s", "", "", Size()},
          {false, "_s", nullptr, "", Size()},
          {true, "|", "a.png", "a.png", kA}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A sprite made without a name starts at 0 x 0, so a suffix has nothing to attach to and
        // the size must not change.
        QZSprite* s = c.start ? QZSprite::create(c.start, true) : QZSprite::create();
        ASSERT_NE(s, nullptr);
        if (c.normal) s->setNormalFileName(c.normal);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(std::string(step.add ? "add " : "remove ") + step.suffix);
            // Loads synchronously, so name and size can be checked right after the call without
            // waiting for a result.
            if (step.add)
                s->loadSpriteTextureAddSuffix(step.suffix, step.extra, false);
            else
                s->loadSpriteTextureRemoveSuffix(step.suffix, false);
            EXPECT_EQ(s->getSpriteFileName(), step.file);
            EXPECT_EQ(s->getContentSize(), step.size);
        }
    }
}

TEST_F(QZSpriteTest, SwapToTheSameNameStartsNoLoad) {
    QZSprite* s = QZSprite::create("btn.png", true);
    scene()->addChild(s);
    s->loadSpriteTextureAddSuffix("_s", "", true);
    // The first swap really starts a request. This gives meaning to the zero below, which would
    // also hold if swaps never loaded asynchronously.
    EXPECT_EQ(TextureCache::getInstance()->getPendingAsyncCount(), 1u);
    waitForAsyncLoads();
    // The name is already btn_s.png, so the swap ends before a request is made and the 100 x 50
    // picture stays.
    s->loadSpriteTextureAddSuffix("_s", "", true);
    EXPECT_EQ(TextureCache::getInstance()->getPendingAsyncCount(), 0u);
    EXPECT_EQ(s->getContentSize(), kBtnS);
}

TEST_F(QZSpriteTest, PressShowsTheSelectedPictureAndReleaseTheNormalOne) {
    QZSprite* s = QZSprite::create("btn.png", true);
    // With its anchor at the corner the 80 x 40 sprite covers x 100 to 180 and y 100 to 140, so
    // the touch at (110, 110) lands inside it.
    s->setAnchorPoint(Vec2());
    s->setPosition(Vec2(100, 100));
    // The handler is empty because the test watches the picture; setting one is what makes the
    // sprite take part in clicks.
    s->setOnClick([](engine::Node*, QZTouchEvent*) {});
    // The last argument asks for a synchronous swap, so the new name and picture are in place when
    // touchBegin returns.
    s->setSelectedSpriteSuffix("_s", "", false);
    scene()->addChild(s);
    touchBegin(1, Vec2(110, 110));
    EXPECT_EQ(s->getSpriteFileName(), "btn_s.png");
    touchEnd(1, Vec2(110, 110));
    EXPECT_EQ(s->getSpriteFileName(), "btn.png");
}

// Disables and enables a fresh sprite per row, checking that the picture goes to the disabled look
// and comes back, or stays put when no such look is set.
TEST_F(QZSpriteTest, DisablingShowsTheDisabledLook) {
    struct Case {
        const char* name;
        std::function<void(QZSprite*)> setUp;
        std::string disabled, enabled;
    };
    const std::vector<Case> cases = {
        {"disabled file",
         [](QZSprite* s) {
             // The file row sets a normal name next to the disabled one, as grey.png says nothing
             // about btn.png. The suffix row does without, since dropping _s from btn_s.png gives
             // the old name.
             s->setNormalFileName("btn.png");
             s->setDisabledFileName("grey.png");
         },
         "grey.png", "btn.png"},
        {"disabled suffix", [](QZSprite* s) { s->setDisabledSpriteSuffix("_s", ""); }, "btn_s.png",
         "btn.png"},
        {"no disabled look", [](QZSprite*) {}, "btn.png", "btn.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QZSprite* s = QZSprite::create("btn.png", true);
        c.setUp(s);
        s->setEnabled(false);
        EXPECT_FALSE(s->isEnabled());
        EXPECT_EQ(s->getSpriteFileName(), c.disabled);
        s->setEnabled(true);
        EXPECT_TRUE(s->isEnabled());
        EXPECT_EQ(s->getSpriteFileName(), c.enabled);
    }
    // Recursive disabling reaches the children's disabled looks too.
    QZSprite* parent = QZSprite::create("btn.png", true);
    QZSprite* child = QZSprite::create("other.png", true);
    child->setDisabledFileName("grey.png");
    parent->addChild(child);
    // The second argument carries the change down to the children. The child's size must go from
    // 48 x 48 to 32 x 32, though it was never disabled directly.
    parent->setEnabled(false, true);
    EXPECT_EQ(child->getContentSize(), kGrey);
}

// A frame sprite takes its picture from the frame cache by name, so loading, swapping and failing
// are checked against frames instead of files.
TEST_F(QZSpriteTest, FrameSpriteReloadsFromItsFrame) {
    loadSheet();
    QZSprite* s = QZSprite::createWithSpriteFrameName("f1.png");
    engine::SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("f1.png");
    s->unloadSpriteTexture();
    EXPECT_EQ(s->getContentSize(), kNone);
    dress(s);
    // Asks for an asynchronous load, yet there is nothing to wait for: the frame is already in
    // memory, so the pending count stays 0 and the picture can be checked at once.
    s->loadSpriteTexture(true);  // frames load at once
    EXPECT_EQ(TextureCache::getInstance()->getPendingAsyncCount(), 0u);
    EXPECT_EQ(s->getTexture(), frame->getTexture());
    // The texture is the sheet that holds the frame, so the rectangle is needed to prove that the
    // right part of it is shown.
    EXPECT_EQ(s->getTextureRect(), frame->getRect());
    expectDressed(s);

    // A swap of a frame sprite swaps frames.
    s->loadSpriteTextureAddSuffix("_s", "", false);
    EXPECT_EQ(s->getTextureRect(),
              SpriteFrameCache::getInstance()->getSpriteFrameByName("f1_s.png")->getRect());

    // A frame that left the cache is a failed load: the picture stays.
    s->unloadSpriteTexture();
    // Removed after the unload, so the next load has to look f1_s.png up and finds nothing. As
    // with a missing file, the sprite counts as loaded and keeps the placeholder.
    SpriteFrameCache::getInstance()->removeSpriteFrameByName("f1_s.png");
    s->loadSpriteTexture(false);
    EXPECT_TRUE(s->isSpriteLoaded());
    EXPECT_EQ(s->getContentSize(), kNone);
    EXPECT_TRUE(engine::Log::contains("f1_s.png"));
}

TEST_F(QZSpriteTest, GeometryFollowsContentSizeScaleAndPosition) {
    QZSprite* s = QZSprite::create("btn.png", true);
    s->setAnchorPoint(Vec2());
    s->setPosition(Vec2(10, 20));
    // Tells the three measures apart: the node rectangle ignores the scale (80 x 40), the scaled
    // size applies it (160 x 80), and the world rectangle adds the position as well.
    s->setScale(2);
    scene()->addChild(s);
    EXPECT_EQ(s->getContentRectInNode(), Rect(0, 0, 80, 40));
    EXPECT_EQ(s->getContentScaleSize(), Size(160, 80));
    EXPECT_EQ(s->getContentRectInWorld(), Rect(10, 20, 160, 80));
}

TEST_F(QZSpriteTest, PremultiplySwitchOnlyAffectsSynchronousLoads) {
    // White at half alpha: decoded with premultiplication it shows as grey 128 on black,
    // kept as stored (and still flagged premultiplied) it shows as full white.
    const auto half = [](int, int) { return Color4B(255, 255, 255, 128); };
    // Each sprite gets its own file although the pixels are equal. With one shared file, the first
    // decoded texture would be reused from the cache and the other settings would go untested.
    const std::string defaultFile = writePng("default.png", 8, 8, half);
    const std::string storedFile = writePng("stored.png", 8, 8, half);
    const std::string asyncFile = writePng("async.png", 8, 8, half);
    const std::string reloadFile = writePng("reload.png", 8, 8, half);

    // Sprites are in the scene before the loads finish (waiting runs frames, which drain the pool).
    QZSprite* byDefault = QZSprite::create(defaultFile.c_str(), true);
    QZSprite* stored = QZSprite::create(storedFile.c_str(), false);
    // Starts with a different picture so that the explicit load has something to replace. It
    // passes true for asynchronous and false for premultiplying, and still expects 128, while the
    // synchronous reload below expects 255.
    QZSprite* async = QZSprite::create("a.png", true);
    async->loadSpriteTexture(asyncFile.c_str(), true, false);
    QZSprite* reload = QZSprite::create("a.png", true);
    reload->loadSpriteTexture(reloadFile.c_str(), false, false);
    const std::vector<std::pair<QZSprite*, int>> expected = {
        {byDefault, 128}, {stored, 255}, {async, 128}, {reload, 255}};
    for (size_t i = 0; i < expected.size(); ++i) {
        // The 8 x 8 pictures sit 20 apart, at x 20, 40, 60 and 80, so each sample point reads just
        // one of them.
        expected[i].first->setPosition(Vec2(20 + 20 * i, 20));
        scene()->addChild(expected[i].first);
    }
    waitForAsyncLoads();
    // The decoder switch is global. Two loads asked for it to be off, so it must be on again
    // afterwards or later decodes would change as well.
    EXPECT_TRUE(engine::Image::isPNGPremultipliedAlphaEnabled());
    frame();
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const int v = expected[i].second;
        EXPECT_TRUE(near(screenAt(20 + 20 * i, 20), Color4B(v, v, v, 255), 2));
    }
}

// A white sprite with a green protected picture, a blue child of z -1 on its left half and a red
// one of z 0 on its right half.
TEST_F(QZSpriteTest, ProtectedNodeLiesAboveTheImageAndBelowChildrenOfZeroAndAbove) {
    QZSprite* s = QZSprite::create();
    // There is no texture here; the rectangle alone gives a plain white 40 x 40 area to draw over.
    s->setTextureRect(Rect(0, 0, 40, 40));
    s->setAnchorPoint(Vec2());
    s->setPosition(Vec2(100, 100));
    const auto block = [](const Color3B& colour, const Rect& rect) {
        engine::Sprite* b = engine::Sprite::create();
        b->setTextureRect(Rect(Vec2(), rect.size));
        // With the anchor at zero the position is the lower left corner, so each rectangle reads
        // as the area covered inside the parent.
        b->setAnchorPoint(Vec2());
        b->setPosition(rect.origin);
        b->setColor(colour);
        return b;
    };
    // On screen blue covers x 100 to 115 and red x 125 to 140, which leaves a bare white strip
    // between them.
    s->addChild(block(Color3B(0, 0, 255), Rect(0, 0, 15, 40)), -1);
    s->addChild(block(Color3B(255, 0, 0), Rect(25, 0, 15, 40)), 0);
    scene()->addChild(s);
    frame();
    EXPECT_TRUE(near(screenAt(105, 120), Color4B(255, 255, 255, 255)));  // no protected node yet
    EXPECT_FALSE(s->hasProtectedNode());

    // Asking for the protected node creates it, which is why the check before this line uses
    // hasProtectedNode. The green block covers the whole sprite, so whatever is not green must lie
    // above it.
    s->getProtectedNode()->addChild(block(Color3B(0, 255, 0), Rect(0, 0, 40, 40)));
    EXPECT_TRUE(s->hasProtectedNode());
    frame();
    // At x 105 green hides both the white image and the blue child, at 120 it hides the image
    // alone, and at 135 the red child of z 0 still shows on top.
    EXPECT_TRUE(near(screenAt(105, 120), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(screenAt(120, 120), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(screenAt(135, 120), Color4B(255, 0, 0, 255)));

    // Hiding the sprite has to hide the protected node too, although that node is not among its
    // children.
    s->setVisible(false);
    frame();
    EXPECT_TRUE(near(screenAt(120, 120), Color4B(0, 0, 0, 255)));
}

TEST_F(QZSpriteTest, ProtectedNodeFollowsTheSpritesLifecycleAndDisplayState) {
    QZSprite* s = QZSprite::create("btn.png", true);
    // The first call creates the node and later ones return the same pointer. It stays out of
    // getChildren, so the sprite has to pass on entering, leaving, colour and camera changes
    // itself.
    engine::Node* shield = s->getProtectedNode();
    EXPECT_EQ(s->getProtectedNode(), shield);
    EXPECT_TRUE(s->getChildren().empty());
    // A clickable host serves as a probe: it has a touch listener while it is running, which shows
    // that enter and exit reach the nodes below the protected one.
    QZTestHost* host = QZTestHost::create();
    host->setOnClick([](engine::Node*, QZTouchEvent*) {});
    shield->addChild(host);

    scene()->addChild(s);
    EXPECT_TRUE(shield->isRunning());
    EXPECT_TRUE(host->hasSingleTouchListener());

    s->setOpacity(100);
    s->setColor(Color3B(200, 100, 50));
    EXPECT_EQ(host->getDisplayedOpacity(), 100);
    EXPECT_EQ(host->getDisplayedColor(), Color3B(200, 100, 50));
    // The host's own values are white and 255. Switching the cascade off must bring these back as
    // displayed values, not leave the last inherited ones.
    s->setCascadeOpacityEnabled(false);
    s->setCascadeColorEnabled(false);
    EXPECT_EQ(host->getDisplayedOpacity(), 255);
    EXPECT_EQ(host->getDisplayedColor(), Color3B::white());

    s->setCameraMask(2);
    EXPECT_EQ(host->getCameraMask(), 2);

    // No frame has run since the sprite was made, so the pool still keeps it alive and the shield
    // can be read after the removal.
    s->removeFromParentAndCleanup(true);
    EXPECT_FALSE(shield->isRunning());
    EXPECT_FALSE(host->hasSingleTouchListener());

    // A protected node made while running joins at once.
    QZSprite* late = QZSprite::create();
    scene()->addChild(late);
    EXPECT_TRUE(late->getProtectedNode()->isRunning());
}

TEST_F(QZSpriteTest, CloneCopiesPictureStateAndChildren) {
    QZSprite* s = QZSprite::create("btn.png", true);
    s->setOpacity(90);
    s->setColor(Color3B(1, 2, 3));
    s->setBlendFunc(engine::BlendFunc::additive());
    s->setFlippedX(true);
    s->setPosition(Vec2(5, 6));
    s->setOnClick([](engine::Node*, QZTouchEvent*) {});
    // One child of the sprite's own class and one plain engine sprite, with different z orders, so
    // the copy's child count and order tell which of them were cloned.
    s->addChild(QZSprite::create("a.png", true), 3);
    s->addChild(engine::Sprite::create("other.png"), 4);
    s->getProtectedNode()->addChild(QZSprite::create("grey.png", true));

    // The same source is cloned twice, which also shows that cloning leaves it intact for the
    // second pass.
    for (bool deep : {false, true}) {
        SCOPED_TRACE(deep);
        auto* copy = dynamic_cast<QZSprite*>(s->clone(true, deep));
        ASSERT_NE(copy, nullptr);
        // The copy shares the texture of its source, so the pointers are equal and not just the
        // sizes.
        EXPECT_EQ(copy->getTexture(), s->getTexture());
        EXPECT_EQ(copy->getContentSize(), kBtn);
        EXPECT_EQ(copy->getSpriteFileName(), "btn.png");
        EXPECT_TRUE(copy->isSpriteLoaded());
        EXPECT_EQ(copy->getOpacity(), 90);
        EXPECT_EQ(copy->getColor(), Color3B(1, 2, 3));
        EXPECT_EQ(copy->getBlendFunc().src, engine::BlendFunc::additive().src);
        EXPECT_EQ(copy->getBlendFunc().dst, engine::BlendFunc::additive().dst);
        EXPECT_TRUE(copy->isFlippedX());
        EXPECT_EQ(copy->getPosition(), Vec2(5, 6));
        EXPECT_TRUE(copy->isClickAble());
        // The shallow copy has just the QZSprite child and the deep one has the plain sprite as
        // well. The first child has z 3 in both cases.
        ASSERT_EQ(copy->getChildren().size(), deep ? 2u : 1u);
        EXPECT_EQ(copy->getChildren()[0]->getLocalZOrder(), 3);
        // Protected content is copied in both passes, so its single child does not depend on the
        // deep flag.
        ASSERT_TRUE(copy->hasProtectedNode());
        ASSERT_EQ(copy->getProtectedNode()->getChildren().size(), 1u);
        EXPECT_EQ(dynamic_cast<QZSprite*>(copy->getProtectedNode()->getChildren()[0])->getSpriteFileName(),
                  "grey.png");
    }
}

TEST_F(QZSpriteTest, CloneOfAFrameSpriteShowsTheFrameNotTheSheet) {
    loadSheet();
    QZSprite* s = QZSprite::createWithSpriteFrameName("f1.png");
    auto* copy = dynamic_cast<QZSprite*>(s->clone(false, false));
    ASSERT_NE(copy, nullptr);
    // Source and copy share the sheet as texture. A copy built from the texture alone would show
    // the whole sheet, so the rectangle is what matters.
    EXPECT_EQ(copy->getTextureRect(), s->getTextureRect());
    EXPECT_EQ(copy->getContentSize(), kF1);
    EXPECT_TRUE(copy->isSpriteFrame());
    // A frame-flagged sprite whose frame left the cache still clones what it shows.
    SpriteFrameCache::getInstance()->removeSpriteFrameByName("f1.png");
    // The source still shows its frame although the name can no longer be looked up, so the copy
    // has to take over the rectangle on display.
    auto* orphan = dynamic_cast<QZSprite*>(s->clone(false, false));
    EXPECT_EQ(orphan->getTextureRect(), s->getTextureRect());
}

TEST_F(QZSpriteTest, CloneOfAPressedLookSpriteKeepsItsPicture) {
    QZSprite* s = QZSprite::create("btn.png", true);
    // Setting the selected name does not swap anything yet. The copy must show btn.png at 80 x 40
    // and not the 48 x 48 picture meant for a press.
    s->setSelectedFileName("other.png");
    auto* copy = dynamic_cast<QZSprite*>(s->clone(false, false));
    EXPECT_EQ(copy->getSpriteFileName(), "btn.png");
    EXPECT_EQ(copy->getContentSize(), kBtn);
}

}  // namespace
