// The screenshot viewer over real captures on a headless GL context: the frame, picture and
// button row laid out around a 1363 x 768 capture (and a portrait one), the camera flash hiding
// the controls, a button hidden before the first entry, the back key and the close button
// reaching the owner alike, a second capture replacing the picture, and no picture to show. Then
// the viewer built from a layout: its stretch to the picture's aspect, its timelines and buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "components/YQSnapshotLayer.h"
#include "components/YQSnapshotLayerJson.h"
#include "components/YQToolbar.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/base/QZBase.h"
#include "framework/layout/QZLayerJson2x.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/shaders/QZSpriteShader.h"
#include "framework/utils/QZRenderTargetPool.h"
#include "framework/utils/QZUtils.h"
#include "framework/utils/QZUtilsTimer.h"
#include "support/EngineFixture.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

// One report to the viewer's owner. Of the event just its presence is kept, which is enough to
// tell a tap from the back key, where it is null.
struct Click {
    engine::Node* node;
    bool withEvent;
};

// Builds viewers over a plain coloured scene, captures that scene and compares the resulting
// layout with positions worked out from the frame and picture boxes. Clicks the owner receives are
// collected in order, so tests can check who was reported and by which kind of input. The
// layout-based viewer's tests derive from this fixture and share its cleanup.
class YQSnapshotLayerTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        QZUtilsTimer::getInstance();  // never released: created before the fixture counts objects
        EngineTest::SetUp();
        // A static touch id; a value left over from another test would carry into this one.
        QZBase::globalMovingTouchId = -1;
        YQToolbar::resetSharedStateForTests();
        // Something to capture: the scene's own background.
        scene()->addChild(engine::LayerColor::create(engine::Color4B(30, 90, 160, 255)), -1);
    }
    void TearDown() override {
        // The nodes go first because they use the textures, render targets and shaders released
        // after them. The base teardown comes last, once these shared objects are gone.
        scene()->removeAllChildrenWithCleanup(true);
        QZUtils::releaseLastScreenShot();
        QZRenderTargetPool::releaseAll();
        QZSpriteShader::releaseAllShaders();
        engine::TextureCache::destroyInstance();
        engine::GLProgramCache::destroyInstance();
        // The portrait test changes the window size, and the view outlives the test.
        engine::Director::getInstance()->getOpenGLView()->setFrameSize(engine::GLView::DESIGN_WIDTH,
                                                                       engine::GLView::DESIGN_HEIGHT);
        YQToolbar::resetSharedStateForTests();
        EngineTest::TearDown();
    }
    // The viewer as the scene base builds it: close, then share, e-mail and device album.
    YQSnapshotLayer* addViewer(bool allButtons = true) {
        YQSnapshotLayer* viewer = YQSnapshotLayer::create([this](engine::Node* node, QZTouchEvent* event) {
            clicks.push_back({node, event != nullptr});
        });
        EXPECT_NE(viewer, nullptr);
        viewer->addButton("button/snapshot/close.png", YQSnapshotLayer::kTagClose, 1, 0, 0, nullptr, nullptr,
                          0);
        viewer->addButton("button/snapshot/facebook.png", 104, 0.8f, 0, 0, "_", "selected", 0);
        if (allButtons) {
            viewer->addButton("button/snapshot/email.png", 102, 0.7f, 0, 0, "_", "selected", 0);
            viewer->addButton("button/snapshot/photos.png", 110, 0.7f, 0, 0, "_", "selected", 0);
        }
        scene()->addChild(viewer, 9000);
        stepFrames(1);
        return viewer;
    }
    // The width as drawn in the parent, scale included: a 100 point button at scale 0.8 counts as
    // 80.
    static float width(const engine::Node* n) { return n->getContentSize().width * n->getScaleX(); }
    void back() {
        advanceWall(1000);
        key(engine::EventKeyboard::KeyCode::KEY_BACK);
    }
    void tap(const Vec2& world) {
        advanceWall(1000);
        touchBegin(1, world);
        touchEnd(1, world);
    }

    std::vector<Click> clicks;
};

TEST_F(YQSnapshotLayerTest, ALandscapeCaptureHangsInTheFrameWithTheButtonsSharingItsWidth) {
    YQSnapshotLayer* viewer = addViewer();
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_FLOAT_EQ(viewer->getScaleToWidth(), 1) << "the pack's frame is 1363 x 768";
    // Shown without the flash, the viewer is visible and laid out when the call returns, so no
    // frames are stepped before the checks.
    viewer->snapShow(scene(), false, false);
    ASSERT_TRUE(viewer->isVisible());

    engine::Sprite* picture = viewer->getSnapshotSprite();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getTexture(), QZUtils::getLastScreenShotTexture());
    EXPECT_EQ(picture->getTexture()->getPixelsWide(), 1363);
    // The frame keeps the height and takes the picture's aspect less 20 points.
    engine::Sprite* frame = viewer->getFrameSprite();
    EXPECT_FLOAT_EQ(frame->getScaleY(), 1);
    // (1363 - 20) / 1363, about 0.985; the height is left alone.
    EXPECT_FLOAT_EQ(frame->getScaleX(), 1343.0f / 1363.0f);
    const Rect b = frame->getBoundingBox();
    // 0.775 of the visible height, hanging 40 % of the free frame height below the frame's top.
    EXPECT_FLOAT_EQ(picture->getScale(), 0.775f);
    // With numbers: the picture is 768 * 0.775 = 595.2 high, which leaves 172.8 free; 40 % of that
    // is 69.12, so it hangs from y = 698.88.
    EXPECT_NEAR(picture->getPositionY(), 768 - (768 - 768 * 0.775f) * 0.4f, 1e-3);
    const Rect p = picture->getBoundingBox();

    QZButton* close = viewer->getCloseButton();
    // The inset of 66 is measured on the unscaled frame and shrinks with it to about 65 points.
    // The 42 from the top needs no factor, as the vertical scale is 1.
    EXPECT_NEAR(close->getPositionX(), b.getMaxX() - 66 * frame->getScaleX(), 1e-3);
    EXPECT_NEAR(close->getPositionY(), b.getMaxY() - 42, 1e-3);
    const std::vector<QZButton*>& row = viewer->getActionButtons();
    // Four buttons were added; the close button is kept apart from the row.
    ASSERT_EQ(row.size(), 3u);
    const float rowY = p.getMinY() - (p.getMinY() - (b.getMinY() + 34)) * 0.5f;
    // Walks the row from left to right, keeping the right edge of the last button. Three buttons
    // give four gaps, the first and last measured against the picture's sides.
    float edge = p.getMinX();
    std::vector<float> gaps;
    for (QZButton* button : row) {
        EXPECT_NEAR(button->getPositionY(), rowY, 1e-3);
        gaps.push_back(button->getPositionX() - width(button) / 2 - edge);
        edge = button->getPositionX() + width(button) / 2;
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(button->isEnabled());
    }
    gaps.push_back(p.getMaxX() - edge);
    for (float gap : gaps) EXPECT_NEAR(gap, gaps.front(), 1e-3) << "equal gaps, both ends included";
    EXPECT_FLOAT_EQ(viewer->getScale(), 1);
}

TEST_F(YQSnapshotLayerTest, OneActionButtonSitsRightUnderThePictureAndPortraitHangsFromTheTop) {
    YQSnapshotLayer* viewer = addViewer(false);
    viewer->snapShow(scene(), false, false);
    const Rect p = viewer->getSnapshotSprite()->getBoundingBox();
    QZButton* only = viewer->getActionButtons().front();
    // The button's right edge ends 20 points inside the picture's: with the picture ending at 1200
    // and a width of 80, its centre is at 1140.
    EXPECT_NEAR(only->getPositionX(), p.getMaxX() - width(only) / 2 - 20, 1e-3);
    // The first viewer leaves before the window is resized, and a new one is built for the new
    // size.
    viewer->removeFromParent();

    // A portrait window (768 x 1363 pixels at fixed height: 432.7 x 768 points).
    engine::Director::getInstance()->getOpenGLView()->setFrameSize(768, 1363);
    const Size win = engine::Director::getInstance()->getWinSize();
    ASSERT_GT(win.height, win.width);
    viewer = addViewer(false);
    viewer->snapShow(scene(), false, false);
    engine::Sprite* picture = viewer->getSnapshotSprite();
    const float tw = static_cast<float>(picture->getTexture()->getPixelsWide());
    // In portrait the width decides: the picture is drawn at 80 % of the window's width, here
    // about 346 of 432.7 points, whatever the capture's width in pixels.
    EXPECT_NEAR(picture->getScale(), win.width / tw * 0.8f, 1e-5);
    const Rect b = viewer->getFrameSprite()->getBoundingBox();
    // Anchored at its top right corner, the button's position is that corner: 5 points in from the
    // frame's right side and level with its top.
    EXPECT_EQ(viewer->getCloseButton()->getAnchorPoint(), Vec2(1, 1));
    EXPECT_NEAR(viewer->getCloseButton()->getPositionX(), b.getMaxX() - 5, 1e-3);
    EXPECT_NEAR(viewer->getCloseButton()->getPositionY(), b.getMaxY(), 1e-3);
}

TEST_F(YQSnapshotLayerTest, TheFlashHidesTheControlsAndAHiddenButtonStaysHidden) {
    // Built by hand and not with addViewer, because the e-mail button has to be hidden before the
    // viewer enters the scene.
    YQSnapshotLayer* viewer = YQSnapshotLayer::create([this](engine::Node* node, QZTouchEvent* event) {
        clicks.push_back({node, event != nullptr});
    });
    viewer->addButton("button/snapshot/close.png", YQSnapshotLayer::kTagClose, 1, 0, 0, nullptr, nullptr, 0);
    QZButton* share = viewer->addButton("button/snapshot/facebook.png", 104, 0.8f, 0, 0, "_", "selected", 0);
    QZButton* mail = viewer->addButton("button/snapshot/email.png", 102, 0.7f, 0, 0, "_", "selected", 0);
    mail->setVisible(false);  // the scene takes the e-mail away before the viewer enters
    scene()->addChild(viewer, 9000);
    // Behind the viewer: a button that must not see a touch while the viewer shows.
    int behind = 0;
    QZSprite* under = QZSprite::create();
    under->setContentSize(Size(200, 200));
    under->setPosition(Vec2(100, 100));
    under->setOnClick([&behind](engine::Node*, QZTouchEvent*) { ++behind; });
    // Added after the viewer but at the default z order, so it still lies below the viewer's 9000.
    scene()->addChild(under);
    stepFrames(1);

    viewer->snapShow(scene(), true, false);
    engine::Sprite* flash = viewer->getFlashSprite();
    ASSERT_NE(flash, nullptr);
    EXPECT_TRUE(flash->isVisible());
    EXPECT_EQ(flash->getOpacity(), 255);
    // Scaled a thousandfold, so that a small sprite covers the whole window.
    EXPECT_FLOAT_EQ(flash->getScale(), 1000);
    EXPECT_FALSE(viewer->getFrameSprite()->isVisible());
    EXPECT_FALSE(viewer->getSnapshotSprite()->isVisible());
    EXPECT_FALSE(share->isVisible());
    // The viewer takes no input of its own until the flash is over and the controls are back.
    EXPECT_FALSE(viewer->isEnabled());
    stepTime(0.3f);
    EXPECT_FALSE(flash->isVisible()) << "faded out in 0.25 s";
    // At 0.3 s the flash has faded but the controls are not back yet; they return by 0.6 s.
    EXPECT_FALSE(share->isVisible());
    stepTime(0.3f);
    EXPECT_TRUE(viewer->getFrameSprite()->isVisible());
    EXPECT_TRUE(share->isVisible());
    EXPECT_TRUE(share->isEnabled());
    EXPECT_FALSE(mail->isVisible()) << "hidden before the first entry: stays hidden";
    EXPECT_TRUE(viewer->getCloseButton()->isVisible());

    // (150, 150) lies on the sprite behind and on none of the viewer's buttons, so neither side
    // may report a click.
    tap(Vec2(150, 150));
    EXPECT_EQ(behind, 0) << "the viewer takes every touch";
    EXPECT_TRUE(clicks.empty());
}

TEST_F(YQSnapshotLayerTest, TheBackKeyAndTheCloseButtonEndTheViewerAlike) {
    YQSnapshotLayer* viewer = addViewer();
    viewer->snapShow(scene(), false, false);
    // Kept for comparing addresses after the second capture; the sprite itself is not used again.
    engine::Sprite* first = viewer->getSnapshotSprite();

    back();
    EXPECT_FALSE(viewer->isVisible());
    ASSERT_EQ(clicks.size(), 1u);
    // The owner sees the close button as the sender even for the key, so it can handle both ways
    // out in one place. The viewer has already hidden itself, with no time stepped.
    EXPECT_EQ(clicks[0].node, viewer->getCloseButton());
    EXPECT_FALSE(clicks[0].withEvent);
    back();
    EXPECT_EQ(clicks.size(), 1u) << "a hidden viewer does not answer the back key";

    // Shown again: a new picture replaces the old one; the close button is tapped.
    viewer->snapShow(scene(), false, false);
    EXPECT_NE(viewer->getSnapshotSprite(), first);
    EXPECT_EQ(viewer->getSnapshotSprite()->getParent(), viewer);
    int pictures = 0;
    for (engine::Node* child : viewer->getChildren())
        pictures += child == viewer->getSnapshotSprite() ? 1 : 0;
    EXPECT_EQ(pictures, 1);
    QZButton* close = viewer->getCloseButton();
    tap(close->convertToWorldSpace(
        Vec2(close->getContentSize().width / 2, close->getContentSize().height / 2)));
    EXPECT_FALSE(viewer->isVisible());
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[1].node, close);
    // The same node as for the back key; the event is what differs.
    EXPECT_TRUE(clicks[1].withEvent);

    // An action button reaches the owner and leaves the viewer open.
    viewer->snapShow(scene(), false, false);
    // The row keeps the order in which buttons were added, so the first is the one tagged 104.
    QZButton* share = viewer->getActionButtons().front();
    tap(share->convertToWorldSpace(
        Vec2(share->getContentSize().width / 2, share->getContentSize().height / 2)));
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[2].node->getTag(), 104);
    EXPECT_TRUE(viewer->isVisible());
}

TEST_F(YQSnapshotLayerTest, NoPictureShowsNothing) {
    YQSnapshotLayer* viewer = addViewer();
    // The overload taking a path loads a file instead of capturing the scene. When that fails, the
    // viewer stays hidden and logs the reason.
    viewer->snapShow("fixtures/hubservices/none.png", true);
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_TRUE(engine::Log::contains("no picture to show"));
    // A null texture is turned down in the same way, without a file involved.
    viewer->show(nullptr, false);
    EXPECT_FALSE(viewer->isVisible());
    // A picture file is shown as it is.
    viewer->snapShow("appIcon.png", false);
    ASSERT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->getSnapshotSprite()->getTexture()->getPixelsWide(), 128);
}

// --- the layout form ---

class YQSnapshotLayerJsonTest : public YQSnapshotLayerTest {
  protected:
    // A square picture: the 800 x 450 "pic" area must become square.
    engine::Texture2D* squareTexture() {
        // Four bytes a pixel, 640000 in all, each set to 200.
        std::vector<unsigned char> rgba(400 * 400 * 4, 200);
        auto* image = new engine::Image();
        EXPECT_TRUE(image->initWithRawData(rgba.data(), 400, 400, true));
        engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(image, "square");
        // The image was made with new, so this reference is ours to give back. The texture belongs
        // to the cache under the key "square" until teardown destroys the cache.
        image->release();
        return texture;
    }
    static Vec2 worldScale(const engine::Node* node) { return QZUtils::getNodeToWorldScale(node); }
};

TEST_F(YQSnapshotLayerJsonTest, ThePictureAreaTakesThePicturesAspectAndTheButtonsKeepTheirShape) {
    // With no parent given the viewer goes on the running scene, at z order 500.
    YQSnapshotLayerJson* viewer = YQSnapshotLayerJson::snapShow("fixtures/hubservices/snapshotjson.json",
                                                                squareTexture(), nullptr, 500);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->getParent(), scene());
    QZLayerJson2x* layout = viewer->getLayerJson();
    engine::Node* pic = layout->getSubNode("pic");
    const Vec2 picScale = worldScale(pic);
    // Compares the sides as drawn, whichever axis was stretched: 800 * x = 450 * y means a
    // vertical scale about 1.78 times the horizontal one.
    EXPECT_NEAR(pic->getContentSize().width * picScale.x, pic->getContentSize().height * picScale.y, 1e-2);
    // The buttons lie in the same stretched layout, so equal world scales on both axes show that
    // the stretch was undone for them.
    for (const char* name : {"close", "button_share", "button_mail"}) {
        const Vec2 s = worldScale(layout->getSubNode(name));
        EXPECT_NEAR(s.x, s.y, 1e-4) << name;
    }
    // Stretched that tall, the background would leave the window: the layout is fitted into it.
    const Rect bg = QZUtils::calculateAABBInWorld(layout->getSubNode("bg"));
    EXPECT_NEAR(bg.size.height, 768, 1e-2);
    EXPECT_EQ(viewer->getPictureSprite()->getParent(), pic);
    // Blending is off, so the capture covers what lies behind it whatever its alpha holds.
    EXPECT_EQ(viewer->getPictureSprite()->getBlendFunc(), engine::BlendFunc::disable());
}

TEST_F(YQSnapshotLayerJsonTest, TimelinesShowAndCloseItAndItsButtonsReachTheOwner) {
    engine::Texture2D* texture = squareTexture();
    // Uses create and not snapShow, so that the callback and the label text are in place before
    // the viewer shows.
    YQSnapshotLayerJson* viewer =
        YQSnapshotLayerJson::create("fixtures/hubservices/snapshotjson.json", texture);
    ASSERT_NE(viewer, nullptr);
    std::vector<std::string> names;
    viewer->setOnButtonClick([&names, viewer](engine::Node* node, QZTouchEvent*) {
        // Turns the clicked node back into its name in the layout; a node the layout does not know
        // would be listed as "?".
        const char* key = viewer->getLayerJson()->getSubKeyByNode(node);
        names.push_back(key ? key : "?");
    });
    viewer->setButtonLabelString("label_share", "Send");
    scene()->addChild(viewer, 500);
    viewer->show(kYQModalDialogAnimationZoom);

    // Three points on the time line: the flash at 0.05 s, the mask on its way in at 0.2 s, and the
    // show finished by 0.55 s.
    stepTime(0.05f);
    EXPECT_FALSE(viewer->isShown()) << "the flash still plays";
    stepTime(0.15f);
    EXPECT_GT(viewer->getMaskLayer()->getOpacity(), 0) << "the mask fades in with \"aniShow\"";
    EXPECT_FALSE(viewer->isShown());
    stepTime(0.35f);
    EXPECT_TRUE(viewer->isShown());
    // The mask takes its fade time from the layout's timeline, so changing "aniShow" changes both
    // together.
    EXPECT_FLOAT_EQ(viewer->getMaskDuration(), viewer->getLayerJson()->getAnimationDuration("aniShow"));

    // The share button's label below it is part of its touch area.
    engine::Node* share = viewer->getLayerJson()->getSubNode("button_share");
    engine::Node* label = viewer->getLayerJson()->getSubNode("label_share");
    EXPECT_EQ(viewer->getLayerJson()->getSubLabel("label_share")->getString(), "Send");
    const Rect labelBox = QZUtils::calculateAABBInWorld(label);
    const Rect shareBox = QZUtils::calculateAABBInWorld(share);
    // Makes sure that the label reaches below the button. The tap one point above the label's
    // lower edge is then outside the button's own box and can count only through the label.
    ASSERT_LT(labelBox.getMinY(), shareBox.getMinY());
    tap(Vec2(labelBox.getMidX(), labelBox.getMinY() + 1));
    EXPECT_EQ(names, std::vector<std::string>({"button_share"}));

    // The viewer removes itself when closed; this reference keeps it alive for the parent checks
    // that follow.
    engine::RefPtr<YQSnapshotLayerJson> keep(viewer);
    back();  // presses "close" (tag 3104)
    EXPECT_EQ(names, std::vector<std::string>({"button_share", "close"}));
    // 0.25 s is short of the 0.3 s total, and the next step takes it to 0.4 s, past it.
    stepTime(0.25f);
    EXPECT_NE(viewer->getParent(), nullptr) << "\"aniClose\" takes 0.2 s, then 0.1 s";
    stepTime(0.15f);
    EXPECT_EQ(viewer->getParent(), nullptr);
}

// Each missing piece gives a null result instead of a viewer without a picture or layout. The last
// case passes the picture as a path, so the failure comes from loading the file.
TEST_F(YQSnapshotLayerJsonTest, NoPictureOrNoLayoutGivesNoViewer) {
    EXPECT_EQ(YQSnapshotLayerJson::create("fixtures/hubservices/snapshotjson.json", nullptr), nullptr);
    EXPECT_EQ(YQSnapshotLayerJson::create("fixtures/hubservices/none.json", squareTexture()), nullptr);
    EXPECT_EQ(YQSnapshotLayerJson::snapShow("fixtures/hubservices/snapshotjson.json",
                                            "fixtures/hubservices/none.png"),
              nullptr);
}

}  // namespace
