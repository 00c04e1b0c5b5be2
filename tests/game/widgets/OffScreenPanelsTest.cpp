// Panels slid past the window's edge left undrawn: hidden while no visible part of them is within
// reach of the visible area, shown again in the frame in which they come back, before they are
// drawn; the node only undoes its own hiding, and changes nothing while the screen is captured.

#include <gtest/gtest.h>

#include "WidgetPaintFixture.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/widgets/OffScreenPanels.h"

using namespace engine;

namespace {

class OffScreenPanelsTest : public WidgetPaintFixture {
  protected:
    void SetUp() override {
        WidgetPaintFixture::SetUp();
        const Vec2 origin = Director::getInstance()->getVisibleOrigin();
        const Size size = Director::getInstance()->getVisibleSize();
        area = Rect(origin.x, origin.y, size.width, size.height);
        panels = OffScreenPanels::create();
        scene()->addChild(panels, -1);
    }
    // A panel of 140 x 560 with a cell of its own picture and a tab sticking out 40 points to
    // its left, its bottom left corner at `at`.
    Layer* addPanel(const Vec2& at) {
        Layer* panel = Layer::create();
        panel->setContentSize(Size(140, 560));
        panel->setPosition(at);
        QZSprite* frame = QZSprite::create(dotPng("frame.png").c_str(), true);
        frame->setAnchorPoint(Vec2(0, 0));
        frame->setScale(140, 560);
        panel->addChild(frame);
        QZSprite* cell = QZSprite::create(dotPng("cell.png", Color4B(255, 0, 0, 255)).c_str(), true);
        cell->setPosition(Vec2(70, 280));
        cell->setScale(100);
        panel->addChild(cell);
        QZSprite* tab = QZSprite::create(dotPng("tab.png").c_str(), true);
        tab->setAnchorPoint(Vec2(1, 0));
        tab->setScale(40, 90);
        panel->addChild(tab);
        scene()->addChild(panel);
        panels->watch(panel);
        return panel;
    }
    size_t batchesOfAFrame() {
        stepFrames(1);
        return renderer()->getDrawnBatches();
    }
    Rect area;
    OffScreenPanels* panels = nullptr;
};

TEST_F(OffScreenPanelsTest, APanelIsOutsideOnlyWhenNoVisiblePartReachesTheArea) {
    const float right = area.getMaxX(), top = area.getMaxY();
    const struct {
        const char* what;
        Vec2 at;
        bool outside;
    } cases[] = {
        {"on screen", Vec2(right - 200, 100), false},
        {"past the right edge, tab and all", Vec2(right + 45, 100), true},
        {"only its tab over the right edge", Vec2(right + 30, 100), false},
        {"past the left edge", Vec2(area.getMinX() - 150, 100), true},
        {"above", Vec2(300, top + 1), true},
        {"below", Vec2(300, area.getMinY() - 561), true},
        {"just touching the bottom", Vec2(300, area.getMinY() - 559), false},
    };
    for (const auto& c : cases) {
        Layer* panel = addPanel(c.at);
        EXPECT_EQ(OffScreenPanels::liesOutside(panel, area), c.outside) << c.what;
        panel->setVisible(false);
        EXPECT_EQ(OffScreenPanels::liesOutside(panel, area), c.outside)
            << c.what << ", the panel itself hidden";
        panel->removeFromParent();
    }

    Layer* away = addPanel(Vec2(right + 100, 100));
    EXPECT_TRUE(OffScreenPanels::liesOutside(away, area));
    Layer* tip = Layer::create();
    tip->setPosition(Vec2(-200, 0));  // a child that has come back in
    away->addChild(tip);
    QZSprite* piece = QZSprite::create(dotPng("piece.png").c_str(), true);
    piece->setScale(20);
    tip->addChild(piece);
    EXPECT_FALSE(OffScreenPanels::liesOutside(away, area)) << "a visible part within";
    tip->setVisible(false);
    EXPECT_TRUE(OffScreenPanels::liesOutside(away, area)) << "a hidden part does not count";
    away->addChild(ParticleSystem::createWithTotalParticles(4));
    EXPECT_FALSE(OffScreenPanels::liesOutside(away, area)) << "particles draw beyond their node";
}

TEST_F(OffScreenPanelsTest, ASlidOutPanelIsNotDrawnAndShowsInTheFrameItComesBack) {
    Layer* panel = addPanel(Vec2(area.getMaxX() - 300, 100));
    const size_t shown = batchesOfAFrame();
    EXPECT_TRUE(panel->isVisible());

    const Vec2 out(area.getMaxX() + OffScreenPanels::kMargin + 100, 100);
    panel->runAction(MoveTo::create(0.5f, out));
    stepTime(0.6f);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(panels->isHiding(panel));
    EXPECT_LT(batchesOfAFrame(), shown) << "its pictures left out of the frame";

    panel->runAction(MoveTo::create(0.5f, Vec2(area.getMaxX() - 300, 100)));
    for (int frame = 0; frame < 40; ++frame) {
        stepFrames(1);
        // The check runs after the frame's actions have moved it, before it is drawn.
        ASSERT_EQ(panel->isVisible(),
                  !OffScreenPanels::liesOutside(panel, Rect(area.origin.x - OffScreenPanels::kMargin,
                                                            area.origin.y - OffScreenPanels::kMargin,
                                                            area.size.width + 2 * OffScreenPanels::kMargin,
                                                            area.size.height + 2 * OffScreenPanels::kMargin)))
            << "frame " << frame;
    }
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panels->isHiding(panel));
    EXPECT_EQ(batchesOfAFrame(), shown);
}

TEST_F(OffScreenPanelsTest, OnlyItsOwnHidingIsUndone) {
    const Vec2 out(area.getMaxX() + 300, 100), in(area.getMaxX() - 300, 100);

    // Hidden by its owner while away, it stays hidden when it comes back.
    Layer* panel = addPanel(out);
    stepFrames(1);
    ASSERT_TRUE(panels->isHiding(panel));
    panel->setVisible(true);  // the owner's own showing, while still away
    stepFrames(1);
    EXPECT_FALSE(panel->isVisible()) << "hidden again: still away";
    EXPECT_TRUE(panels->isHiding(panel));

    Layer* owned = addPanel(in);
    owned->setVisible(false);  // the owner's hiding, on screen
    stepFrames(1);
    owned->setPosition(out);
    stepFrames(1);
    owned->setPosition(in);
    stepFrames(1);
    EXPECT_FALSE(owned->isVisible()) << "the owner's to show";
    EXPECT_FALSE(panels->isHiding(owned));

    // While the screen is captured nothing changes.
    panel->setPosition(in);
    QZUtils::s_isCaptureScreen = true;
    stepFrames(1);
    QZUtils::s_isCaptureScreen = false;
    EXPECT_FALSE(panel->isVisible());
    stepFrames(1);
    EXPECT_TRUE(panel->isVisible());

    // Watching is once per panel; a null panel is ignored.
    panels->watch(panel);
    panels->watch(nullptr);
    EXPECT_EQ(panels->getWatchedCount(), 2u);
}

}  // namespace
