// The list cell through injected touches: its build from the item row, its pictures preloaded,
// the drag-out test against a scroll of the list, the object of each drag-out type (and of none),
// the object's growth, place and following, the drop on a target and the flight back, taps with
// and without the used-able test, the cancel cell, the "selectItem" look across panels, the hint
// particles, the hook order of each gesture, and a list rebuilt in the middle of a drag.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ListPanelFixture.h"
#include "engine/base/Integer.h"
#include "engine/core/Node.h"
#include "engine/input/NotificationCenter.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/lists/QZVScrollLayer.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/widgets/DecorSprite.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"

using engine::Node;
using engine::Vec2;

namespace {

// Sends fingers to the cells of a real list and compares the hooks that fire with what became of
// the dragged object. The hook answers come from the switches collide and usable, which a test
// sets to false to make a drop miss or a use be refused. The cell gives up its object pointer and
// swaps its icon during a gesture, so tests fetch both before the step that changes them.
class ScrollItemTest : public ListPanelFixture {
  protected:
    void SetUp() override {
        // Made once for the process (it is never freed), before the leak check counts objects.
        QZLayerJsonPreload::getInstance();
        ListPanelFixture::SetUp();
    }
    // The floor tiles of the party room: five plain pictures (drag-out type 0, scale-to 0.3).
    ScrollLayer* floorPanel(ScrollDragDir dir = kScrollDragLeft) { return addPanel("P005_floor_", 5, dir); }
    // For gestures in which a hook's number of calls matters and its place among the others does
    // not.
    static int count(const std::vector<std::string>& calls, const char* name) {
        return static_cast<int>(std::count(calls.begin(), calls.end(), name));
    }
};

}  // namespace

TEST_F(ScrollItemTest, CellIsBuiltFromItsRow) {
    ScrollLayer* panel = floorPanel();
    ScrollItem* cell = cellOf(panel, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->getScrollItemKey(), "P005_floor_002");
    EXPECT_EQ(cell->getPrimievalKey(), "P005_floor_");
    // Indices count from 0 and rows from 001, so index 1 is row 002.
    EXPECT_EQ(cell->getItemIndex(), 1);
    EXPECT_EQ(cell->getType(), kDragoutSprite);
    EXPECT_FLOAT_EQ(cell->getItemScaleTo(), 0.3f);
    EXPECT_EQ(cell->getItemIconFile(), "game/03_minigame/p005/icon/floor/002.png");
    EXPECT_EQ(cell->getItemFilePath(), "game/03_minigame/p005/floor/002.png");
    EXPECT_EQ(cell->getFrameSprite()->getSpriteFileName(), ScrollItem::kFrameFile);
    EXPECT_EQ(cell->getContentSize(), cell->getFrameSprite()->getContentSize());
    EXPECT_EQ(cell->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FALSE(cell->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(cell->getChildByTag(ScrollItem::kIconTag), cell->getItemIconSprite());
    EXPECT_TRUE(cell->getItemIconSprite()->isMoveAble());
    // The icon lets the touch through, so that the list beneath it can scroll with the same
    // finger.
    EXPECT_FALSE(cell->getItemIconSprite()->isTouchSwallowsTouches());

    ScrollLayer* deco = addPanel("P004_deco_", 2);
    EXPECT_TRUE(cellOf(deco, 0)->getCalcelItem());
    EXPECT_EQ(cellOf(deco, 0)->getItemIconSprite()->getSpriteFileName(), ScrollItem::kCancelIconFile);

    // The floor has five rows, so index 5 would need row 006. A panel asked for six cells fails as
    // a whole in the next line, as one missing cell is enough.
    EXPECT_EQ(ScrollItem::create(panel, "P005_floor_", 5, kScrollDragLeft, true), nullptr) << "no row 006";
    EXPECT_EQ(ScrollLayer::create("P005_floor_", kScrollDragLeft, 6, true, false), nullptr);
    EXPECT_EQ(ScrollLayer::create("P999_none_", kScrollDragLeft, 1, true, false), nullptr);
}

TEST_F(ScrollItemTest, APreloadDecodesTheCellsPicturesOnTheWorkers) {
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    QZLayerJsonPreload* preload = QZLayerJsonPreload::getInstance();
    // The decoration list: a cancel cell first, then plain icons; a prefix without rows is passed
    // over after the frame.
    ScrollItem::asyncPreload("P004_deco_", 3);
    ScrollItem::asyncPreload("P999_none_", 2);
    // Frames have to run for the preload to make progress here, and the short sleep gives the
    // workers time. The limit on the turns turns a stuck preload into a failed assertion instead
    // of a hang.
    for (int i = 0; i < 5000 && !preload->isIdle(); ++i) {
        stepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(preload->isIdle());
    for (const char* file :
         {ScrollItem::kFrameFile, ScrollItem::kSelectedFrameFile, ScrollItem::kCancelIconFile})
        EXPECT_NE(textures->getTextureForKey(file), nullptr) << file;
    // The count is taken before the panel exists, since building the cells could load pictures
    // too. It comes to 3 shared pictures + 2 icons + 2 item pictures = 7; the prefix without rows
    // adds none.
    const size_t cached = textures->getTextureCount();
    EXPECT_EQ(cached, 7u) << "the frame in both looks, the cancel icon, two icons and their two pictures";
    ScrollLayer* deco = addPanel("P004_deco_", 3);
    ASSERT_NE(deco, nullptr);
    EXPECT_NE(textures->getTextureForKey(cellOf(deco, 2)->getItemIconFile()), nullptr);
    EXPECT_NE(textures->getTextureForKey(cellOf(deco, 2)->getItemFilePath()), nullptr)
        << "what the tap hands out";
}

TEST_F(ScrollItemTest, APreloadListsNoSkeletonAsAPicture) {
    // The dream catcher's drops drag out skeletons: only their icons (and the frames) are pictures.
    const std::vector<std::string> pictures = ScrollItem::getPreloadPictures("P002_drop_", 26);
    // Two looks of the frame and one icon for each of the 26 drops make 28; a skeleton file in the
    // list would raise the number.
    EXPECT_EQ(pictures.size(), 2u + 26u);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const std::string& picture : pictures) EXPECT_TRUE(files->isFileExist(picture)) << picture;
    EXPECT_TRUE(ScrollItem::getPreloadPictures(nullptr, 3).empty());
}

TEST_F(ScrollItemTest, OnlyALeftwardPullStartsTheDragOut) {
    // A pull counts when it goes more than 10 points to the left, is longer along than across, and
    // strays less than 20 points. (-30, 15) passes with a ratio of 2 and 15 across; (-11, 12)
    // fails on its ratio of 0.92; (-40, 25) has a ratio of 1.6 but fails on its 25 across.
    struct Case {
        Vec2 pull;
        bool dragOut;
    } cases[] = {
        {Vec2(-11, 0), true},    // just past the 10 points, straight
        {Vec2(-9, 0), false},    // not far enough yet
        {Vec2(-30, 15), true},   // steeper than one, wander below 20
        {Vec2(-11, 12), false},  // flatter than one
        {Vec2(-40, 25), false},  // wandered 20 points across
        {Vec2(30, 0), false},    // the other way
        {Vec2(0, -40), false},   // a vertical pull scrolls the list
    };
    int id = 1;
    for (const Case& c : cases) {
        // A new panel and finger for each case keep a paused list or a flying object from reaching
        // into the next one.
        ScrollLayer* panel = floorPanel();
        EXPECT_EQ(pullDragsOut(panel, 1, c.pull, id), c.dragOut) << c.pull.x << ", " << c.pull.y;
        stepTime(0.5f);
        panel->removeFromParent();
        ++id;
    }

    ScrollLayer* panel = floorPanel();
    auto* list = panel->getScrollList();
    const float y = list->getPositionY();
    const Vec2 at = iconPoint(panel, 1);
    touchBegin(id, at);
    // The touch begins on an icon and still moves the list, point for point: 40 up for the finger
    // is 40 up for the list.
    touchMove(id, at + Vec2(0, 40));
    EXPECT_FLOAT_EQ(list->getPositionY(), y + 40) << "the list follows a vertical pull";
    touchEnd(id, at + Vec2(0, 40));
}

TEST_F(ScrollItemTest, CellWithoutDirectionIsOnlyTapped) {
    ScrollLayer* panel = floorPanel(kScrollDragNone);
    recordHooks(panel);
    // The same pull on a cell that drags left would be far enough; the missing direction alone
    // rules it out.
    EXPECT_FALSE(pullDragsOut(panel, 1, Vec2(-60, 0), 1));
    EXPECT_EQ(count(calls, "dragOut"), 0);
    stepTime(0.2f);
    // The pull leaves calls of its own, which have to go before the tap's record can be compared
    // whole.
    calls.clear();
    tap(2, iconPoint(panel, 1));
    EXPECT_EQ(calls, (std::vector<std::string>{"touchAble", "usedAble", "select", "click"}));
}

TEST_F(ScrollItemTest, DraggedObjectGrowsAndFollowsTheFinger) {
    ScrollLayer* panel = floorPanel();
    recordHooks(panel);
    ScrollItem* cell = cellOf(panel, 2);
    // Taken before the drag-out, because the cell then puts a fresh icon in its place and this
    // pointer is the only way left to the dragged one.
    QZSprite* icon = cell->getItemIconSprite();
    const Vec2 held = startDragOut(panel, 2);
    Node* object = cell->getDragObject();
    ASSERT_NE(object, nullptr);
    // The use test comes before the factory, so a refused item creates nothing, and the drag-out
    // hook fires last, when the object exists.
    EXPECT_EQ(calls, (std::vector<std::string>{"touchAble", "usedAble", "factory", "dragOut"}));
    EXPECT_EQ(object->getParent(), layout) << "in the panel's parent";
    EXPECT_EQ(object->getLocalZOrder(), ScrollItem::kDragOutZOrder);
    EXPECT_FLOAT_EQ(object->getScale(), 0.01f);
    EXPECT_EQ(dynamic_cast<QZSprite*>(object)->getSpriteFileName(), cell->getItemFilePath());
    EXPECT_TRUE(sounding(ScrollItem::kDragOutSound));
    EXPECT_TRUE(panel->getScrollList()->isScrollPaused());
    EXPECT_FALSE(icon->isVisible()) << "the dragged icon hides";
    EXPECT_NE(cell->getItemIconSprite(), icon) << "a fresh icon takes its place";
    EXPECT_TRUE(cell->getItemIconSprite()->isVisible());
    EXPECT_EQ(cell->getItemIconSprite()->getPosition(), icon->getSavedPosition());
    EXPECT_EQ(cell->getSelectIndex(), 2) << "the cell marks its own index at the drag-out";

    stepTime(0.25f);
    EXPECT_FLOAT_EQ(object->getScale(), 0.3f) << "grown to the row's scale-to in 0.2 s";
    // The offset is only sideways: with the finger at held + (-200, 30) the icon is at held +
    // (-230, 30), where the object can be seen beside the finger.
    const Vec2 finger = held + Vec2(-200, 30);
    touchMove(1, finger);
    stepFrames(1);
    EXPECT_EQ(worldOf(icon), finger + Vec2(-30, 0)) << "the icon leads the finger by 30 points";
    EXPECT_EQ(worldOf(object), worldOf(icon));
    EXPECT_EQ(count(calls, "movingCollision"), 1) << "asked on the move after the drag-out";
    EXPECT_EQ(hookList, panel->getScrollList());
    touchEnd(1, finger);
}

TEST_F(ScrollItemTest, DropOnATargetLeavesTheObjectForTheScene) {
    ScrollLayer* panel = floorPanel();
    recordHooks(panel);
    const Vec2 held = startDragOut(panel, 3);
    touchMove(1, held + Vec2(-300, 0));
    // The pointer is read while the finger is still down, since the cell lets go of the object at
    // the release.
    Node* object = cellOf(panel, 3)->getDragObject();
    ASSERT_NE(object, nullptr);
    calls.clear();
    touchEnd(1, held + Vec2(-300, 0));
    // The item is selected before the scene hears of the drop, so the scene's hook can already
    // rely on the selected index; touchEnded closes the gesture.
    EXPECT_EQ(calls, (std::vector<std::string>{"select", "collisionEnded", "touchEnded"}));
    EXPECT_EQ(panel->getSelectIndex(), 3);
    EXPECT_EQ(cellOf(panel, 3)->getDragObject(), nullptr) << "the gesture is over";
    // A second is well past the 0.35 s a flight back would take, so the object is truly left
    // alone.
    stepTime(1);
    EXPECT_EQ(object->getParent(), layout) << "still where it was dropped";
    EXPECT_FALSE(panel->getScrollList()->isScrollPaused()) << "the list scrolls again";
}

TEST_F(ScrollItemTest, DropAwayFromTargetsFliesBackAndGoes) {
    ScrollLayer* panel = floorPanel();
    recordHooks(panel);
    collide = false;
    ScrollItem* cell = cellOf(panel, 1);
    // Icon and home point are noted before the pull, as the cell shows a different icon
    // afterwards.
    QZSprite* spent = cell->getItemIconSprite();
    const Vec2 home = worldOf(spent);
    const Vec2 held = startDragOut(panel, 1);
    touchMove(1, held + Vec2(-300, 0));
    // Both objects are removed at the end of the flight; the references keep them readable for the
    // checks.
    engine::RefPtr<Node> object(cell->getDragObject());
    engine::RefPtr<QZSprite> holdSpent(spent);
    calls.clear();
    touchEnd(1, held + Vec2(-300, 0));
    // A failed drop selects nothing, which is where its record differs from that of a drop on a
    // target.
    EXPECT_EQ(calls, (std::vector<std::string>{"failed", "touchEnded"}));

    // The flight takes 0.35 s, so the first look at 0.2 s finds the object still to the left of
    // its home and the second at 0.4 s finds it gone.
    stepTime(0.2f);
    EXPECT_EQ(object->getParent(), layout) << "on its way back";
    EXPECT_LT(worldOf(object.get()).x, home.x);
    stepTime(0.2f);
    EXPECT_EQ(object->getParent(), nullptr) << "back in 0.35 s, then removed";
    EXPECT_EQ(spent->getParent(), nullptr) << "the spent icon goes with it";
    EXPECT_EQ(cell->getItemIconSprite()->getParent(), cell) << "the cell keeps its fresh icon";
    EXPECT_TRUE(cell->getItemIconSprite()->isVisible());
}

TEST_F(ScrollItemTest, EachDragOutTypeMakesItsObject) {
    struct Case {
        const char* prefix;
        int count;
        int index;
        const char* kind;
    } cases[] = {
        {"P005_floor_", 5, 0, "sprite"},
        {"P006_flower_", 8, 0, "skeleton"},
        {"P004_deco_", 12, 1, "decoration"},
    };
    int id = 1;
    for (const Case& c : cases) {
        ScrollLayer* panel = addPanel(c.prefix, c.count);
        // The decorations start with a cancel cell, which does not drag, so their case uses index
        // 1.
        startDragOut(panel, c.index, id);
        Node* object = cellOf(panel, c.index)->getDragObject();
        ASSERT_NE(object, nullptr) << c.kind;
        // A DecorSprite is a QZSprite too, so it has to be tested first; the other way round it
        // would be reported as a plain sprite.
        const std::string kind = dynamic_cast<DecorSprite*>(object)           ? "decoration"
                                 : dynamic_cast<QZSkeletonAnimation*>(object) ? "skeleton"
                                 : dynamic_cast<QZSprite*>(object)            ? "sprite"
                                                                              : "other";
        EXPECT_EQ(kind, c.kind) << c.prefix;
        touchEnd(id, iconPoint(panel, c.index) + Vec2(-11, 0));
        stepTime(0.5f);
        panel->removeFromParent();
        ++id;
    }
}

TEST_F(ScrollItemTest, UnknownDragOutTypeCreatesNothing) {
    ScrollLayer* panel = floorPanel();
    recordHooks(panel);
    // 7 is none of the drag-out types, so the cell finds nothing to create although the pull
    // itself is good.
    cellOf(panel, 1)->setType(static_cast<DragoutType>(7));
    // Counted with the panel already added, so a difference can only come from the gesture.
    const size_t children = layout->getChildrenCount();
    const Vec2 held = startDragOut(panel, 1);
    touchMove(1, held + Vec2(-50, 0));
    touchEnd(1, held + Vec2(-50, 0));
    EXPECT_EQ(layout->getChildrenCount(), children);
    EXPECT_FALSE(panel->getScrollList()->isScrollPaused()) << "the list is left as it was";
    EXPECT_EQ(count(calls, "dragOut"), 0);
    EXPECT_EQ(count(calls, "touchEnded"), 0) << "the touch was dropped";
    EXPECT_TRUE(cellOf(panel, 1)->getItemIconSprite()->isVisible());
}

TEST_F(ScrollItemTest, SceneFactorySuppliesTheObject) {
    ScrollLayer* panel = floorPanel();
    QZSprite* own = QZSprite::create(ScrollItem::kCancelIconFile, true);
    // The factory hands out a plain pointer, so this reference has to keep the sprite alive until
    // the drag-out puts it into the layout.
    engine::RefPtr<QZSprite> hold(own);
    panel->setScrollDragOutInitNodeCallBack(
        [own](Node*, QZTouchEvent*, QZScrollLayer*) -> Node* { return own; });
    startDragOut(panel, 1);
    EXPECT_EQ(cellOf(panel, 1)->getDragObject(), own);
    EXPECT_EQ(own->getParent(), layout);
    stepTime(0.3f);
    // An object from the scene is treated like the cell's own: it grows to the scale in the item
    // row, whatever size it was made with.
    EXPECT_FLOAT_EQ(own->getScale(), cellOf(panel, 1)->getItemScaleTo());
    touchEnd(1, iconPoint(panel, 1));
}

TEST_F(ScrollItemTest, RefusedUseDropsTheDragAndTapsOnlyBounce) {
    ScrollLayer* panel = floorPanel();
    recordHooks(panel);
    // The refusal comes before the factory, so there is no object to clean up and the list is free
    // to scroll at once.
    usable = false;
    startDragOut(panel, 1);
    EXPECT_EQ(cellOf(panel, 1)->getDragObject(), nullptr);
    EXPECT_FALSE(panel->getScrollList()->isScrollPaused());
    touchEnd(1, iconPoint(panel, 1));
    EXPECT_EQ(calls, (std::vector<std::string>{"touchAble", "usedAble"}))
        << "the dropped touch fires nothing more";

    calls.clear();
    QZSprite* icon = cellOf(panel, 2)->getItemIconSprite();
    tap(2, iconPoint(panel, 2));
    EXPECT_EQ(calls, (std::vector<std::string>{"touchAble", "usedAble"}));
    EXPECT_EQ(panel->getSelectIndex(), -1) << "nothing selected";
    // The first look falls into the middle of the bounce; 0.75 s after the tap the icon is back at
    // its saved scale.
    stepTime(0.15f);
    EXPECT_GT(icon->getScale(), icon->getSavedScale()) << "but it bounces";
    stepTime(0.6f);
    EXPECT_FLOAT_EQ(icon->getScale(), icon->getSavedScale());
}

TEST_F(ScrollItemTest, CancelCellTapPlaysItsSoundAndNeverDrags) {
    ScrollLayer* panel = addPanel("P004_deco_", 12);
    recordHooks(panel);
    // The panel drags to the left and the pull is long enough, so it is the cancel cell itself
    // that refuses.
    EXPECT_FALSE(pullDragsOut(panel, 0, Vec2(-40, 0), 1));
    EXPECT_EQ(count(calls, "clickCancel"), 0) << "a pull is no tap";
    stepTime(0.2f);
    tap(2, iconPoint(panel, 0));
    EXPECT_EQ(calls.back(), "clickCancel");
    EXPECT_TRUE(sounding(ScrollItem::kCancelSound));
    EXPECT_EQ(count(calls, "select"), 0);
}

TEST_F(ScrollItemTest, SelectItemMarksTheIndexInEveryShownPanel) {
    ScrollLayer* shownA = floorPanel();
    ScrollLayer* shownB = addPanel("P005_wallpaper_", 5);
    ScrollLayer* hidden = addPanel("P005_table_", 5);
    showPanel(shownA);
    showPanel(shownB);
    // The cell is looked up at each call, so the result is the frame it shows at that moment.
    auto frameOf = [](ScrollLayer* p, int i) { return cellOf(p, i)->getFrameSprite()->getSpriteFileName(); };
    const std::string plain = ScrollItem::kFrameFile;
    const std::string selected = "game/03_minigame/common/ui/frame005_l.png";

    // The tap posts its index to all listeners, and the cells compare just the index, not the
    // panel. That is why the wallpaper's cell 2 is marked along with the floor's.
    tap(1, iconPoint(shownA, 2));
    EXPECT_EQ(frameOf(shownA, 2), selected);
    EXPECT_EQ(frameOf(shownB, 2), selected) << "another shown panel's cell of that index too";
    EXPECT_EQ(frameOf(hidden, 2), plain) << "not a hidden panel's";
    EXPECT_TRUE(cellOf(shownB, 2)->getItemIsSelected());

    // A posted index also clears the old mark: cell 2 no longer matches 4 and goes back to the
    // plain frame.
    engine::NotificationCenter::getInstance()->postNotification(ScrollBase::kSelectItemNotification,
                                                                engine::Integer::create(4));
    EXPECT_EQ(frameOf(shownA, 2), plain);
    EXPECT_EQ(frameOf(shownA, 4), selected);
}

TEST_F(ScrollItemTest, HintParticlesLastTheirCount) {
    ScrollLayer* panel = floorPanel();
    ScrollItem* cell = cellOf(panel, 0);
    cell->addParticleIntoItem(2);
    auto* particles =
        dynamic_cast<engine::ParticleSystem*>(cell->getChildByTag(ScrollItem::kHintParticleTag));
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->getLocalZOrder(), ScrollItem::kHintParticleZOrder);
    EXPECT_EQ(particles->getPosition(), cell->getItemIconSprite()->getPosition());
    EXPECT_EQ(particles->getPositionType(), engine::ParticleSystem::PositionType::RELATIVE);
    // The second call does not add to the count. It stays at 2, so the first removal leaves the
    // particles and the second takes them away; 2 + 2 would need four.
    cell->addParticleIntoItem(2);
    cell->removeParticle();
    EXPECT_NE(cell->getChildByTag(ScrollItem::kHintParticleTag), nullptr) << "kept once";
    cell->removeParticle();
    EXPECT_EQ(cell->getChildByTag(ScrollItem::kHintParticleTag), nullptr) << "removed the second time";
    // A removal too many does nothing, and the count rests at -1, which stands for no particles.
    cell->removeParticle();
    EXPECT_EQ(cell->getParticleNum(), -1);
}

TEST_F(ScrollItemTest, ListRebuiltDuringADragTakesTheObjectAlong) {
    ScrollLayer* panel = floorPanel();
    recordHooks(panel);
    const Vec2 held = startDragOut(panel, 1);
    // The rebuild takes the object out of the layout while the finger is still down; the reference
    // allows a look at it afterwards.
    engine::RefPtr<Node> object(cellOf(panel, 1)->getDragObject());
    ASSERT_TRUE(object);
    panel->initScrollLayer("P005_wallpaper_", kScrollDragLeft, 5, true, false);
    // The old cells may be freed here, so from now on cellOf and iconPoint have to be asked again
    // for the new list.
    drainPool();
    EXPECT_EQ(object->getParent(), nullptr) << "the object leaves with its cell";
    stepFrames(2);
    // The finger that began on the old list goes on moving and lifts; with its cell gone, the drag
    // must end without a drop or a failure.
    touchMove(1, held + Vec2(-100, 0));
    touchEnd(1, held + Vec2(-100, 0));
    stepTime(0.5f);
    EXPECT_EQ(count(calls, "collisionEnded") + count(calls, "failed"), 0) << "the old cells end nothing";
    // The drag had paused the old list; that pause must not carry over to the new one, or it could
    // not be scrolled.
    EXPECT_FALSE(panel->getScrollList()->isScrollPaused());
    calls.clear();
    tap(2, iconPoint(panel, 1));
    EXPECT_EQ(calls, (std::vector<std::string>{"touchAble", "usedAble", "select", "click"}))
        << "the new list plays";
}

TEST_F(ScrollItemTest, CloneEventToMovesHooksAndPlace) {
    ScrollLayer* panel = floorPanel();
    recordHooks(panel);
    stepFrames(1);
    ScrollItem* cell = cellOf(panel, 1);
    // The second cell is made for the same row but is not in the list, so its place can only come
    // from the copy.
    ScrollItem* other = ScrollItem::create(panel, "P005_floor_", 1, kScrollDragLeft, true);
    engine::RefPtr<ScrollItem> hold(other);
    cell->setName("floor2");
    cell->cloneEventTo(other);
    EXPECT_EQ(other->getPosition(), cell->getPosition());
    EXPECT_EQ(other->getName(), "floor2");
    EXPECT_EQ(other->getLocalZOrder(), cell->getLocalZOrder());
    // The hooks are fired by hand on the copy. The click reaches the recorder, the show-end leaves
    // no entry, and the use test gives the default yes without being recorded, so a cell that
    // takes over another's place needs those two set separately.
    other->doEventScrollItemClick(other, nullptr, nullptr);
    other->doEventScrollLayerShowEndCallBack(other, nullptr, nullptr);
    EXPECT_TRUE(other->doEventScrollItemCheckUsedAble(other, nullptr, nullptr));
    EXPECT_EQ(calls, (std::vector<std::string>{"click"})) << "the show-end and used-able hooks stay behind";
}
