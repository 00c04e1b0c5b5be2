/*
 * Checks that an image view and the nine-slice sprite that draws for it stay in step. The view
 * holds the file name, sizes, cap insets, blend and grey look; a load builds a new nine-slice
 * sprite, which must take these over. A pointer from getScale9Sprite() is therefore fetched again
 * after a load. Two sizes are told apart throughout: the content size in force and the kept size,
 * the one last accepted by setContentSize. Pixel checks need the view in the scene and a frame()
 * before the screen is read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../SpriteTestFixture.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSpriteImageView.h"

using engine::BlendFunc;
using engine::Color3B;
using engine::Color4B;
using engine::Rect;
using engine::Scale9Sprite;
using engine::Size;
using engine::Vec2;

namespace {

// Sizes of the stand-in pictures.
const Size kBtn(80, 40), kBtnS(100, 50), kNone(2, 2);

class QZSpriteImageViewTest : public SpriteTestFixture {
  protected:
    // The nine-slice sprite shows the view: the protected node's child at z 0 with anchor (0, 0).
    static void expectShownBy(QZSpriteImageView* view) {
        Scale9Sprite* nine = view->getScale9Sprite();
        // A fatal gtest failure returns from this helper only, which is why it is void; the test
        // that called it carries on.
        ASSERT_NE(nine, nullptr);
        ASSERT_TRUE(view->hasProtectedNode());
        EXPECT_EQ(nine->getParent(), view->getProtectedNode());
        EXPECT_EQ(view->getProtectedNode()->getChildrenCount(), 1u)
            << "the previous nine-slice sprite is gone";
        EXPECT_EQ(nine->getLocalZOrder(), 0);
        EXPECT_EQ(nine->getAnchorPoint(), Vec2());
        EXPECT_EQ(view->getTexture(), nullptr) << "the view's own sprite stays without a texture";
    }
};

TEST_F(QZSpriteImageViewTest, LoadsTakeTheImageSizeUnlessASizeIsKept) {
    struct Case {
        const char* name;
        bool keep;
        Size set;  // zero: no setContentSize
        // Content sizes after creation with the optional size request, after the swap to the
        // suffixed picture, and after the swap back.
        Size loaded, swapped, restored;
    };
    const std::vector<Case> cases = {
        {"keep off: every load takes the image's size", false, Size(), kBtn, kBtnS, kBtn},
        {"keep off with a size: the next load replaces it", false, Size(200, 80), Size(200, 80), kBtnS, kBtn},
        {"keep on without a size: loads still size the view", true, Size(), kBtn, kBtnS, kBtn},
        {"keep on with a size: it holds across swaps", true, Size(200, 80), Size(200, 80), Size(200, 80),
         Size(200, 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QZSpriteImageView* view = QZSpriteImageView::create("btn.png", true);
        ASSERT_NE(view, nullptr);
        // The flag goes on before the size: with it on, the first size given is the one that
        // holds.
        view->keepContentSize(c.keep);
        if (c.set.width > 0) view->setContentSize(c.set);
        EXPECT_EQ(view->getContentSize(), c.loaded);
        EXPECT_EQ(view->getSpriteFileName(), "btn.png");
        expectShownBy(view);

        Scale9Sprite* before = view->getScale9Sprite();
        // The suffix goes in before the extension. The second picture is 100 by 50 against 80 by
        // 40, so the content size shows whether a load resized the view.
        view->loadSpriteTextureAddSuffix("_s", nullptr, false);
        EXPECT_EQ(view->getSpriteFileName(), "btn_s.png");
        EXPECT_NE(view->getScale9Sprite(), before) << "every load makes a new nine-slice sprite";
        EXPECT_EQ(view->getScale9Sprite()->getOriginalSize(), kBtnS);
        EXPECT_EQ(view->getContentSize(), c.swapped);
        expectShownBy(view);

        view->loadSpriteTextureRemoveSuffix("_s", false);
        EXPECT_EQ(view->getSpriteFileName(), "btn.png");
        EXPECT_EQ(view->getContentSize(), c.restored);
    }
}

TEST_F(QZSpriteImageViewTest, KeptSizeIgnoresLaterRequests) {
    QZSpriteImageView* view = QZSpriteImageView::create("img100x50.png", true);
    view->keepContentSize(true);
    view->setContentSize(Size(200, 50));
    view->setContentSize(Size(300, 300));
    EXPECT_EQ(view->getContentSize(), Size(200, 50));
    // The kept width of 200 over the picture's 100 gives 2; had the second request been taken, it
    // would be 3.
    EXPECT_EQ(view->getScale9Sprite()->getScaleX(), 2.0f) << "the ignored request still refits the picture";

    view->keepContentSize(false);
    view->setContentSize(Size(50, 25));
    EXPECT_EQ(view->getContentSize(), Size(50, 25));
    // The size is recorded as kept even while the flag is off, so a clone can carry it in either
    // case.
    EXPECT_EQ(view->getKeptContentSize(), Size(50, 25));
}

TEST_F(QZSpriteImageViewTest, MissingImageGivesAnEmptyViewOfSizeZero) {
    QZSpriteImageView* view = QZSpriteImageView::create("missing.png", true);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(engine::Log::contains("missing.png"));
    EXPECT_EQ(view->getContentSize(), Size());
    // A failed load still counts as loaded and keeps its file name; the failure shows in the log
    // and in a nine-slice sprite that has no inner sprite.
    EXPECT_TRUE(view->isSpriteLoaded());
    EXPECT_EQ(view->getSpriteFileName(), "missing.png");
    EXPECT_EQ(view->getScale9Sprite()->getSprite(), nullptr);

    view->keepContentSize(true);
    view->setContentSize(Size(60, 30));
    view->loadSpriteTexture("missing_too.png", false, true);
    EXPECT_EQ(view->getContentSize(), Size(60, 30)) << "a kept size applies to a failed load too";
}

// A 100 x 50 picture: a red band 10 pixels wide on the left, blue elsewhere.
TEST_F(QZSpriteImageViewTest, NineSliceOffScalesTheImageOnStretchesItsCentre) {
    // The colour depends on the column alone, so a probe at any height inside the view tells how
    // wide the band is drawn.
    const std::string file = writePng("banded.png", 100, 50, [](int x, int) {
        return x < 10 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255);
    });
    QZSpriteImageView* view = QZSpriteImageView::create(file.c_str(), true);
    // With the anchor at the corner, the view covers x 100 to 300 and y 100 to 150, and the probes
    // at y 125 run along its middle.
    view->setAnchorPoint(Vec2());
    view->setPosition(Vec2(100, 100));
    // On a picture of 100 by 50 these insets leave a border of 10 on each side, the left one being
    // exactly the red band.
    view->setCapInsets(Rect(10, 10, 80, 30));
    view->setContentSize(Size(200, 50));
    scene()->addChild(view);
    Scale9Sprite* nine = view->getScale9Sprite();

    EXPECT_FALSE(view->isScale9Enabled());
    EXPECT_EQ(nine->getScaleX(), 2.0f);
    EXPECT_EQ(nine->getScaleY(), 1.0f);
    // With nine-slice off the sprite keeps the picture's own size and is stretched by its scale:
    // 100 times 2 fills the 200.
    EXPECT_EQ(nine->getContentSize(), Size(100, 50));
    frame();
    // The band spans x 100 to 120 here, so 115 is red; with nine-slice on it ends at 110 and the
    // same point turns blue.
    EXPECT_TRUE(near(screenAt(115, 125), Color4B(255, 0, 0, 255), 2)) << "the band is drawn 20 wide";
    EXPECT_TRUE(near(screenAt(295, 125), Color4B(0, 0, 255, 255), 2));

    view->setScale9Enabled(true);
    // Switching the mode changes the existing nine-slice sprite, so the pointer taken above still
    // holds; only the load further down replaces it.
    EXPECT_TRUE(nine->isScale9Enabled());
    EXPECT_EQ(nine->getScaleX(), 1.0f);
    // Now the size does the work and the scale goes back to 1: the borders stay 10 wide and the
    // centre grows from 80 to 180.
    EXPECT_EQ(nine->getContentSize(), Size(200, 50));
    EXPECT_EQ(nine->getCapInsets(), Rect(10, 10, 80, 30));
    frame();
    EXPECT_TRUE(near(screenAt(105, 125), Color4B(255, 0, 0, 255), 2));
    EXPECT_TRUE(near(screenAt(115, 125), Color4B(0, 0, 255, 255), 2)) << "the cap keeps its 10 pixels";
    EXPECT_TRUE(near(screenAt(295, 125), Color4B(0, 0, 255, 255), 2));

    // The insets reach the nine-slice sprite of the next load too.
    view->loadSpriteTexture(file.c_str(), false, true);
    EXPECT_EQ(view->getScale9Sprite()->getCapInsets(), Rect(10, 10, 80, 30));
    EXPECT_TRUE(view->getScale9Sprite()->isScale9Enabled());
}

TEST_F(QZSpriteImageViewTest, LazyUnloadShowsThePlaceholderAndReloadsSynchronously) {
    QZButton* button = QZButton::create("btn.png");
    button->setContentSize(Size(200, 80));
    button->unloadSpriteTexture();
    EXPECT_FALSE(button->isSpriteLoaded());
    // While unloaded the view shrinks to the 2 by 2 placeholder, but it remembers the file name,
    // which the reload without a name depends on.
    EXPECT_EQ(button->getContentSize(), kNone);
    EXPECT_EQ(button->getScale9Sprite()->getOriginalSize(), kNone);
    EXPECT_EQ(button->getSpriteFileName(), "btn.png");

    // With the cache emptied the reload has to read the picture again; a cached texture would
    // leave nothing pending even for a view that did load asynchronously.
    engine::TextureCache::getInstance()->removeAllTextures();
    button->loadSpriteTexture(true);
    EXPECT_EQ(engine::TextureCache::getInstance()->getPendingAsyncCount(), 0u)
        << "image views never load asynchronously";
    EXPECT_TRUE(button->isSpriteLoaded());
    EXPECT_EQ(button->getScale9Sprite()->getOriginalSize(), kBtn);
    // The size asked for before the unload returns, not the placeholder's or the picture's 80 by
    // 40.
    EXPECT_EQ(button->getContentSize(), Size(200, 80));
}

// White at half alpha: premultiplied it shows as grey 128 on the black screen, kept as stored
// (still flagged premultiplied) as full white.
TEST_F(QZSpriteImageViewTest, StraightAlphaLoadKeepsThePictureAsStored) {
    const Color4B half(255, 255, 255, 128);
    QZSpriteImageView* byDefault = QZSpriteImageView::create(solidPng("default.png", half).c_str(), true);
    QZSpriteImageView* stored = QZSpriteImageView::create(solidPng("stored.png", half).c_str(), false);
    // The straight-alpha load works through a switch shared by all PNG loading, so leaving it off
    // would change how later pictures are read.
    EXPECT_TRUE(engine::Image::isPNGPremultipliedAlphaEnabled()) << "the switch is back on";
    byDefault->setPosition(Vec2(50, 50));
    stored->setPosition(Vec2(100, 50));
    scene()->addChild(byDefault);
    scene()->addChild(stored);
    frame();
    // Premultiplied white at alpha 128 stores 255 * 128 / 255 = 128 per channel, and black behind
    // adds nothing. The stored picture keeps 255 per channel, which is added at full strength.
    EXPECT_TRUE(near(screenAt(50, 50), Color4B(128, 128, 128, 255), 2)) << screenAt(50, 50).r;
    EXPECT_TRUE(near(screenAt(100, 50), Color4B(255, 255, 255, 255), 2)) << screenAt(100, 50).r;
}

TEST_F(QZSpriteImageViewTest, GreyAndBlendReachEveryNineSliceSprite) {
    QZSpriteImageView* view = QZSpriteImageView::create("btn.png", true);
    // The call goes through the base class, so it reaches the nine-slice sprite only if the view's
    // override is used. Setting the blend on the view's own sprite alone would show nothing, as
    // that has no texture.
    engine::Sprite* asSprite = view;
    asSprite->setBlendFunc(BlendFunc::additive());
    view->setGrayEnabled(true, false);
    EXPECT_TRUE(view->isGrayEnabled());
    EXPECT_EQ(view->getScale9Sprite()->getState(), Scale9Sprite::State::GRAY);
    EXPECT_EQ(view->getScale9Sprite()->getBlendFunc(), BlendFunc::additive());

    // The new nine-slice sprite starts with its own defaults, so the view has to hand over the
    // grey state and the blend again.
    view->loadSpriteTextureAddSuffix("_s", nullptr, false);
    EXPECT_EQ(view->getScale9Sprite()->getState(), Scale9Sprite::State::GRAY) << "a swap keeps the grey look";
    EXPECT_EQ(view->getScale9Sprite()->getBlendFunc(), BlendFunc::additive());

    view->setGrayEnabled(false, false);
    EXPECT_EQ(view->getScale9Sprite()->getState(), Scale9Sprite::State::NORMAL);
    EXPECT_FALSE(view->isGrayEnabled());
}

TEST_F(QZSpriteImageViewTest, CloneKeepsImageSizeAndLook) {
    struct Case {
        const char* name;
        std::function<QZSpriteImageView*()> make;
        // Whether the clone should report its picture as loaded; a view made without a picture
        // counts as loaded too, and only the unloaded one does not.
        bool loaded;
        std::string file;
        Size size;  // content size of the clone
        Size kept;  // its kept size
    };
    const std::vector<Case> cases = {
        {"no image: the kept size only",
         [] {
             // The source has a content size of 30 by 20, yet its clone is expected at zero:
             // without a picture only the kept size is carried over.
             QZSpriteImageView* v = QZSpriteImageView::create();
             v->setContentSize(Size(30, 20));
             return v;
         },
         true, "", Size(), Size(30, 20)},
        {"loaded, size from its image only", [] { return QZSpriteImageView::create("btn.png", true); }, true,
         "btn.png", kBtn, Size()},
        {"loaded with a kept size",
         [] {
             QZSpriteImageView* v = QZSpriteImageView::create("btn.png", true);
             v->setContentSize(Size(200, 80));
             return v;
         },
         true, "btn.png", Size(200, 80), Size(200, 80)},
        {"button: an image view of the same look",
         [] {
             QZButton* b = QZButton::create("btn.png");
             b->setContentSize(Size(120, 60));
             return b;
         },
         true, "btn.png", Size(120, 60), Size(120, 60)},
        {"lazy: stays lazy",
         [] {
             QZButton* b = QZButton::create("btn.png");
             b->setContentSize(Size(200, 80));
             // The source now shows the placeholder. Its clone must take over the unloaded state
             // with a content size of zero, not the placeholder's 2 by 2.
             b->unloadSpriteTexture();
             return b;
         },
         false, "btn.png", Size(), Size(200, 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QZSpriteImageView* source = c.make();
        // Set on the source after it is made, so each case, the unloaded one included, has to
        // carry the same insets, mode, opacity and colour.
        source->setCapInsets(Rect(5, 5, 10, 10));
        source->setScale9Enabled(true);
        source->setOpacity(90);
        source->setColor(Color3B(10, 200, 30));
        QZBase* base = source->clone(false, false);
        // clone returns the QZBase side of the object, so the node is fetched from it before the
        // cast to the view type.
        auto* copy = dynamic_cast<QZSpriteImageView*>(base->nodeInstance());
        ASSERT_NE(copy, nullptr);
        // A button's clone is a plain image view, so whatever only a button has is not expected on
        // the copy.
        EXPECT_EQ(dynamic_cast<QZButton*>(copy), nullptr);
        EXPECT_EQ(copy->isSpriteLoaded(), c.loaded);
        EXPECT_EQ(copy->getSpriteFileName(), c.file);
        EXPECT_EQ(copy->getContentSize(), c.size);
        EXPECT_EQ(copy->getKeptContentSize(), c.kept);
        EXPECT_EQ(copy->isKeepContentSize(), source->isKeepContentSize());
        EXPECT_EQ(copy->getCapInsets(), Rect(5, 5, 10, 10));
        EXPECT_TRUE(copy->isScale9Enabled());
        EXPECT_EQ(copy->getOpacity(), 90);
        EXPECT_EQ(copy->getColor(), Color3B(10, 200, 30));
        EXPECT_EQ(copy->getScale9Sprite()->getBlendFunc(), source->getScale9Sprite()->getBlendFunc());
        if (!c.loaded) {
            copy->loadSpriteTexture(false);
            // The first real load follows the flag the clone took over: with it on the view gets
            // the kept 200 by 80, with it off the picture's 80 by 40.
            EXPECT_EQ(copy->getContentSize(), source->isKeepContentSize() ? c.kept : kBtn);
            EXPECT_EQ(copy->getScale9Sprite()->getOriginalSize(), kBtn);
        }
    }
}

}  // namespace
