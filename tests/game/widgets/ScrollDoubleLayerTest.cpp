// The two-level side panel: its state after creation, the category tap that shrinks, rebuilds and
// grows the item list (and moves the deal-cancel index with it), the open category tapped again,
// a category without items, the one-time hints of the column and of each category (also with a
// hint array shorter than the panel needs), the rebuild without a touch, the switch tab against a
// scene's show, the cancel cell by category, an item dragged out of an open category, the
// menu cells' part in "selectItem", and the list of pictures a scene decodes ahead of the taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ListPanelFixture.h"
#include "engine/core/Node.h"
#include "engine/input/NotificationCenter.h"
#include "framework/lists/QZScrollItem.h"
#include "framework/lists/QZVScrollLayer.h"
#include "framework/nodes/QZSprite.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollMenuItem.h"

using engine::Node;
using engine::Vec2;

namespace {

// Taps categories and steps through the shrink, rebuild and growth that follow. Three records are
// compared along the way: calls for the hooks, scrollNotes for the posted show and hide notes, and
// hints, which the panel reads and clears. Points are taken from the cells' current place, so a
// panel has to be shown and at rest before it is tapped.
class ScrollDoubleLayerTest : public ListPanelFixture {
  protected:
    void SetUp() override {
        ListPanelFixture::SetUp();
        // The observers have to be in place before a panel is made, because creation already posts
        // a "hide".
        auto* centre = engine::NotificationCenter::getInstance();
        centre->addObserver(
            this, [this](engine::Ref*) { scrollNotes.push_back("show"); }, "showScroll");
        centre->addObserver(
            this, [this](engine::Ref*) { scrollNotes.push_back("hide"); }, "hideScroll");
    }

    // The wardrobe's six categories (accessory, cape, crown, dress, gloves, hair).
    ScrollDoubleLayer* wardrobe() {
        // The panel works on this very array: it clears a flag in it once the hint is used, and
        // the tests read that back.
        ScrollDoubleLayer* panel = ScrollDoubleLayer::create("P001_left_", kScrollDragLeft, 6, true, hints);
        EXPECT_NE(panel, nullptr);
        if (panel) layout->addChild(panel);
        return panel;
    }
    void showDouble(ScrollDoubleLayer* panel) {
        panel->show(0, 165);
        stepTime(0.6f);
    }
    // The point is that of the icon at this moment, so it has to be asked for again after each
    // slide of the panel.
    static Vec2 menuPoint(ScrollDoubleLayer* panel, int index) {
        return worldOf(panel->getMenuItems()[static_cast<size_t>(index)]->getItemIconSprite());
    }
    // Taps a category and waits until its list has grown back.
    void openCategory(ScrollDoubleLayer* panel, int index, int id) {
        tap(id, menuPoint(panel, index));
        // The shrink of 0.15 s and the growth of 0.3 s, with the rebuild between them, fit into
        // this wait.
        stepTime(0.8f);
    }
    static std::vector<bool> marks(ScrollDoubleLayer* panel) {
        std::vector<bool> out;
        for (ScrollMenuItem* cell : panel->getMenuItems()) out.push_back(cell->getItemIsSelected());
        return out;
    }
    void recordMenuHooks(ScrollDoubleLayer* panel) {
        // The two hooks stand on either side of the rebuild: the first fires at the tap, the
        // second when the new list is there. A null event in the second means that the rebuild was
        // asked for by code and not by a finger.
        panel->setClickMenuScrollItemEventBeforeAction(
            [this](Node*, QZTouchEvent*, QZScrollLayer*) { calls.push_back("beforeMenu"); });
        panel->setClickMenuScrollItemEvent([this](Node*, QZTouchEvent* event, QZScrollLayer*) {
            calls.push_back(event ? "menu" : "menu without touch");
        });
    }

    // Flag 1 belongs to the category column and flag 2 + n to category n, so six categories need 2
    // + 6 = 8 flags.
    bool hints[8] = {false, false, false, false, false, false, false, false};
    std::vector<std::string> scrollNotes;
};

}  // namespace

TEST_F(ScrollDoubleLayerTest, CreatedHiddenWithTheFirstCategoryBuiltButUnseen) {
    ScrollDoubleLayer* panel = wardrobe();
    EXPECT_EQ(scrollNotes, (std::vector<std::string>{"hide"}));
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerHidden);
    // Category 0 is built but does not count as opened, so a first tap on it is not taken for a
    // tap on the open category and still opens it.
    EXPECT_EQ(panel->getPreSelectMenuIndex(), -1);
    EXPECT_EQ(panel->getItemChildCount(), 16) << "the accessories, category 0";
    EXPECT_EQ(cellOf(panel, 0)->getScrollItemKey(), "P001_acc_001");
    EXPECT_FALSE(panel->getFrameSprite()->isVisible());
    EXPECT_FLOAT_EQ(panel->getFrameSprite()->getScale(), 0.01f);
    EXPECT_EQ(marks(panel), (std::vector<bool>{true, false, false, false, false, false}));

    QZVScrollLayer* menu = panel->getMenuList();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getParent(), panel);
    EXPECT_EQ(menu->getLocalZOrder(), 50);
    EXPECT_EQ(menu->getScrollRect(), engine::Rect(122, 70, 110, 375));
    EXPECT_EQ(menu->getItemCount(), 6);
    ScrollMenuItem* first = panel->getMenuItems()[0];
    EXPECT_EQ(first->getFrameSprite()->getSpriteFileName(), "game/03_minigame/common/ui/frame006_l.png");
    EXPECT_EQ(panel->getMenuItems()[1]->getFrameSprite()->getSpriteFileName(),
              ScrollMenuItem::kMenuFrameFile);
    EXPECT_EQ(first->getDragDir(), kScrollDragNone);
    EXPECT_EQ(panel->getMenuScrollSize(), engine::Size(120, 450)) << "the menu frame's size";

    // A category without its row makes the whole creation fail; the panel does not come out
    // shorter instead.
    EXPECT_EQ(ScrollDoubleLayer::create("P001_left_", kScrollDragLeft, 7, true, hints), nullptr)
        << "no row 007";
    EXPECT_EQ(ScrollDoubleLayer::create("P004_deco_", kScrollDragLeft, 2, true, hints), nullptr)
        << "item rows that are no categories";
}

TEST_F(ScrollDoubleLayerTest, CategoryTapRebuildsTheItemListInBetween) {
    ScrollDoubleLayer* panel = wardrobe();
    recordHooks(panel);
    recordMenuHooks(panel);
    showDouble(panel);
    EXPECT_EQ(marks(panel), std::vector<bool>(6, false)) << "a scene's show unmarks the categories";
    calls.clear();
    scrollNotes.clear();

    tap(1, menuPoint(panel, 2));  // the crowns
    EXPECT_TRUE(sounding(ScrollMenuItem::kSelectSound));
    EXPECT_EQ(scrollNotes, (std::vector<std::string>{"show"}));
    EXPECT_EQ(marks(panel), (std::vector<bool>{false, false, true, false, false, false}));
    EXPECT_TRUE(panel->getFrameSprite()->isVisible());
    // The tap only starts the action. The old list is still there at this point, which is why just
    // the first of the two hooks has fired.
    EXPECT_NE(panel->getFrameSprite()->getActionByTag(ScrollDoubleLayer::kMenuActionTag), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"beforeMenu"}));
    EXPECT_EQ(panel->getSelectIndex(), -1) << "a category tap selects no item";

    // This moment lies between shrink and growth: the new cells are built, but the frame's scale
    // is still below 0.02, so the exchange goes unseen.
    stepTime(0.32f);
    EXPECT_EQ(cellOf(panel, 0)->getScrollItemKey(), "P001_crown_001") << "rebuilt while shrunk";
    EXPECT_EQ(panel->getItemChildCount(), 13);
    EXPECT_EQ(panel->getPreSelectMenuIndex(), 2);
    // The deal-cancel index moves with the category, so each category can have its own auto-cancel
    // flag.
    EXPECT_EQ(panel->getDealCancelIndex(), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"beforeMenu", "menu"})) << "the touch's points reach the hook";
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerShown);
    EXPECT_LT(panel->getFrameSprite()->getScale(), 0.02f);
    stepTime(0.5f);
    EXPECT_FLOAT_EQ(panel->getFrameSprite()->getScale(), 1) << "grown back after 0.15 s and 0.3 s";

    calls.clear();
    tap(2, menuPoint(panel, 2));
    stepTime(0.8f);
    // The first hook fires ahead of the test for the open category, so a scene must not take it as
    // a sign that a rebuild follows.
    EXPECT_EQ(calls, (std::vector<std::string>{"beforeMenu"})) << "the open category again: nothing";
    EXPECT_EQ(panel->getFrameSprite()->getActionByTag(ScrollDoubleLayer::kMenuActionTag), nullptr);

    // An item of the open category plays as in any list.
    calls.clear();
    // Item 3 is tapped while category 2 is open; a menu cell that listened to the posted index
    // would move the mark from category 2 to category 3.
    tap(3, iconPoint(panel, 3));
    EXPECT_EQ(calls, (std::vector<std::string>{"touchAble", "usedAble", "select", "click"}));
    EXPECT_EQ(panel->getSelectIndex(), 3);
    EXPECT_TRUE(cellOf(panel, 3)->getItemIsSelected());
    EXPECT_EQ(marks(panel), (std::vector<bool>{false, false, true, false, false, false}))
        << "menu cells ignore \"selectItem\"";
}

TEST_F(ScrollDoubleLayerTest, CategoryWithoutItemsHidesTheItemList) {
    ScrollDoubleLayer* panel = ScrollDoubleLayer::create("P010_left_", kScrollDragLeft, 5, true, hints);
    ASSERT_NE(panel, nullptr);
    layout->addChild(panel);
    recordMenuHooks(panel);
    showDouble(panel);
    // Category 0 is opened first so that there is a list for the empty category to take away.
    openCategory(panel, 0, 1);
    ASSERT_NE(panel->getScrollList(), nullptr);
    calls.clear();
    openCategory(panel, 3, 2);  // the signature opens no list
    // The list pointer is null while such a category is open, so code that uses it has to check.
    // The hooks fire and the category is recorded all the same.
    EXPECT_EQ(panel->getScrollList(), nullptr) << "removed";
    EXPECT_FALSE(panel->getFrameSprite()->isVisible());
    EXPECT_EQ(calls, (std::vector<std::string>{"beforeMenu", "menu"}));
    EXPECT_EQ(panel->getPreSelectMenuIndex(), 3);
}

TEST_F(ScrollDoubleLayerTest, EachCategoryHintPlaysAtItsFirstOpeningOnly) {
    // The flags are set before the panel is made, because creation reads them: the column is
    // disabled straight after it.
    hints[1] = true;
    hints[2 + 2] = true;  // the crowns
    ScrollDoubleLayer* panel = wardrobe();
    QZVScrollLayer* menu = panel->getMenuList();
    EXPECT_FALSE(menu->isEnabled());
    // The panel is shown directly and not through showDouble, whose wait would run past the start
    // of the slide.
    panel->show(0, 165);
    stepFrames(1);
    EXPECT_FLOAT_EQ(menu->getPositionY(), menu->getMaxPosition())
        << "the column shows its end while sliding in";
    stepTime(0.5f + 0.4f);
    // At 0.9 s the hint is still under way and the column takes no touches; 0.7 s later it rests
    // at its start and is enabled again.
    EXPECT_FALSE(menu->isEnabled());
    stepTime(0.2f + 0.5f);
    EXPECT_FLOAT_EQ(menu->getPositionY(), menu->getMinPosition());
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_FALSE(hints[1]) << "armed once";

    tap(1, menuPoint(panel, 2));
    stepTime(0.32f);
    EXPECT_FALSE(hints[4]) << "cleared by the rebuild";
    QZVScrollLayer* list = panel->getScrollList();
    EXPECT_FLOAT_EQ(list->getPositionY(), list->getMaxPosition());
    EXPECT_FALSE(list->isEnabled());
    stepTime(0.9f);
    // The hint waits for the growth and then for another second. At 0.32 + 0.9 = 1.22 s after the
    // tap the list still stands at its end, and at 1.87 s it is back at its start.
    EXPECT_FLOAT_EQ(list->getPositionY(), list->getMaxPosition()) << "endShowLayer(1.0) waits a second";
    stepTime(0.65f);
    EXPECT_FLOAT_EQ(list->getPositionY(), list->getMinPosition());
    EXPECT_TRUE(list->isEnabled());

    // Another category has to come in between, since a second tap on the open one would rebuild
    // nothing and prove nothing about the flag.
    openCategory(panel, 0, 2);
    openCategory(panel, 2, 3);
    EXPECT_FLOAT_EQ(panel->getScrollList()->getPositionY(), panel->getScrollList()->getMinPosition())
        << "no hint at the second opening";
    EXPECT_TRUE(panel->getScrollList()->isEnabled());
}

TEST_F(ScrollDoubleLayerTest, ShortHintArrayReadsAsNoHints) {
    bool few[2] = {false, false};
    ScrollDoubleLayer* panel = ScrollDoubleLayer::create("P001_left_", kScrollDragLeft, 6, true, few);
    ASSERT_NE(panel, nullptr);
    layout->addChild(panel);
    showDouble(panel);
    // The capes are category 1 and would use flag 2 + 1 = 3, which lies past the two given here.
    // It must read as false, not as whatever is stored behind the array.
    openCategory(panel, 1, 1);
    EXPECT_EQ(panel->getItemChildCount(), 7) << "the capes, without a hint flag of their own";
    EXPECT_TRUE(panel->getScrollList()->isEnabled());

    ScrollDoubleLayer* none = ScrollDoubleLayer::create("P001_left_", kScrollDragLeft, 6, true, nullptr, 0);
    ASSERT_NE(none, nullptr);
    layout->addChild(none);
    // Only the first call names a category of the six. 6 is one past the last index and -1 is
    // below the first, so both change nothing and the capes come up.
    none->initScrollLayerAgain(1);
    none->initScrollLayerAgain(6);
    none->setMenuItemSelectIndex(-1);
    stepTime(0.4f);
    EXPECT_EQ(cellOf(none, 0)->getScrollItemKey(), "P001_cappa_001");
}

TEST_F(ScrollDoubleLayerTest, RebuildWithoutATouchEndsNoShow) {
    hints[2 + 1] = true;
    ScrollDoubleLayer* panel = wardrobe();
    recordHooks(panel);
    recordMenuHooks(panel);
    panel->initScrollLayerAgain(1);
    stepTime(0.8f);
    EXPECT_EQ(cellOf(panel, 0)->getScrollItemKey(), "P001_cappa_001");
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerHidden) << "no status change";
    EXPECT_EQ(calls, (std::vector<std::string>{"beforeMenu", "menu without touch"}));
    EXPECT_EQ(panel->getDealCancelIndex(), 1);
    // The flag is cleared when the hint is armed, not when it plays. Until the hint has played the
    // list stays disabled, so a panel rebuilt while hidden needs a show before its items can be
    // used.
    EXPECT_FALSE(hints[3]) << "the hint flag is used up by the rebuild";
    EXPECT_FALSE(panel->getScrollList()->isEnabled()) << "it waits for a show end to play";
}

TEST_F(ScrollDoubleLayerTest, SwitchTabKeepsTheMarksAndSlidesFurther) {
    ScrollDoubleLayer* panel = wardrobe();
    showDouble(panel);
    openCategory(panel, 1, 1);
    scrollNotes.clear();
    tap(2, worldOf(panel->getSwitchSprite()));
    EXPECT_EQ(scrollNotes, (std::vector<std::string>{"hide"}));
    EXPECT_TRUE(sounding(ScrollLayer::kSwitchSound));
    stepTime(0.6f);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerHidden);
    // The tab moves with the panel, so its point is worked out anew for the second tap.
    tap(3, worldOf(panel->getSwitchSprite()));
    EXPECT_EQ(scrollNotes, (std::vector<std::string>{"hide", "show"}));
    stepTime(0.6f);
    // The x is 1363 - 165 = 1198, with 165 the value showDouble passes to show.
    EXPECT_EQ(panel->getPosition(), Vec2(1363 - 165, 384));
    EXPECT_TRUE(panel->getMenuItems()[1]->getItemIsSelected()) << "the tab keeps the mark";
    // The panel is hidden first so that the following show starts from the hidden state.
    panel->hide(0, true);
    stepTime(0.6f);
    showDouble(panel);
    EXPECT_FALSE(panel->getMenuItems()[1]->getItemIsSelected()) << "a scene's show clears it";
}

TEST_F(ScrollDoubleLayerTest, CancelCellFollowsTheOpenCategorysFlag) {
    ScrollDoubleLayer* panel = wardrobe();
    recordHooks(panel);
    // The leading 0 is no flag and -1 ends the list, so just flag 2, that of the crowns, is set.
    panel->setAutoDealCancel(0, 2, -1);
    showDouble(panel);
    QZSprite* placed = QZSprite::create(ScrollItem::kCancelIconFile, true);
    layout->addChild(placed);
    engine::RefPtr<QZSprite> hold(placed);
    // The sprite goes into stack 0 and is still found while category 2 is open: a category tap
    // moves the deal-cancel index but not the stack in use.
    panel->addNodeIntoStack(placed);

    openCategory(panel, 1, 1);  // capes: flag 1 unset
    calls.clear();
    tap(2, iconPoint(panel, 0));
    EXPECT_EQ(calls.back(), "clickCancel");
    EXPECT_EQ(placed->getParent(), layout);

    openCategory(panel, 2, 3);  // crowns: flag 2 set
    calls.clear();
    tap(4, iconPoint(panel, 0));
    EXPECT_EQ(calls, (std::vector<std::string>{"touchAble"}));
    EXPECT_EQ(placed->getParent(), nullptr) << "the panel undid the newest placed sprite";
}

TEST_F(ScrollDoubleLayerTest, ItemDraggedOutOfAnOpenCategoryReachesTheScene) {
    ScrollDoubleLayer* panel = wardrobe();
    recordHooks(panel);
    showDouble(panel);
    openCategory(panel, 0, 1);
    calls.clear();
    const Vec2 held = startDragOut(panel, 1, 2);
    Node* object = cellOf(panel, 1)->getDragObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getParent(), layout);
    touchMove(2, held + Vec2(-400, -50));
    touchEnd(2, held + Vec2(-400, -50));
    EXPECT_EQ(calls.back(), "touchEnded");
    // The hook is searched for instead of comparing the full record, because the move adds target
    // tests of its own.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "collisionEnded"), calls.end());
    EXPECT_EQ(panel->getSelectIndex(), 1);

    // This hides the item list and its frame, and it posts the same "hide" note as a hide of the
    // entire panel.
    panel->hideLeve2LayerOnly(0.1f);
    EXPECT_EQ(scrollNotes.back(), "hide");
    stepTime(0.5f);
    EXPECT_FALSE(panel->getFrameSprite()->isVisible());
}

TEST_F(ScrollDoubleLayerTest, ItemPicturesListEveryPictureACategoryTapBuilds) {
    const std::vector<std::string> pictures = ScrollDoubleLayer::itemPictures("P001_left_", 6);
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), std::string(ScrollItem::kFrameFile)), 1)
        << "the cell frame once";
    ScrollDoubleLayer* panel = wardrobe();
    for (int category = 0; category < 6; ++category) {
        // The panel needs no show for this: a rebuild by code works while it is hidden, and the
        // wait lets it finish before the cells are read.
        panel->initScrollLayerAgain(category);
        stepTime(0.8f);
        const int cells = panel->getScrollList()->getItemCount();
        // Without this a category with no cells would pass the loop below unchecked.
        ASSERT_GT(cells, 0) << "category " << category;
        for (int i = 0; i < cells; ++i) {
            const std::string& icon = cellOf(panel, i)->getItemIconFile();
            EXPECT_NE(std::find(pictures.begin(), pictures.end(), icon), pictures.end())
                << "category " << category << " cell " << i << ": " << icon;
        }
    }
    EXPECT_TRUE(ScrollDoubleLayer::itemPictures("P999_none_", 3).empty());
    EXPECT_TRUE(ScrollDoubleLayer::itemPictures(nullptr, 3).empty());
}
