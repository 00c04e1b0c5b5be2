// The side panel: its node tree, the state machine with its slide timings and end points (also
// on a wide screen and after a rebuild), the one-time scroll hint, the switch tab, the hidden and
// disabled states, the move off the screen, the snapshot notifications and the range of the
// initial selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListPanelFixture.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/input/NotificationCenter.h"
#include "framework/lists/QZVScrollLayer.h"
#include "framework/nodes/QZSprite.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"

using engine::Node;
using engine::Vec2;

namespace {

// Time moves only when a test steps it, so the checks sit a little before or after the moment they
// are about. A delay of 0.2 s, for instance, is checked at 0.1 s, still waiting, and at 0.25 s,
// already sliding. Keep that slack when changing a duration, or the result will depend on where a
// frame falls.
class ScrollLayerTest : public ListPanelFixture {
  protected:
    // The count of nine is relied on elsewhere: the list check expects nine rows, and the
    // selection test treats 9 as the first index past the end.
    ScrollLayer* tablePanel(bool hint = false) {
        return addPanel("P005_table_", 9, kScrollDragLeft, true, hint);
    }
    static std::string switchFile(ScrollLayer* panel) {
        return panel->getSwitchSprite()->getSpriteFileName();
    }
    // The frame is as high as the design, so FIXED_HEIGHT scales by 1 and the visible width equals
    // the argument: 1600 gives 1600 units across.
    void useWindow(float width) {
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        view->setFrameSize(width, engine::GLView::DESIGN_HEIGHT);
        view->setDesignResolutionSize(engine::GLView::DESIGN_WIDTH, engine::GLView::DESIGN_HEIGHT,
                                      engine::ResolutionPolicy::FIXED_HEIGHT);
    }
};

}  // namespace

TEST_F(ScrollLayerTest, PanelHoldsFrameTabAndList) {
    ScrollLayer* panel = tablePanel();
    QZSprite* frame = panel->getFrameSprite();
    const engine::Size size = frame->getContentSize();
    EXPECT_EQ(frame->getSpriteFileName(), ScrollLayer::kFrameFile);
    EXPECT_EQ(panel->getContentSize(), size);
    // This starting place comes from the frame's size and not from the screen; show() replaces it
    // before the slide begins.
    EXPECT_EQ(panel->getPosition(), Vec2(size.width + 200, size.height * 0.5f - 80));
    EXPECT_EQ(frame->getAnchorPoint(), Vec2(1, 0.5f)) << "the frame shrinks toward its right edge";
    EXPECT_EQ(frame->getPosition(), Vec2(size.width, size.height / 2)) << "without moving";
    EXPECT_EQ(panel->getSwitchSprite()->getParent(), frame);
    EXPECT_EQ(panel->getSwitchSprite()->getLocalZOrder(), -100);
    EXPECT_EQ(panel->getSwitchSprite()->getPosition(), Vec2(-16, 420));
    EXPECT_EQ(switchFile(panel), ScrollLayer::kSwitchHiddenFile);
    QZVScrollLayer* list = panel->getScrollList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getParent(), frame);
    EXPECT_EQ(list->getLocalZOrder(), 50);
    // The list is inset by 35 at the bottom and 35 at the top. In a frame 600 high it would cover
    // 35 to 565, which is a height of 530.
    EXPECT_EQ(list->getScrollRect(), engine::Rect(0, 35, size.width, size.height - 70));
    EXPECT_FALSE(list->pageMode);
    ASSERT_EQ(list->getItemCount(), 9);
    // The spacing is negative: a cell 100 high gets a row of 92, so neighbouring cells overlap by
    // 8.
    EXPECT_FLOAT_EQ(list->getItem(0)->getHeight(), cellOf(panel, 0)->getContentSize().height - 8)
        << "the row's spacing is added";
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerHidden);
    EXPECT_EQ(panel->getSceneJson(), layout);
}

TEST_F(ScrollLayerTest, ShowSlidesInAfterItsDelayAndHideSlidesOut) {
    ScrollLayer* panel = tablePanel();
    recordHooks(panel);
    // The first argument is the wait before the slide, the second the distance from the 1363 edge
    // at which the panel stops: 1363 - 65 = 1298. The steps below reach 0.1, 0.25 and 0.75 s,
    // which fall in the wait, in the slide and after it.
    panel->show(0.2f, 65);
    EXPECT_EQ(panel->getPosition(), Vec2(1363 + 300, 384)) << "placed beyond the edge at once";
    stepTime(0.1f);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerHidden) << "still waiting";
    stepTime(0.15f);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerShowing);
    EXPECT_TRUE(sounding(ScrollLayer::kShowSound));
    stepTime(0.5f);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerShown);
    EXPECT_EQ(panel->getPosition(), Vec2(1363 - 65, 384));
    EXPECT_TRUE(panel->getCanReInit());
    EXPECT_TRUE(panel->getScrollIsShowed());
    EXPECT_EQ(calls, (std::vector<std::string>{"showEnd"}));

    // Had this call been accepted, the panel would end at 1363 - 300 = 1063. Waiting 0.6 s gives
    // such a slide time to finish, so an unchanged 1298 shows that none was started.
    panel->show(0, 300);
    stepTime(0.6f);
    EXPECT_EQ(panel->getPosition(), Vec2(1363 - 65, 384)) << "show outside the hidden state is ignored";

    // The false leaves the panel disabled after the slide as well. The checks after the ignored
    // hide and after the second show both depend on that, since a true here would enable the panel
    // before they run.
    panel->hide(0.1f, false);
    EXPECT_FALSE(panel->isEnabled()) << "disabled at once";
    EXPECT_EQ(switchFile(panel), ScrollLayer::kSwitchShownFile);
    stepTime(0.15f);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerHiding);
    stepTime(0.5f);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerHidden);
    EXPECT_EQ(panel->getPosition(), Vec2(1363 + 50, 384));
    panel->hide(0, true);
    EXPECT_FALSE(panel->isEnabled()) << "hide outside the shown state is ignored";

    panel->show(0, 65);
    stepTime(0.6f);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerShown);
    EXPECT_FALSE(panel->isEnabled()) << "show does not enable a panel hidden disabled";
}

TEST_F(ScrollLayerTest, PanelsShownTogetherPlayOneSlideSound) {
    ScrollLayer* a = tablePanel();
    ScrollLayer* b = addPanel("P005_floor_", 5);
    a->show(0, 65);
    b->show(0, 165);
    // With no delay both slides begin within this one frame, so the sounds are counted while they
    // still play; a later count could miss a second one that had already ended.
    stepFrames(1);
    EXPECT_EQ(soundingCount(ScrollLayer::kShowSound), 1);
    stepTime(1);
    EXPECT_EQ(a->getLayerStatus(), kScrollLayerShown);
    EXPECT_EQ(b->getLayerStatus(), kScrollLayerShown);
}

TEST_F(ScrollLayerTest, HintShowsTheEndThenScrollsBackOnce) {
    ScrollLayer* panel = tablePanel(true);
    QZVScrollLayer* list = panel->getScrollList();
    // The list is disabled from creation, before any show, so a user cannot scroll it ahead of the
    // hint.
    EXPECT_FALSE(list->isEnabled());
    panel->show(0, 65);
    stepFrames(1);
    EXPECT_FLOAT_EQ(list->getPositionY(), list->getMaxPosition()) << "scrolled to the end while sliding in";
    // Without a real scroll range the start and the end would coincide, and the position checks
    // around this one would pass with no hint at all.
    EXPECT_GT(list->getMaxPosition(), list->getMinPosition());
    // Half a second covers the slide and 0.4 s falls inside the pause that follows. The next step
    // brings the total past 1.5 s, enough for slide, pause and scroll back at half a second each.
    stepTime(0.5f + 0.4f);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerShown);
    EXPECT_FLOAT_EQ(list->getPositionY(), list->getMaxPosition()) << "0.5 s after arriving it still waits";
    EXPECT_FALSE(list->isEnabled());
    EXPECT_FALSE(cellOf(panel, 0)->getItemIconSprite()->isEnabled()) << "its cells take no touches meanwhile";
    stepTime(0.2f + 0.5f);
    EXPECT_FLOAT_EQ(list->getPositionY(), list->getMinPosition()) << "back at the start in 0.5 s";
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(cellOf(panel, 0)->getItemIconSprite()->isEnabled());
    EXPECT_FALSE(panel->hasScrollHint()) << "the hint runs once";

    panel->reInit("P005_floor_", kScrollDragLeft, 5, true, false, 0, true, 0, 65);
    stepTime(1.2f);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerShown);
    EXPECT_FLOAT_EQ(panel->getScrollList()->getPositionY(), panel->getScrollList()->getMinPosition())
        << "a rebuild without the flag shows no hint";
}

TEST_F(ScrollLayerTest, ReInitSlidesOutRebuildsAndComesBack) {
    ScrollLayer* panel = tablePanel();
    showPanel(panel);
    // After the prefix, direction and count, 0.1 is the wait before sliding out, 0.2 the wait
    // before coming back and 100 the new distance from the edge. The cells are replaced between
    // the two slides, while the panel is off the screen.
    panel->reInit("P005_floor_", kScrollDragLeft, 5, true, false, 0.1f, false, 0.2f, 100);
    EXPECT_FALSE(panel->getCanReInit());
    EXPECT_FALSE(panel->isEnabled());
    stepTime(0.15f);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerHiding);
    stepTime(0.5f);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerRebuilding);
    EXPECT_EQ(panel->getItemChildCount(), 5);
    EXPECT_EQ(cellOf(panel, 0)->getScrollItemKey(), "P005_floor_001");
    EXPECT_EQ(panel->getPosition(), Vec2(1363 + 300, 384));
    // The refused call asks for nine cells and a distance of 65. The count staying at 5 and the
    // later stop at 1363 - 100 = 1263 show that neither value was taken over.
    panel->reInit("P005_table_", kScrollDragLeft, 9, true, false, 0, true, 0, 65);
    EXPECT_EQ(panel->getItemChildCount(), 5) << "a rebuild in progress is not rebuilt again";
    stepTime(0.25f);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerShowing);
    stepTime(0.5f);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerShown);
    EXPECT_EQ(panel->getPosition(), Vec2(1363 - 100, 384));
    EXPECT_TRUE(panel->isEnabled()) << "enabled once back";
    EXPECT_TRUE(panel->getCanReInit());

    ScrollLayer* hidden = addPanel("P005_wallpaper_", 5);
    // The 5 s wait before sliding out is skipped because there is nothing to slide out: the three
    // cells exist at once and the panel has arrived 0.6 s later.
    hidden->reInit("P005_floor_", kScrollDragLeft, 3, true, false, 5, true, 0, 65);
    EXPECT_EQ(hidden->getItemChildCount(), 3) << "a hidden panel is rebuilt at once";
    stepTime(0.6f);
    EXPECT_EQ(hidden->getLayerStatus(), kScrollLayerShown);
}

TEST_F(ScrollLayerTest, WideScreenShowsInThePlayAreaButRebuildsFromTheWindowEdge) {
    useWindow(1600);
    ScrollLayer* panel = tablePanel();
    showPanel(panel);
    // The 1363 wide play area is centred in the window, leaving (1600 - 1363) / 2 = 118.5 on each
    // side, so the panel stops at 118.5 + 1298 = 1416.5.
    EXPECT_FLOAT_EQ(panel->getPositionX(), (1600 - 1363) / 2.0f + 1363 - 65);
    panel->reInit("P005_floor_", kScrollDragLeft, 5, true, false, 0, true, 0, 65);
    stepTime(1.2f);
    // After a rebuild the distance is taken from the window's own edge, giving 1535. The two
    // formulas agree only when the window is as wide as the play area, so this needs the wide
    // window.
    EXPECT_FLOAT_EQ(panel->getPositionX(), 1600 - 65);
}

TEST_F(ScrollLayerTest, MoveOutsideTheSceneWorksFromAnyStateOnce) {
    ScrollLayer* panel = tablePanel();
    showPanel(panel);
    panel->moveOutSideScene(0.1f, true);
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_NE(panel->getActionByTag(ScrollLayer::kMoveOutActionTag), nullptr);
    stepTime(0.3f);
    // This call differs from the first in both arguments. Its false would leave the panel
    // disabled, so the enabled state checked at the end also shows that the first call ran to
    // completion.
    panel->moveOutSideScene(0, false);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerHiding) << "a second call while one runs is ignored";
    stepTime(0.4f);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerHidden);
    EXPECT_EQ(panel->getPosition(), Vec2(1363 + 150, 384));
    EXPECT_TRUE(panel->isEnabled()) << "as asked at the end";
    EXPECT_EQ(switchFile(panel), ScrollLayer::kSwitchHiddenFile) << "the tab keeps what show gave it";
}

TEST_F(ScrollLayerTest, SwitchTabSlidesThePanelInAndOut) {
    ScrollLayer* panel = tablePanel();
    tap(1, worldOf(panel->getSwitchSprite()));
    stepFrames(1);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerShowing);
    // The tab is a child of the moving frame, so its world position is read again for each tap;
    // the point used for the first tap would no longer be reliable.
    tap(2, worldOf(panel->getSwitchSprite()));
    stepTime(0.6f);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerShown) << "a tap during the slide does nothing";
    EXPECT_EQ(panel->getPosition(), Vec2(1363 - 65, 384));
    EXPECT_EQ(switchFile(panel), ScrollLayer::kSwitchHiddenFile);

    tap(3, worldOf(panel->getSwitchSprite()));
    EXPECT_TRUE(sounding(ScrollLayer::kSwitchSound));
    // The tab's image changes as soon as the slide out begins, not when it ends. Sliding in leaves
    // the image that the tab had from creation.
    EXPECT_EQ(switchFile(panel), ScrollLayer::kSwitchShownFile);
    stepTime(0.6f);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerHidden);
    EXPECT_TRUE(panel->isEnabled()) << "the tab keeps the panel enabled";
    tap(4, worldOf(panel->getSwitchSprite()));
    stepTime(0.6f);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerShown);
}

TEST_F(ScrollLayerTest, SnapshotHidesThePanelWithoutChangingItsState) {
    ScrollLayer* panel = tablePanel();
    showPanel(panel);
    engine::NotificationCenter::getInstance()->postNotification(ScrollLayer::kGameStartPhoto);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerShown);
    engine::NotificationCenter::getInstance()->postNotification(ScrollLayer::kGameEndPhoto);
    EXPECT_TRUE(panel->isVisible());
    panel->removeFromParent();
    // The count covers the whole notification centre, so this holds only while nothing else in the
    // test's scene keeps an observer.
    EXPECT_EQ(engine::NotificationCenter::getInstance()->getObserverCount(), 0u) << "no observer left behind";
}

TEST_F(ScrollLayerTest, InitialSelectionStaysInRange) {
    ScrollLayer* panel = tablePanel();
    recordHooks(panel);
    showPanel(panel);
    // Showing the panel has already recorded "showEnd", which would spoil both comparisons below.
    calls.clear();
    // With nine cells the valid indexes are 0 to 8, so -1 and 9 are the nearest values outside on
    // either side. They must be dropped before the select hook is called.
    panel->initItemSelectFromIndex(-1);
    panel->initItemSelectFromIndex(9);
    EXPECT_TRUE(calls.empty());
    panel->initItemSelectFromIndex(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"select"}));
    EXPECT_EQ(panel->getSelectIndex(), 4);
    EXPECT_TRUE(cellOf(panel, 4)->getItemIsSelected()) << "the look follows \"selectItem\"";
    EXPECT_EQ(hookList, panel->getScrollList());
}
