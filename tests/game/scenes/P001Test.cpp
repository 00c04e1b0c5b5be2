// The wardrobe room over the stand-in pack: its rules as tables (the flick, the drop rectangles,
// the gift days, what a cell tap or the cancel cell does to the saved outfit, the gift cells by
// the state of their day), the entry tour and the room that is too narrow for one, the flick and
// the drag through injected touches (also with a clock that went back), a dress chosen by a tap and
// a crown dropped on the heroine, the room objects, the preload and the outfit of a second launch.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/base/EngineClock.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/UserDefault.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/lists/QZScrollLayer.h"
#include "framework/lists/QZVScrollLayer.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "game/scenes/P001.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/ShellTestFixture.h"
#include "game/tables/ScrollItemTemplate.h"
#include "game/widgets/PrincessModel.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollDressUpItem.h"
#include "game/widgets/ScrollMenuItem.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"

using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

constexpr float kRoomWidth = 1800;  // the pack's room
// The room overhangs the visible width by 1800 - 1363 = 437 points, and the move rectangle gives
// 357 of them, so 80 points at the right of the room stay out of reach.
constexpr float kVisibleWidth = 1363;
// The tour: 1 s, then two moves of 0.8 s.
constexpr float kTourSeconds = 2.6f;

// Reads the saved outfit through the singleton, by kind name such as "crown". An empty string
// stands for nothing worn, which is what the take-off cases compare with.
std::string saved(const char* kind) {
    return GameManager::getInstance()->getMakeUpItemKeyFromName(kind);
}

// A key that has no parameter entry counts as not sounded, just like an entry whose effect id is
// still negative, so a missing entry fails a check instead of crashing it.
bool sounded(const std::string& key) {
    const YQAudioController::ConParam* param = Common::sound.findConParam(key);
    return param && param->effectId >= 0;
}

// A node's position is in its parent's space, so the parent does the conversion; a node without a
// parent is taken to be in world space already. The touch helpers get their points from here.
Vec2 worldOf(const Node* node) {
    const Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// A room narrower than the visible width plus 100.
class NarrowP001 : public P001 {
  public:
    // open() takes a plain function pointer, so the narrow room needs a creator of its own that
    // names its class to createWithParameter; the inherited one would not build this subclass.
    static Node* createSceneNode(void* parameter) { return createWithParameter<NarrowP001>(parameter); }
    // The base builds the layout first and the size is overwritten afterwards. 1363 + 99 = 1462 is
    // one point under the limit of 1463, so the test sits right at the edge of the rule. The move
    // rectangle is set again after the width, so that it is asked for with the narrow size in
    // place.
    void initSceneJson(const char* file) override {
        P001::initSceneJson(file);
        if (!_layout) return;
        _layout->setContentSize(engine::Size(kVisibleWidth + 99, 768));
        _layout->setMoveAbleRect(getRoomMoveRect());
    }
};

class P001Test : public ShellTest {
  protected:
    void SetUp() override {
        QZLayerJsonPreload::getInstance();  // lives for the process: made before objects are counted
        ShellTest::SetUp();
        // The hint state is static and outlives a room, so it is cleared for each test; otherwise
        // the first test to show the hint would change the timing of those after it.
        P001::resetHintsForTests();
    }

    // Returns null when the creator gives no P001, and callers that go on without a check rely on
    // that not happening. The one frame stepped here matters: the panel is not there in the frame
    // that builds the room, and the tests use it right after this call.
    P001* open(Node* (*create)(void*) = &P001::createSceneNode) {
        auto* room = dynamic_cast<P001*>(create(nullptr));
        if (!room) return nullptr;
        scene()->addChild(room);
        stepFrames(1);
        return room;
    }
    // The tour, the panel's slide-in and the menu column's first-show hint.
    P001* openReady() {
        P001* room = open();
        if (!room) return nullptr;
        stepTime(kTourSeconds);
        waitUntil([room] { return menuReady(room); }, 3);
        return room;
    }
    // Counts frames at 60 to the second, so 3 s allows 180 of them. The condition is asked before
    // each frame and once more after the last, so a state reached in the final frame still counts,
    // and a wait of 0 s asks exactly once.
    bool waitUntil(const std::function<bool()>& done, float seconds) {
        for (int frames = static_cast<int>(seconds * 60); frames > 0; --frames) {
            if (done()) return true;
            stepFrames(1);
        }
        return done();
    }
    // The shown status alone is not enough: a panel that has arrived while its menu column is
    // still disabled would not take a tap.
    static bool menuReady(P001* room) {
        ScrollDoubleLayer* panel = room->getScrollLayer();
        return panel->getLayerStatus() == kScrollLayerShown && panel->getMenuList()->isEnabled();
    }
    // Also asks that the list runs no action, because the tap and drag points are taken from the
    // cells' current positions and would miss a list that is still moving.
    static bool listReady(P001* room) {
        ScrollDoubleLayer* panel = room->getScrollLayer();
        return panel->getLayerStatus() == kScrollLayerShown && panel->getScrollList()->isEnabled() &&
               panel->getScrollList()->getNumberOfRunningActions() == 0;
    }
    // The index counts from 0 while the item keys count from 001, so cell 1 of the crown menu
    // carries P001_crown_002. Gives null when the index yields no ScrollItem.
    static ScrollItem* cell(P001* room, int index) {
        return dynamic_cast<ScrollItem*>(room->getScrollLayer()->getItemFromIndex(index));
    }
    // A category tap without a touch, and the rebuild 0.3 s later.
    void openMenu(P001* room, int menu) {
        room->getScrollLayer()->initScrollLayerAgain(menu);
        // 0.35 s leaves a margin over the 0.3 s rebuild. Cells must be fetched after this step,
        // not before it, to belong to the menu just opened.
        stepTime(0.35f);
    }
    // The same change of menu as openMenu, but through an injected touch, and it goes on to wait
    // until the list can be touched. A failed ASSERT_TRUE leaves this helper only, not the test
    // that called it.
    void tapMenu(P001* room, int menu) {
        tap(worldOf(room->getScrollLayer()->getMenuItems()[static_cast<size_t>(menu)]->getItemIconSprite()),
            nextId++);
        stepTime(0.35f);
        ASSERT_TRUE(waitUntil([room] { return listReady(room); }, 3));
    }
    void tapCell(P001* room, int index) { tap(worldOf(cell(room, index)->getItemIconSprite()), nextId++); }
    // Presses at `from`, moves to `to` in `steps` frames and releases there.
    void drag(const Vec2& from, const Vec2& to, int steps) {
        // One id serves the press, the moves and the release, so they form a single finger; the
        // counter has already moved on for the next gesture.
        const int id = nextId++;
        touchBegin(id, from);
        for (int i = 1; i <= steps; ++i) {
            stepFrames(1);
            // The last step has i equal to steps and so lands exactly on `to`. With one frame of
            // 17 ms per step, `steps` also sets how long the gesture lasts: 9 steps take 153 ms,
            // which can flick, and 30 take 510 ms, which cannot.
            touchMove(id, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        }
        touchEnd(id, to);
    }

    int nextId = 1;
};

}  // namespace

// ---------------------------------------------------------------- the rules

TEST(P001Rules, FlickTarget) {
    // The room of the pack: x between 1363 - 1800 + 80 = -357 and 0.
    const Rect clamp(kVisibleWidth - kRoomWidth + 80, 0, kRoomWidth - kVisibleWidth - 80, 768);
    // The target is roomX plus dx times the whole part of 200 / ms: 67 ms and -35 give -100 - 35 *
    // 2 = -170. Taking the whole part is why one millisecond less jumps to factor 3. A target that
    // reaches or passes an end of the rectangle is replaced by the point 80 inside that end.
    const struct {
        int64_t ms;
        float dx;
        float roomX;
        bool flicks;
        float target;
    } cases[] = {
        {150, -50, -100, true, -150},  // factor 1: the offset once more
        {200, 40, -100, true, -60},    // 200 / 200 is still 1
        {100, -40, -100, true, -180},  // factor 2
        {67, -35, -100, true, -170},   // 200 / 67 = 2
        {66, -35, -100, true, -205},   // 200 / 66 = 3
        {250, -50, -100, true, -100},  // factor 0: a move to where it stands
        {299, -50, -100, true, -100},
        {300, -50, -100, false, 0},
        {150, 30, -100, false, 0},  // no further than 30 points
        {150, -30.5f, -100, true, -130.5f},
        {0, -50, -100, false, 0},
        {-150, -50, -100, false, 0},  // a clock that went back is no flick
        {-1, 200, -100, false, 0},
        {50, -100, -200, true, -277},   // beyond the left end: 80 inside it
        {150, -257, -100, true, -277},  // exactly on the left end
        {50, 100, -50, true, -80},      // beyond the right end: 80 inside it
        {150, 100, -100, true, -80},    // exactly on the right end
    };
    for (const auto& c : cases) {
        // 12345 is a marker no case produces: when there is no flick the function has to leave the
        // output untouched, and the check below finds the marker still there.
        float target = 12345;
        EXPECT_EQ(P001::getFlickTargetX(c.ms, c.dx, c.roomX, clamp, &target), c.flicks)
            << c.ms << " " << c.dx;
        EXPECT_FLOAT_EQ(target, c.flicks ? c.target : 12345) << c.ms << " " << c.dx;
    }
}

TEST(P001Rules, DropRectanglesAndPoints) {
    // An origin off zero and a width unlike the height keep a mix-up of origin, size or axis from
    // passing. The middle of this rectangle is at (200, 250), and `upper` is its top half, from y
    // 250 to 450.
    const Rect content(100, 50, 200, 400);
    const Rect upper(100, 250, 200, 200);
    // For dress and glove the point is the middle of the drop rectangle: 50 + 280 / 2 = 190 and
    // 150 + 240 / 2 = 270. The four kinds that share the upper half, whose middle is at y 350, aim
    // 50 below it (accessory, cappa) or 50 above it (crown, hair).
    const struct {
        int kind;
        Rect rect;
        Vec2 point;
    } cases[] = {
        {kMakeItemAccessory, upper, Vec2(200, 300)},
        {kMakeItemCappa, upper, Vec2(200, 300)},
        {kMakeItemCrown, upper, Vec2(200, 400)},
        {kMakeItemHair, upper, Vec2(200, 400)},
        {kMakeItemDress, Rect(100, 50, 200, 280), Vec2(200, 190)},
        {kMakeItemGlove, Rect(100, 150, 200, 240), Vec2(200, 270)},
    };
    for (const auto& c : cases) {
        Rect rect;
        Vec2 point;
        ASSERT_TRUE(P001::getDropRectAndPoint(c.kind, content, &rect, &point)) << c.kind;
        EXPECT_FLOAT_EQ(rect.origin.x, c.rect.origin.x) << c.kind;
        EXPECT_FLOAT_EQ(rect.origin.y, c.rect.origin.y) << c.kind;
        EXPECT_FLOAT_EQ(rect.size.width, c.rect.size.width) << c.kind;
        EXPECT_FLOAT_EQ(rect.size.height, c.rect.size.height) << c.kind;
        EXPECT_FLOAT_EQ(point.x, c.point.x) << c.kind;
        EXPECT_FLOAT_EQ(point.y, c.point.y) << c.kind;
    }
    // The values just outside the six kinds are refused. Null outputs are passed on purpose: the
    // refusal has to come before anything is written through them.
    for (int kind : {-1, 6}) EXPECT_FALSE(P001::getDropRectAndPoint(kind, content, nullptr, nullptr)) << kind;
}

TEST(P001Rules, GiftDays) {
    // Pairs of menu and day, with -1 for no gift. Menu 5 is a real menu without a gift day, while
    // 6 and -1 are no menus at all; callers cannot tell these apart by the result. The days follow
    // no order, so they cannot be worked out from the menu number.
    const int days[][2] = {{0, 2}, {1, 6}, {2, 1}, {3, 7}, {4, 4}, {5, -1}, {6, -1}, {-1, -1}};
    for (const auto& d : days) EXPECT_EQ(P001::giftDayOfMenu(d[0]), d[1]) << d[0];
}

// ---------------------------------------------------------------- the scene

TEST_F(P001Test, RegisteredWithItsPreload) {
    PLoader* loader = PLoader::getLoader(GameP001);
    ASSERT_NE(loader, nullptr);
    // Compares the function pointers themselves, so the entry registered under this game number
    // must lead to this room's own creator and preload.
    EXPECT_EQ(loader->getCreateSceneSelector(), &P001::createSceneNode);
    EXPECT_EQ(loader->getAsyncLoadSceneSelector(), &P001::asyncLoadSceneResource);

    // The preload only starts the work here; the skeleton can be looked up once the preloader
    // reports idle.
    P001::asyncLoadSceneResource();
    // The workers run on real time.
    for (int i = 0; i < 5000 && !QZLayerJsonPreload::getInstance()->isIdle(); ++i) {
        stepFrames(1);
        // Stepped frames pass far faster than real time, so the sleep is what gives the workers a
        // chance. The cap of 5000 rounds turns a preload that never ends into a failed check
        // instead of a hang.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_NE(QZSkeletonDataCache::getInstance()->getSkeletonData(P001::kPrincessSkeletonFile), nullptr);
}

TEST_F(P001Test, BuildsTheRoomWithoutStarsOrNext) {
    P001* room = open();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->getGameNumber(), GameP001);
    QZLayerJson* layout = room->getLayerJson();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getPosition(), Vec2(0, 0));
    EXPECT_EQ(layout->getAnchorPoint(), Vec2(0, 0));
    EXPECT_TRUE(layout->getMoveAbleRect() == Rect(-357, 0, 357, 768));
    EXPECT_EQ(room->getProgressBar(), nullptr);

    PrincessModel* princess = room->getPrincessModel();
    ASSERT_NE(princess, nullptr);
    // The layout's "princess" node marks her place: the model joins the same parent and takes over
    // the node's position and z order, so moving the node in the layout moves her too.
    Node* place = layout->getSubNode("princess");
    EXPECT_EQ(princess->getParent(), layout);
    EXPECT_EQ(princess->getPosition(), place->getPosition());
    EXPECT_EQ(princess->getLocalZOrder(), place->getLocalZOrder());
    EXPECT_EQ(princess->getStandbyAnimations().size(), 8u);
    EXPECT_TRUE(princess->getplaySound());

    ScrollDoubleLayer* panel = room->getScrollLayer();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParent(), room) << "the panel does not move with the room";
    EXPECT_EQ(panel->getLocalZOrder(), P001::kPanelZOrder);
    EXPECT_EQ(panel->getMenuItems().size(), 6u);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerHidden);
}

TEST_F(P001Test, BehindTheCurtainThePanelIsBuiltAfterTheRest) {
    // The room's own preload reads on the workers in real time: frames with short sleeps.
    ASSERT_NE(Loading::gotoScene(GameP001, nullptr), nullptr);
    // Gives the room only while the curtain is up and holds a P001 as its pending scene; with no
    // curtain, or another scene behind it, the result is null.
    auto pending = [] {
        Loading* curtain = Loading::getRunningCurtain();
        return curtain ? dynamic_cast<P001*>(curtain->getPendingScene()) : nullptr;
    };
    // Stops as soon as the pending room is seen, which leaves the test in the very frame that
    // built it; the check that there is no panel yet depends on that. It also stops when loading
    // ends, so a load that never held a room fails at the assert below.
    for (int i = 0; i < 5000 && Loading::s_isLoading && !pending(); ++i) {
        stepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    P001* room = pending();
    ASSERT_NE(room, nullptr) << "built and held behind the curtain";
    EXPECT_NE(room->getPrincessModel(), nullptr);
    EXPECT_EQ(room->getScrollLayer(), nullptr) << "not in the build's frame";
    stepFrames(1);
    ASSERT_NE(room->getScrollLayer(), nullptr) << "in the frame after it";
    EXPECT_EQ(room->getScrollLayer()->getParent(), room);
    EXPECT_EQ(room->getScrollLayer()->getLayerStatus(), kScrollLayerHidden);
    for (int i = 0; i < 600 && Loading::s_isLoading; ++i) stepFrames(1);
    EXPECT_FALSE(Loading::s_isLoading);
    // The room found behind the curtain must be the same object that ends up in the running scene,
    // not a second one built for showing.
    EXPECT_EQ(room->getParent(), engine::Director::getInstance()->getRunningScene()) << "shown";
}

TEST_F(P001Test, EntryToursAWideRoomThenOpensIt) {
    P001* room = open();
    QZLayerJson* layout = room->getLayerJson();
    QZSprite* sofa = layout->getSubSprite("sofa");
    EXPECT_FALSE(layout->isMoveAble()) << "not draggable during the tour";
    EXPECT_FALSE(sofa->isClickAble());

    // The rest of 1 s and the first move of 0.8 s bring the room to -357 + 25 = -332. The second
    // move may already have begun within the same frame, hence the wide tolerance.
    stepTime(1.0f + 0.8f);
    EXPECT_NEAR(layout->getPositionX(), -357 + 25, 7.5f) << "within a frame of the first stop";
    EXPECT_EQ(room->getScrollLayer()->getLayerStatus(), kScrollLayerHidden);
    stepTime(0.8f + 0.05f);
    // The tour ends a little left of the centred position: (1363 - 1800) / 2 - 30 = -248.5. From
    // here on the room may be dragged and its objects clicked, both of which were refused at the
    // start.
    EXPECT_NEAR(layout->getPositionX(), (kVisibleWidth - kRoomWidth) / 2 - 30, 0.5f);
    EXPECT_TRUE(layout->isMoveAble());
    EXPECT_TRUE(sofa->isClickAble());
    EXPECT_TRUE(layout->getSubSprite("006")->isClickAble());
    // The panel follows the tour and does not overlap it: still hidden at the first stop, it has
    // come in by about 1 s after the second.
    stepTime(0.5f + 0.55f);
    EXPECT_EQ(room->getScrollLayer()->getLayerStatus(), kScrollLayerShown);
}

TEST_F(P001Test, ANarrowRoomGetsNoTourAndStaysInPlace) {
    P001* room = open(&NarrowP001::createSceneNode);
    QZLayerJson* layout = room->getLayerJson();
    EXPECT_TRUE(layout->getSubSprite("sofa")->isClickAble()) << "at once";
    stepTime(1.1f);
    EXPECT_EQ(room->getScrollLayer()->getLayerStatus(), kScrollLayerShown);
    EXPECT_FALSE(layout->isMoveAble());
    // 200 points in 6 frames, about 102 ms, is enough to drag and flick the wide room. Here
    // neither may happen, and the wait after it gives a flick the time to show itself.
    drag(Vec2(300, 650), Vec2(100, 650), 6);
    stepTime(1.1f);
    EXPECT_EQ(layout->getPosition(), Vec2(0, 0));
}

TEST_F(P001Test, RoomDragsSidewaysAndFlicks) {
    P001* room = openReady();
    QZLayerJson* layout = room->getLayerJson();
    // After the tour the room stands at about -248.5; the positions below are measured from this.
    const float start = layout->getPositionX();

    // A slow drag follows the finger, sideways only, and stops there.
    drag(Vec2(300, 650), Vec2(350, 600), 30);
    // 30 frames are about 510 ms, past the 300 ms limit, so the release adds nothing. The finger
    // also went down by 50, which must not move the room vertically.
    EXPECT_FLOAT_EQ(layout->getPositionX(), start + 50);
    EXPECT_FLOAT_EQ(layout->getPositionY(), 0);
    EXPECT_EQ(layout->getActionByTag(P001::kFlickActionTag), nullptr);

    // 9 frames = 153 ms: once more the offset, eased out in 0.5 s and held for 0.5 s.
    const float before = layout->getPositionX();
    drag(Vec2(300, 650), Vec2(260, 650), 9);
    EXPECT_NE(layout->getActionByTag(P001::kFlickActionTag), nullptr);
    stepTime(1.05f);
    // Starting near -198.5, the drag gives -238.5 and the flick -278.5. That is less than 80 from
    // the left end at -357 but has not reached it, so the target is not pulled back to -277.
    EXPECT_FLOAT_EQ(layout->getPositionX(), before - 40 - 40);

    // A fast flick to the left end stops 80 inside it; a touch stops a running flick.
    drag(Vec2(300, 650), Vec2(250, 650), 3);
    stepTime(0.1f);
    // The press alone has to stop the flick, before any move or release. The release below happens
    // at the same point and so has no offset to start a new one.
    touchBegin(nextId, Vec2(300, 650));
    EXPECT_EQ(layout->getActionByTag(P001::kFlickActionTag), nullptr);
    touchEnd(nextId++, Vec2(300, 650));
    // 3 frames are 51 ms, so the factor is 200 / 51 = 3 and the target lies some 600 points
    // further left, well past the end; that is the case that stops at -277.
    drag(Vec2(300, 650), Vec2(100, 650), 3);
    stepTime(1.05f);
    EXPECT_FLOAT_EQ(layout->getPositionX(), -357 + 80);
}

TEST_F(P001Test, AClockGoingBackFlicksNothing) {
    P001* room = openReady();
    QZLayerJson* layout = room->getLayerJson();
    const float start = layout->getPositionX();
    touchBegin(1, Vec2(300, 650));
    stepFrames(1);
    touchMove(1, Vec2(260, 650));
    engine::EngineClock& clock = engine::EngineClock::instance();
    // One frame after the press the elapsed time would be 17 ms and 40 points would flick. Setting
    // the wall clock back by 500 ms makes it about -483 ms, and a negative time must not count as
    // a short one.
    clock.setWallMillis(clock.wallMillis() - 500);
    touchEnd(1, Vec2(260, 650));
    EXPECT_EQ(layout->getActionByTag(P001::kFlickActionTag), nullptr);
    stepTime(1.05f);
    EXPECT_FLOAT_EQ(layout->getPositionX(), start - 40) << "where the finger left it";
}

TEST_F(P001Test, GiftCellsFollowTheirDay) {
    P001* room = openReady();
    GameManager* game = GameManager::getInstance();
    const std::string lockedIcon = P001::kGiftIconFile;
    // One room goes through all the menus. What is stored for one menu does not disturb the next,
    // because no two menus share a gift day.
    for (int menu = 0; menu < P001::kMenuCount; ++menu) {
        openMenu(room, menu);
        const int day = P001::giftDayOfMenu(menu);
        ScrollDoubleLayer* panel = room->getScrollLayer();
        const int count = panel->getItemChildCount();
        for (int i = 0; i < count; ++i)
            ASSERT_NE(dynamic_cast<ScrollDressUpItem*>(panel->getItemFromIndex(i)), nullptr)
                << menu << " " << i;
        // The gift, where a menu has one, is its last cell; the cells before it are checked above
        // for their type alone.
        auto* last = dynamic_cast<ScrollDressUpItem*>(panel->getItemFromIndex(count - 1));
        // The item's own icon comes from the table by the cell's key. The cell is expected to show
        // it only after the unlock has played, and the shared gift icon until then.
        const std::string itemIcon =
            ConfigDataTemplate<ScrollItemTemplate>::Tem(last->getScrollItemKey())->itemIconFile;
        if (day < 0) {
            EXPECT_EQ(last->getWhichDays(), -1) << "the hair has no gift cell";
            EXPECT_NE(itemIcon, lockedIcon);
            continue;
        }
        // The rows build on each other: a saved gift is not taken back, so the row without it has
        // to come first. The gift icon stays after the gift is received, because the unlock effect
        // has yet to turn it into the item.
        const struct {
            bool received;
            bool played;
            const std::string& icon;
            bool needsEffect;
        } states[] = {{false, false, lockedIcon, false}, {true, false, lockedIcon, true}};
        for (const auto& s : states) {
            if (s.received) game->saveDailBonusGift(day);
            room->replaceItemToDressUpItem(nullptr, nullptr, nullptr);
            // The cell is fetched again after every replacement, since the pointer from before may
            // belong to a cell that is no longer in the list.
            last = dynamic_cast<ScrollDressUpItem*>(panel->getItemFromIndex(count - 1));
            EXPECT_EQ(last->getWhichDays(), day) << menu;
            EXPECT_EQ(last->getItemIconFile(), s.icon) << menu << " received " << s.received;
            EXPECT_EQ(last->getItemIconSprite()->getSpriteFileName(), s.icon) << menu;
            EXPECT_EQ(last->getNeedPlayGetGiftAni(), s.needsEffect) << menu;
        }
        // The third state, received and played, closes the sequence: the item's icon appears and
        // no effect is asked for any more.
        game->setHavedPlayGetGiftAni(day);
        room->replaceItemToDressUpItem(nullptr, nullptr, nullptr);
        last = dynamic_cast<ScrollDressUpItem*>(panel->getItemFromIndex(count - 1));
        EXPECT_EQ(last->getItemIconFile(), itemIcon) << menu << ": the item once its unlock has played";
        EXPECT_EQ(last->getItemIconSprite()->getSpriteFileName(), itemIcon) << menu;
        EXPECT_FALSE(last->getNeedPlayGetGiftAni()) << menu;
    }
}

TEST_F(P001Test, CellTapsPutOnOrTakeOff) {
    P001* room = openReady();
    // `worn` is saved before the tap and `after` is what must be saved then. A tap on the worn
    // item empties the slot for crown, accessory, cappa and glove, but leaves dress and hair as
    // they were.
    const struct {
        int menu;
        int cell;
        const char* worn;
        const char* after;
    } cases[] = {
        {kMakeItemCrown, 1, "", "P001_crown_002"},  // put on
        {kMakeItemCrown, 1, "P001_crown_002", ""},  // the worn one comes off
        {kMakeItemCrown, 4, "P001_crown_002", "P001_crown_005"},
        {kMakeItemAccessory, 3, "P001_acc_004", ""},
        {kMakeItemCappa, 2, "P001_cappa_003", ""},
        {kMakeItemGlove, 4, "P001_glove_005", ""},
        {kMakeItemDress, 1, "P001_dress_002", "P001_dress_002"},  // never taken off
        {kMakeItemDress, 4, "P001_dress_002", "P001_dress_005"},
        {kMakeItemHair, 2, "P001_hair_003", "P001_hair_003"},
        {kMakeItemHair, 0, "P001_hair_003", "P001_hair_001"},
    };
    for (const auto& c : cases) {
        const char* kind = makeItemTypeName(c.menu);
        openMenu(room, c.menu);
        // The outfit is set after the menu opens and straight in the store, so each row starts
        // from its own state whatever the row before left behind.
        GameManager::getInstance()->setMakeUpItemKey(kind, c.worn);
        ScrollItem* item = cell(room, c.cell);
        // The callback is called directly and no touch selects the cell, so the test selects it
        // first; that lets the last check see a deselection.
        item->setItemSelect(true);
        // Clears the sounds of the row before, which would otherwise answer for a row that should
        // be silent.
        Common::sound.reset();
        // The third argument is the list the cell sits in. With it a take-off also deselects the
        // cell; with null, as the next test shows, the cell stays selected.
        room->onClickScrollItemCallBack(item, nullptr, dynamic_cast<QZScrollLayer*>(item->getParent()));
        EXPECT_EQ(saved(kind), c.after) << kind << " " << c.cell;
        // True for every change, a take-off included, so the next line has to separate the two.
        // The sound belongs to putting on alone: a take-off and a second tap on the worn dress are
        // both silent.
        const bool putOn = std::string(c.after) != c.worn;
        const bool takenOff = putOn && std::string(c.after).empty();
        EXPECT_EQ(sounded(P001::kChangeSound), putOn && !takenOff) << kind << " " << c.cell;
        EXPECT_EQ(item->getItemIsSelected(), !takenOff) << kind << " " << c.cell;
    }
}

TEST_F(P001Test, AppliedDropTakesOffWithoutDeselecting) {
    P001* room = openReady();
    openMenu(room, kMakeItemCrown);
    GameManager::getInstance()->setMakeUpItemKey("crown", "P001_crown_003");
    ScrollItem* item = cell(room, 2);
    item->setItemSelect(true);
    // The same take-off as in the table above, but without a list: the slot is emptied and the
    // selection is left alone.
    room->onClickScrollItemCallBack(item, nullptr, nullptr);
    EXPECT_EQ(saved("crown"), "");
    EXPECT_TRUE(item->getItemIsSelected());
}

TEST_F(P001Test, CancelCellTakesOffTheWornItem) {
    P001* room = openReady();
    const struct {
        int menu;
        const char* worn;
        const char* after;
    } cases[] = {
        {kMakeItemCrown, "P001_crown_003", ""},
        {kMakeItemGlove, "P001_glove_002", ""},
        {kMakeItemAccessory, "", ""},
        {kMakeItemDress, "P001_dress_003", "P001_dress_003"},
        {kMakeItemHair, "P001_hair_004", "P001_hair_004"},
    };
    for (const auto& c : cases) {
        const char* kind = makeItemTypeName(c.menu);
        openMenu(room, c.menu);
        GameManager::getInstance()->setMakeUpItemKey(kind, c.worn);
        // Asked after the key is saved, since the index is worked out from it. In the row with
        // nothing worn it is -1, and there is no cell whose selection could be checked.
        const int worn = room->getDressUpSelectIndex();
        ScrollItem* wornCell = worn >= 0 ? cell(room, worn) : nullptr;
        if (wornCell) wornCell->setItemSelect(true);
        room->onClickCancelItemCallBack(cell(room, 0), nullptr,
                                        dynamic_cast<QZScrollLayer*>(cell(room, 0)->getParent()));
        EXPECT_EQ(saved(kind), c.after) << kind;
        if (wornCell) {
            // The cell loses its selection exactly when its item was taken off; dress and hair
            // refuse the cancel cell and stay both worn and selected.
            EXPECT_EQ(wornCell->getItemIsSelected(), std::string(c.after) == c.worn) << kind;
        }
    }
}

TEST_F(P001Test, WornIndexOfTheOpenMenu) {
    P001* room = openReady();
    EXPECT_EQ(room->getDressUpSelectIndex(), -1) << "no menu open";
    GameManager::getInstance()->setMakeUpItemKey("glove", "P001_glove_006");
    openMenu(room, kMakeItemGlove);
    // The number at the end of the key less one: P001_glove_006 is cell 5. The key was saved
    // before the menu opened, which is why the panel has the same cell selected.
    EXPECT_EQ(room->getDressUpSelectIndex(), 5);
    EXPECT_EQ(room->getScrollLayer()->getItemSelectIndex(), 5) << "selected when the menu opened";
    openMenu(room, kMakeItemDress);
    EXPECT_EQ(room->getDressUpSelectIndex(), -1) << "nothing saved: the default dress is no cell";
    // 6 is one past the last menu. Each function that depends on the open menu has to refuse it:
    // no index, no rectangle, nothing taken off.
    room->getScrollLayer()->setPreSelectMenuIndex(6);
    EXPECT_EQ(room->getDressUpSelectIndex(), -1);
    Rect rect;
    EXPECT_FALSE(room->getModelRectAndMiddlePoint(nullptr, &rect, nullptr));
    EXPECT_FALSE(room->cleanItem(static_cast<MakeItemType>(6), "P001_crown_002"));
}

TEST_F(P001Test, ADamagedSavedOutfitOpensTheRoom) {
    // The index is read from the digits that end the key. No digits give -1, and so does "0x3",
    // which must not pass as hexadecimal. 999 gives 998: the number is not held against the count
    // of cells, so the panel has to cope with an index no cell has.
    const struct {
        const char* key;
        int worn;
    } cases[] = {{"garbage", -1}, {"P001_crown_", -1}, {"P001_crown_0x3", -1}, {"P001_crown_999", 998}};
    for (const auto& c : cases) {
        GameManager::getInstance()->setMakeUpItemKey("crown", c.key);
        P001* room = open();
        ASSERT_NE(room->getPrincessModel(), nullptr) << c.key;
        stepTime(kTourSeconds);
        openMenu(room, kMakeItemCrown);
        EXPECT_EQ(room->getDressUpSelectIndex(), c.worn) << c.key;
        EXPECT_EQ(room->getScrollLayer()->getItemSelectIndex(), -1) << c.key << ": no cell selected";
        room->onClickScrollItemCallBack(cell(room, 3), nullptr, nullptr);
        EXPECT_EQ(saved("crown"), "P001_crown_004") << c.key << ": a tap puts one on";
        // The room goes before the next round opens another, so that two rooms never stand in the
        // scene together.
        room->removeFromParent();
        stepFrames(1);
    }
}

TEST_F(P001Test, TappedCellsDressTheHeroine) {
    P001* room = openReady();
    // Goes the whole way through injected touches, where the table tests call the callbacks
    // themselves; it shows that menu and cells are wired to them.
    tapMenu(room, kMakeItemCrown);
    EXPECT_EQ(room->getScrollLayer()->getPreSelectMenuIndex(), kMakeItemCrown);
    tapCell(room, 1);
    EXPECT_EQ(saved("crown"), "P001_crown_002");
    EXPECT_TRUE(sounded(P001::kChangeSound));
    stepTime(0.6f);
    tapCell(room, 1);
    EXPECT_EQ(saved("crown"), "") << "a second tap takes it off";
    EXPECT_FALSE(cell(room, 1)->getItemIsSelected());
}

TEST_F(P001Test, AnOpenMenusOutfitsAreReadAheadAndHeldUntilAnotherOpens) {
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    // In cell order, every picture once, the emptying picture last.
    const std::vector<std::string> gloves = P001::getMenuPictures(kMakeItemGlove);
    ASSERT_GE(gloves.size(), 50u);
    EXPECT_EQ(std::vector<std::string>(gloves.begin(), gloves.begin() + 10),
              PrincessModel::getItemPictures(kMakeItemGlove, "P001_glove_002"))
        << "cell 001 is the cancel cell";
    EXPECT_EQ(gloves.back(), PrincessModel::kNonePicture);
    // For the hair nothing is read ahead, so an empty list is the right answer and not a failure.
    EXPECT_TRUE(P001::getMenuPictures(kMakeItemHair).empty());
    for (const std::string& picture : P001::getMenuPictures(kMakeItemDress))
        EXPECT_NE(picture, PrincessModel::kNonePicture) << "a dress is never taken off";

    PLoader::setScenePreloadsEnabled(true);
    P001* room = openReady();
    EXPECT_EQ(room->getMenuPicturesHeld(), 0u);
    openMenu(room, kMakeItemGlove);
    // The workers run on real time; the panel's touches release unused pictures meanwhile.
    for (int i = 0; i < 5000 && room->getMenuPicturesHeld() < gloves.size(); ++i) {
        stepFrames(1);
        // Sweeping in every round is the point of the loop: a picture that was read but not held
        // by the room would drop out of the cache before the outfit is put on.
        cache->removeUnusedTextures();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(room->getMenuPicturesHeld(), gloves.size());
    for (const std::string& picture : gloves) EXPECT_NE(cache->getTextureForKey(picture), nullptr) << picture;
    // Kept to compare addresses: finding the same texture after the glove is put on shows that it
    // was not read a second time.
    engine::Texture2D* worn = cache->getTextureForKey(gloves[10]);
    ScrollItem* third = cell(room, 2);
    room->onClickScrollItemCallBack(third, nullptr, dynamic_cast<QZScrollLayer*>(third->getParent()));
    EXPECT_EQ(saved("glove"), "P001_glove_003");
    EXPECT_EQ(cache->getTextureForKey(gloves[10]), worn) << "put on from what was read";

    // Another menu: the gloves go, but for those she wears.
    openMenu(room, kMakeItemCrown);
    // The room letting go of the gloves does not by itself empty the cache; the sweep removes what
    // nobody uses. What she wears is still in use and survives it.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey(gloves[0]), nullptr) << "the first pair, not worn";
    EXPECT_NE(cache->getTextureForKey(gloves[10]), nullptr) << "the second pair, worn";
    const std::vector<std::string> crowns = P001::getMenuPictures(kMakeItemCrown);
    // Waits for the full set of crowns, so that the check after the room is gone covers every
    // picture it held.
    for (int i = 0; i < 5000 && room->getMenuPicturesHeld() < crowns.size(); ++i) {
        stepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(room->getMenuPicturesHeld(), crowns.size());

    // The room gone, what it read is given back.
    scene()->removeAllChildrenWithCleanup(true);
    // The order counts: first the room goes, then the pool is drained, and the sweep comes last,
    // as it removes only what is no longer in use.
    drainPool();
    cache->removeUnusedTextures();
    for (const std::string& picture : crowns) EXPECT_EQ(cache->getTextureForKey(picture), nullptr) << picture;
}

TEST_F(P001Test, WithThePreloadsOffNoMenuIsReadAhead) {
    PLoader::setScenePreloadsEnabled(false);  // as the fixture has it; said here for the reader
    P001* room = openReady();
    openMenu(room, kMakeItemDress);
    EXPECT_EQ(room->getScrollLayer()->getPreSelectMenuIndex(), kMakeItemDress);
    stepTime(1);
    EXPECT_EQ(room->getMenuPicturesHeld(), 0u);
    // An idle preloader shows that nothing was queued at all; a count of 0 alone could also mean
    // that the pictures were still on their way.
    EXPECT_EQ(QZLayerJsonPreload::getInstance()->isIdle(), true);
}

TEST_F(P001Test, DroppedOnTheHeroineDresses) {
    P001* room = openReady();
    tapMenu(room, kMakeItemCrown);
    Rect drop;
    Vec2 point;
    // The rectangle belongs to the kind whose menu is open, so this has to come after tapMenu.
    ASSERT_TRUE(room->getModelRectAndMiddlePoint(nullptr, &drop, &point));

    // Dropped beside her: the item flies back, nothing changes.
    const Vec2 icon = worldOf(cell(room, 2)->getItemIconSprite());
    // 150 points left of the drop rectangle is clearly off her, and the half second after it
    // leaves time for the flight back.
    drag(icon, Vec2(drop.getMinX() - 150, 100), 20);
    stepTime(0.5f);
    EXPECT_EQ(saved("crown"), "");

    // On her head: it flies to the crown's drop point, goes, and she wears it.
    drag(worldOf(cell(room, 2)->getItemIconSprite()), Vec2(drop.getMidX(), drop.getMidY()), 20);
    EXPECT_EQ(saved("crown"), "") << "not before the flight ends";
    stepTime(0.4f);
    EXPECT_EQ(saved("crown"), "P001_crown_003");
    // The flying picture would be a sprite directly under the room, so none may be left there once
    // it has landed.
    for (Node* child : room->getChildren())
        EXPECT_EQ(dynamic_cast<QZSprite*>(child), nullptr) << "the dropped picture went";
}

TEST_F(P001Test, RoomObjectsAnswerClicks) {
    P001* room = openReady();
    ScrollDoubleLayer* panel = room->getScrollLayer();
    // The panel has to be away first, or the tap on a cloth could not be seen to bring it back.
    panel->hide(0, true);
    stepTime(0.6f);
    ASSERT_EQ(panel->getLayerStatus(), kScrollLayerHidden);

    QZLayerJson* layout = room->getLayerJson();
    tap(worldOf(layout->getSubSprite("003")));
    EXPECT_TRUE(sounded(P001::kClothSound));
    stepFrames(1);
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerShowing) << "a cloth brings the panel";
    for (int i = 1; i <= 6; ++i) {
        // Pads the number to three digits, so the loop runs over the layout names 001 to 006. One
        // cloth was tapped, yet all six must rock.
        QZSprite* cloth = layout->getSubSprite(QZUtils::stringAddInt("", i, 3).c_str());
        EXPECT_EQ(cloth->getNumberOfRunningActions(), 1) << i << " rocks";
    }
    stepTime(0.14f);
    // About 0.16 s after the tap the cloth is near the 10 degrees of its swing; 1.6 s later all
    // six must hang straight again, with no rotation left over.
    EXPECT_NEAR(layout->getSubSprite("003")->getRotation(), 10, 0.5f);
    stepTime(1.6f);
    for (int i = 1; i <= 6; ++i)
        EXPECT_NEAR(layout->getSubSprite(QZUtils::stringAddInt("", i, 3).c_str())->getRotation(), 0, 1e-3)
            << i;

    QZSprite* sofa = layout->getSubSprite("sofa");
    tap(worldOf(sofa), 2);
    EXPECT_TRUE(sounded(P001::kSofaSound));
    EXPECT_GT(sofa->getNumberOfRunningActions(), 0);
}

TEST_F(P001Test, ASecondLaunchWearsWhatTheFirstChose) {
    P001* room = openReady();
    openMenu(room, kMakeItemDress);
    room->onClickScrollItemCallBack(cell(room, 1), nullptr,
                                    dynamic_cast<QZScrollLayer*>(cell(room, 1)->getParent()));
    openMenu(room, kMakeItemCrown);
    room->onClickScrollItemCallBack(cell(room, 4), nullptr,
                                    dynamic_cast<QZScrollLayer*>(cell(room, 4)->getParent()));
    room->removeFromParent();
    stepFrames(1);

    engine::UserDefault::resetForTests();  // read back from the file
    // Both singletons have to go: a manager that survived could answer from memory, and the checks
    // below would not prove that anything reached the file.
    GameManager::resetForTests();
    EXPECT_EQ(saved("dress"), "P001_dress_002");
    room = openReady();
    openMenu(room, kMakeItemCrown);
    // The crown came from cell 4 and is stored as P001_crown_005; here the key is turned back into
    // the cell, and the panel has selected it on opening.
    EXPECT_EQ(room->getDressUpSelectIndex(), 4);
    EXPECT_EQ(room->getScrollLayer()->getItemSelectIndex(), 4);
    openMenu(room, kMakeItemDress);
    EXPECT_EQ(room->getScrollLayer()->getItemSelectIndex(), 1);
}

// ---------------------------------------------------------------- the play-through

// The first launch: the splash, the hub's title and play flow to the map (its own script), room 1
// tapped, the wardrobe room's script (a dress chosen by the finger, home again); then a second
// launch over what the first stored, into the room again, where she wears that dress.
class P001PlayTest : public testing_support::PlayTest {
  protected:
    void SetUp() override {
        // The room's preload starts the layout preloader, which lives for the process.
        QZLayerJsonPreload::getInstance();
        PlayTest::SetUp();
        P001::resetHintsForTests();
    }
    // From the launch (a second one over the first's store with `again`) through the hub's script
    // and room 1 into the wardrobe room.
    P001* launchIntoRoom(bool again) {
        const testing_support::PlayScript* hub = testing_support::PlayScript::find(GameHome);
        // EXPECT and an explicit return take the place of ASSERT, which gtest allows only in
        // functions that return void. Each step that fails gives null, and run() asserts on that.
        EXPECT_NE(hub, nullptr);
        if (!hub) return nullptr;
        if (again) {
            relaunch();
            P001::resetHintsForTests();  // a new run of the app
        } else {
            launch();
        }
        hub->run(play());
        if (!play().tap("room001")) return nullptr;
        if (!play().enterScene(GameP001)) return nullptr;
        return dynamic_cast<P001*>(play().scene());
    }
    // Shared by both window shapes. The two launches belong in one test, since the second has to
    // find the store that the first one wrote.
    void run() {
        const testing_support::PlayScript* script = testing_support::PlayScript::find(GameP001);
        ASSERT_NE(script, nullptr);
        // The room is asserted but not kept: the script drives the game through play() and leaves
        // the room at its end, so a pointer to it would be of no use afterwards.
        ASSERT_NE(launchIntoRoom(false), nullptr);
        script->run(play());
        EXPECT_EQ(play().sceneNumber(), GameHome);
        EXPECT_EQ(saved("dress"), "P001_dress_002");
        EXPECT_TRUE(play().sounds().played(P001::kChangeSound));
        EXPECT_TRUE(play().sounds().played("Common:button")) << "the home button";

        P001* room = launchIntoRoom(true);
        ASSERT_NE(room, nullptr);
        room->getScrollLayer()->initScrollLayerAgain(kMakeItemDress);
        play().wait(0.35f);
        // Cell 1 is P001_dress_002, the dress the script chose in the first launch.
        EXPECT_EQ(room->getScrollLayer()->getItemSelectIndex(), 1) << "the dress worn is the one chosen";
    }
};

// Changes the frame width and nothing else, so the same play-through also has to find its buttons
// and cells where a wider window puts them.
class WideP001PlayTest : public P001PlayTest {
  protected:
    float frameWidth() const override { return 1536; }
};

TEST_F(P001PlayTest, DressUpAndHomeThenASecondLaunch) {
    run();
}

TEST_F(WideP001PlayTest, DressUpAndHomeThenASecondLaunch) {
    run();
}
