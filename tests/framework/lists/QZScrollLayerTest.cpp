// Scrolling lists driven by injected touches and the virtual clock: layout, pages, the release
// behaviours (fling, bounce, spring-back, paging), lazy loading, animated insertion and removal,
// selection and pausing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../QZTestHost.h"
#include "../SpriteTestFixture.h"
#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "framework/lists/QZHScrollLayer.h"
#include "framework/lists/QZVScrollLayer.h"
#include "framework/nodes/QZSprite.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

// Returns an initialised list that only the autorelease pool owns, so a test has to add it to the
// scene, or finish with it, before the pool is drained.
template <typename T>
T* newList() {
    auto* list = new T();
    EXPECT_TRUE(list->init());
    list->autorelease();
    return list;
}

}  // namespace

// Tests reach cells through `hosts`, raw pointers in creation order. The vector isn't emptied
// between builds, so in a test that builds several lists an index counts from the first cell of
// the first list. The cells stay alive only while a list, a record or the pool holds them.
class QZScrollLayerTest : public SpriteTestFixture {
  protected:
    void SetUp() override {
        SpriteTestFixture::SetUp();
        // The counter is static and goes into the names of the slide timers. Without this reset,
        // keys such as "scrollRemoveItemKey1" would depend on which tests ran earlier in the
        // process.
        QZScrollLayer::s_scheduleNo = 0;
    }

    // Cells of the given lengths on the list's axis (the other extent 50), as test hosts.
    engine::Vector<QZScrollItem*> cells(const std::vector<float>& lengths, bool horizontal) {
        engine::Vector<QZScrollItem*> items;
        for (float length : lengths) {
            // The length goes on the scrolling axis: 120 becomes 120 x 50 for a horizontal list
            // and 50 x 120 for a vertical one.
            const Size size = horizontal ? Size(length, 50) : Size(50, length);
            QZTestHost* host = QZTestHost::create(size);
            hosts.push_back(host);
            items.pushBack(QZScrollItem::create(host, size.width, size.height));
        }
        return items;
    }

    // A built list in the running scene (entering shows its first page).
    template <typename T>
    T* build(const std::vector<float>& lengths, const Rect& viewport, float spacing = 0,
             bool clickable = false) {
        T* list = newList<T>();
        // The list itself says which axis it scrolls on, so one set of lengths serves both list
        // types. The viewport is also the touch area here, as no separate rectangle is passed.
        list->initWithItems(cells(lengths, list->isHScrollbox()), viewport, nullptr, false, 255,
                            engine::Color3B(255, 255, 255), clickable, false, false, spacing, 0);
        list->setOnScrollStoped([this](QZScrollLayer* l) { stopped.push_back(l); });
        // Entering the scene already shows a page, so whatever should affect that first showing
        // has to be set before this call. Tests that need this assemble the list by hand instead
        // of using `build`.
        scene()->addChild(list);
        return list;
    }

    // A drag of `distance` along x (or y) starting at `from`, released after `ms` milliseconds.
    void drag(const Vec2& from, const Vec2& distance, long long ms) {
        // The whole distance arrives in a single move after the clock has advanced, so `ms` is the
        // time between press and release. With 0 the press and the release fall on the same
        // instant.
        touchBegin(1, from);
        advanceWall(ms);
        touchMove(1, from + distance);
        touchEnd(1, from + distance);
    }

    std::vector<QZTestHost*> hosts;
    // One entry for each stop reported by lists made with `build`. Setting a list up may add
    // entries too, so tests clear it just before the part they measure.
    std::vector<QZScrollLayer*> stopped;
};

// Pages are content over viewport, here 100 wide, rounded up with a small tolerance: 204 overhangs
// two pages by 4 and stays at 2, while 206 overhangs by 6 and gives 3. Content of 40, shorter than
// the viewport, still makes one page.
TEST_F(QZScrollLayerTest, PageCountAndPageFromPosition) {
    struct Case {
        float content;
        float pages;
    } cases[] = {{204, 2}, {206, 3}, {100, 1}, {250, 3}, {40, 1}};
    for (const Case& c : cases) {
        auto* list = build<QZHScrollLayer>({c.content}, Rect(0, 0, 100, 80));
        EXPECT_FLOAT_EQ(list->getPageCount(), c.pages) << c.content;
        list->removeFromParent();
    }
    // Three pages numbered 0 to 2. A position of -150 is one and a half viewports in, hence 1.5.
    // The result is capped at the last page but not at the first, so callers can get a negative
    // page.
    auto* list = build<QZHScrollLayer>({100, 100, 100}, Rect(0, 0, 100, 80));
    EXPECT_FLOAT_EQ(list->getPageFromPosition(-150), 1.5f) << "not rounded";
    EXPECT_FLOAT_EQ(list->getPageFromPosition(-1000), 2) << "past the end: the last page";
    EXPECT_FLOAT_EQ(list->getPageFromPosition(100), -1) << "before the start: negative";
}

TEST_F(QZScrollLayerTest, LayoutFromRecordsOnBothAxes) {
    // Three cells of 120 spaced by 10 in the viewport (20, 30, 300, 200).
    auto* h = build<QZHScrollLayer>({120, 120, 120}, Rect(20, 30, 300, 200), 10);
    // Each cell starts at the viewport's x plus the lengths and spacings before it: 20, then 20 +
    // 130 = 150, then 280.
    std::vector<float> xs;
    for (int i = 0; i < 3; ++i) xs.push_back(h->getItem(i)->getContentNode()->getPositionX());
    EXPECT_EQ(xs, (std::vector<float>{20, 150, 280}));
    // Every cell counts with its spacing, the last one included: 3 x (120 + 10) = 390. The minimum
    // position follows as 300 - 390 = -90.
    EXPECT_FLOAT_EQ(h->getContentWidth(), 390);
    EXPECT_FLOAT_EQ(h->getMinPosition(), -90);
    EXPECT_FLOAT_EQ(h->getMaxPosition(), 0);
    EXPECT_FLOAT_EQ(h->getItemScrollPosition(0), -90) << "no farther than the minimum";
    EXPECT_EQ(h->getItem(2)->getContentNode()->getTag(), 2);

    // The vertical list fills from the top of its viewport downwards, so the first cell hangs at
    // 30 + 200 = 230 and each next one 130 lower. Its scroll range is positive, 0 to 390 - 200 =
    // 190, where the horizontal one is negative.
    auto* v = build<QZVScrollLayer>({120, 120, 120}, Rect(20, 30, 300, 200), 10);
    std::vector<float> ys;
    for (int i = 0; i < 3; ++i) {
        Node* n = v->getItem(i)->getContentNode();
        ys.push_back(n->getPosition().y);
        EXPECT_FLOAT_EQ(n->getAnchorPoint().y, 1) << "spaced cells hang from their top";
    }
    EXPECT_EQ(ys, (std::vector<float>{230, 100, -30}));
    EXPECT_FLOAT_EQ(v->getContentHeight(), 390);
    EXPECT_FLOAT_EQ(v->getMinPosition(), 0);
    EXPECT_FLOAT_EQ(v->getMaxPosition(), 190);
    // One cell with its spacing, 120 + 10, lies inside the range and is returned as it is. The
    // value for the last cell would go past 190 and is cut there.
    EXPECT_FLOAT_EQ(v->getItemScrollPosition(0), 130);
    EXPECT_FLOAT_EQ(v->getItemScrollPosition(2), 190) << "no farther than the maximum";

    // The two spaces widen the range at its ends without moving a cell: 0 - 15 = -15 and 190 + 25
    // = 215.
    v->setScrollFirstLastSpace(15, 25);
    EXPECT_FLOAT_EQ(v->getMinPosition(), -15);
    EXPECT_FLOAT_EQ(v->getMaxPosition(), 215);
}

TEST_F(QZScrollLayerTest, RebuildingFromItsOwnRecordsKeepsTheCells) {
    auto* list = build<QZHScrollLayer>({100, 100}, Rect(0, 0, 100, 80));
    drainPool();  // the list is now the cells' only owner
    // The list is handed its own records while it drops its old content. With the pool drained
    // nothing else keeps the cells alive, so a rebuild that released the old records before taking
    // the new ones would leave `hosts` pointing at freed nodes.
    list->initWithItems(list->getItems(), Rect(0, 0, 100, 80), nullptr, false, 255,
                        engine::Color3B(255, 255, 255), false, false, false, 0, 0);
    ASSERT_EQ(list->getItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list->getItem(i)->getContentNode(), hosts[static_cast<size_t>(i)]);
        EXPECT_EQ(hosts[static_cast<size_t>(i)]->getParent(), list);
    }
}

TEST_F(QZScrollLayerTest, CellsGetTouchAreasEffectsAndPriority) {
    // Layer cells of 100 x 50 in a list whose touch rectangle is (0, 10, 300, 80).
    auto* list = newList<QZHScrollLayer>();
    // The priority is set before the cells are handed over, because they take theirs from the
    // list, one lower: -5 becomes -6.
    list->setTouchPriority(-5);
    engine::Vector<QZScrollItem*> items;
    for (int i = 0; i < 2; ++i) {
        QZTestHost* host = QZTestHost::create(Size(100, 50), QZBase::kInstanceLayer);
        // With the anchor at half the width, a cell's position is its centre. The second cell's
        // left edge is at 100, so it is placed at 100 + 0.5 x 100 = 150. Its y of 30 is on the
        // other axis and stays.
        host->setAnchorPoint(Vec2(0.5f, 0));
        host->setPosition(Vec2(0, 30));
        hosts.push_back(host);
        items.pushBack(QZScrollItem::create(host, 100, 50));
    }
    const Rect touchArea(0, 10, 300, 80);
    list->initWithItems(items, Rect(0, 0, 300, 100), &touchArea, false, 120, engine::Color3B(200, 0, 0), true,
                        true, false, 0, 0);
    QZTestHost* second = hosts[1];
    EXPECT_EQ(second->getPosition(), Vec2(150, 30)) << "placed by its anchor";
    EXPECT_TRUE(second->isCustomizeTouchRect());
    // The rectangle is relative to the cell's own position. On the scrolling axis it covers the
    // cell, from -0.5 x 100 for a width of 100. Across, it covers the list's touch area: 10 - 30 =
    // -20, with the height of 80.
    EXPECT_EQ(second->getCustomizeTouchRect(), Rect(-50, -20, 100, 80));
    EXPECT_FALSE(second->isTouchSwallowsTouches());
    EXPECT_EQ(second->getTouchPriority(), -6);
    EXPECT_TRUE(second->isClickAble());
    EXPECT_EQ(second->getEffectOpacity(), 120);
    EXPECT_EQ(second->getEffectColor(), engine::Color3B(200, 0, 0));
    EXPECT_EQ(second->getSavedPosition(), Vec2(150, 30));
    EXPECT_EQ(list->getTouchRect(), touchArea);
}

TEST_F(QZScrollLayerTest, LayoutFromExistingChildrenSplitsTheGaps) {
    // Children at x 10 (w 40), 100 (w 40) and 200 (w 60), one plain node that is no cell.
    auto* h = newList<QZHScrollLayer>();
    h->setContentSize(Size(400, 100));
    // The children are added out of order, so the records have to be sorted by place and not by
    // the order of adding: item 0 is the child at x 10.
    for (float x : {100.0f, 10.0f, 200.0f}) {
        QZTestHost* c = QZTestHost::create(Size(x == 200 ? 60 : 40, 30));
        c->setPosition(Vec2(x, 20));
        h->addChild(c);
    }
    scene()->addChild(h);
    h->initWithSubNodes(false);
    ASSERT_EQ(h->getItemCount(), 3);
    std::vector<float> widths;
    for (int i = 0; i < 3; ++i) widths.push_back(h->getItem(i)->getWidth());
    // Cells span 0 .. 75, 75 .. 170, 170 .. 260.
    EXPECT_EQ(widths, (std::vector<float>{75, 95, 90}));
    EXPECT_FLOAT_EQ(h->getItem(0)->getContentNode()->getPositionX(), 10) << "children keep their places";
    EXPECT_FLOAT_EQ(h->getContentWidth(), 260);

    auto* v = newList<QZVScrollLayer>();
    v->setContentSize(Size(100, 300));
    QZTestHost* only = QZTestHost::create(Size(50, 40));
    only->setPosition(Vec2(0, 200));
    v->addChild(only);
    v->addChild(Node::create());
    scene()->addChild(v);
    v->initWithSubNodes(false);
    ASSERT_EQ(v->getItemCount(), 1);
    // From the content top (300) to halfway between its bottom edge (200) and the plain node below
    // it (top edge 0): a child without a mix-in is no cell but still bounds its neighbour.
    EXPECT_FLOAT_EQ(v->getItem(0)->getHeight(), 200);
    EXPECT_FLOAT_EQ(v->getContentHeight(), 100) << "viewport height less the lowest edge";
}

// After the drag the list stands at -380. In 150 ms the fling adds the same 80 again and ends at
// -460. The faster 50 ms release carries it more than the remaining 220 points and so past the
// end. At 250 ms a move still runs, though it goes nowhere, so its stop is reported later and not
// at the release.
TEST_F(QZScrollLayerTest, ReleaseFlingsBouncesOrStops) {
    // Viewport 400 wide, content 1000: positions from -600 to 0. Each drag starts at x -300.
    struct Case {
        const char* name;
        float distance;
        long long ms;
        bool limit;
        float final;
        float afterTenthOfASecond;  // NAN: not checked
        bool stopsAtOnce;
    } cases[] = {
        {"150 ms flings by the distance", -80, 150, false, -460, NAN, false},
        {"250 ms: factor 0, a move to where it is", -80, 250, false, -380, NAN, false},
        {"320 ms: no fling", -80, 320, false, -380, NAN, true},
        {"0 ms: no fling", -80, 0, false, -380, NAN, true},
        {"exactly 30: no fling", -30, 100, false, -330, NAN, true},
        {"past the end: overshoot then back", -80, 50, false, -600, -650, false},
        {"past the end, limited: straight to the end", -80, 50, true, -600, NAN, false},
        {"past the start: overshoot", 80, 50, false, 0, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* list = build<QZHScrollLayer>(std::vector<float>(10, 100), Rect(0, 0, 400, 100));
        if (c.limit) list->setLimitScroll(true, 0, 0);
        list->setPosition(Vec2(-300, 0));
        // Stops reported while the list was being set up would spoil the counts below.
        stopped.clear();
        drag(Vec2(200, 50), Vec2(c.distance, 0), c.ms);
        EXPECT_EQ(stopped.size(), c.stopsAtOnce ? 1u : 0u);
        // NAN is unequal even to itself, so the unchecked cases can be told apart only with isnan.
        if (!std::isnan(c.afterTenthOfASecond)) {
            // A tenth of a second in, the overshoot is at its farthest, 50 points past the edge:
            // -650 at the end and 50 at the start. The tolerance of 0.5 allows for where the frame
            // falls.
            stepTime(0.1f);
            EXPECT_NEAR(list->getPositionX(), c.afterTenthOfASecond, 0.5f);
        } else if (c.limit) {
            stepTime(0.1f);
            // A limited list must still be on its way to -600 at this moment. With an overshoot
            // leg it would already be beyond it.
            EXPECT_GT(list->getPositionX(), -600) << "no overshoot leg";
        }
        stepTime(0.6f);
        EXPECT_FLOAT_EQ(list->getPositionX(), c.final);
        // Exactly one report for each release, also when the motion has two legs, out past the
        // edge and back.
        ASSERT_EQ(stopped.size(), 1u);
        EXPECT_EQ(stopped[0], list) << "the list itself, never a cell";
        // The list has to leave the scene before the next case, or it would take that case's
        // touches too.
        list->removeFromParent();
    }
}

TEST_F(QZScrollLayerTest, RubberBandDampsDragsBeyondTheEdge) {
    auto* list = build<QZHScrollLayer>(std::vector<float>(10, 100), Rect(0, 0, 400, 100));
    list->setPosition(Vec2(-300, 0));
    touchBegin(1, Vec2(200, 50));
    touchMove(1, Vec2(210, 50));
    EXPECT_FLOAT_EQ(list->getPositionX(), -290) << "inside the range the list follows the finger";
    touchEnd(1, Vec2(210, 50));
    // The 10-point release is too short to fling; this lets any motion from it end before the list
    // is placed by hand.
    stepTime(0.5f);

    list->setPosition(Vec2(50, 0));
    touchBegin(1, Vec2(200, 50));
    touchMove(1, Vec2(210, 50));
    EXPECT_FLOAT_EQ(list->getPositionX(), 55) << "50 beyond the edge a 10-point move gives 5";
    // After half a second the release is too slow for a fling, so the return to 0 comes from the
    // spring-back alone.
    advanceWall(500);
    touchEnd(1, Vec2(210, 50));
    stepTime(0.5f);
    EXPECT_FLOAT_EQ(list->getPositionX(), 0) << "springs back";

    // A touch during the spring-back stops it, and that animation reports no stop.
    list->setPosition(Vec2(40, 0));
    // Starts the settling directly, as a release without distance or time would. The list is 40
    // beyond its maximum of 0, so it begins to slide back.
    list->updateScrollPosition(0, 0);
    stopped.clear();
    stepTime(0.05f);
    touchBegin(1, Vec2(200, 50));
    // The place where the touch caught the list. The half second that follows would be enough to
    // finish the slide, so an unchanged position shows that the animation was ended and not just
    // delayed.
    const float held = list->getPositionX();
    stepTime(0.5f);
    EXPECT_FLOAT_EQ(list->getPositionX(), held);
    EXPECT_TRUE(stopped.empty());
    touchCancel(1, Vec2(200, 50));
}

// Each case starts on page 1 of three. A distance of exactly one viewport, 100, keeps the page,
// while 150 turns it. The sign works the opposite way on the two axes: -150 leads to page 2
// horizontally but to page 0 vertically, because vertical positions grow with the page.
TEST_F(QZScrollLayerTest, PageModeSnapsByDistanceOnBothAxes) {
    struct Case {
        bool horizontal;
        float distance;
        float page;
    } cases[] = {{true, -100, 1},  {true, 100, 1},   {true, -150, 2}, {true, 150, 0},
                 {false, -100, 1}, {false, -150, 0}, {false, 150, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.horizontal ? "H " : "V ") << c.distance);
        QZScrollLayer* list =
            c.horizontal
                ? static_cast<QZScrollLayer*>(build<QZHScrollLayer>({100, 100, 100}, Rect(0, 0, 100, 100)))
                : build<QZVScrollLayer>({100, 100, 100}, Rect(0, 0, 100, 100));
        list->pageMode = true;
        std::vector<std::pair<int, int>> changes;
        list->setOnPageChange([&](Node*, int now, int before) { changes.push_back({now, before}); });
        // The listener is set before this call, so the first change it records is the one from
        // page 0 to page 1. A page turned by the settling is added after it.
        list->showPage(1, false, false);
        list->updateScrollPosition(c.distance, 500);
        stepTime(0.5f);
        EXPECT_FLOAT_EQ(list->getCurrentPage(), c.page);
        const float expected = c.horizontal ? -100 * c.page : 100 * c.page;
        EXPECT_FLOAT_EQ(c.horizontal ? list->getPositionX() : list->getPosition().y, expected);
        EXPECT_EQ(changes.front(), (std::pair<int, int>(1, 0)));
        list->removeFromParent();
    }

    auto* list = build<QZHScrollLayer>({100, 100, 100}, Rect(0, 0, 100, 100));
    list->pageMode = true;
    list->showPage(2, false, false);
    list->showNextPage();
    EXPECT_FLOAT_EQ(list->getCurrentPage(), 2) << "the last page stays";
    // Without page animation, page numbers wrap round instead of stopping at the ends: of pages 0
    // to 2, page 3 becomes 0 and page -1 becomes 2, which lies at -200.
    list->setIsPageScrollAni(false);
    list->showPage(3, false, true);
    EXPECT_FLOAT_EQ(list->getCurrentPage(), 0) << "static lists wrap around";
    EXPECT_FLOAT_EQ(list->getPositionX(), 0);
    list->showPage(-1, false, true);
    EXPECT_FLOAT_EQ(list->getCurrentPage(), 2);
    EXPECT_FLOAT_EQ(list->getPositionX(), -200);
    list->updateScrollPosition(-500, 10);
    EXPECT_FLOAT_EQ(list->getCurrentPage(), 2) << "a static list never settles";
}

TEST_F(QZScrollLayerTest, LazyLoadingShowsThePageAndItsNeighbours) {
    auto* list = newList<QZHScrollLayer>();
    list->initWithItems(cells(std::vector<float>(10, 100), true), Rect(0, 0, 200, 100), nullptr, true, 255,
                        engine::Color3B(255, 255, 255), false, false, false, 0, 0);
    // This must come before the list enters the scene, because entering already decides which
    // pages are shown and loaded.
    list->pageMode = true;
    scene()->addChild(list);
    std::string shown;
    // Cells that are visible and loaded give L, visible but not loaded v, hidden a dash. A page is
    // two cells of 100 in the viewport of 200, so pages 0 and 1 are the first four cells.
    for (QZTestHost* h : hosts) shown += h->isVisible() ? (h->loads ? 'L' : 'v') : '-';
    EXPECT_EQ(shown, "LLLL------") << "entering shows page 0 and page 1";
    list->showPage(2, false, true);
    shown.clear();
    for (QZTestHost* h : hosts) shown += h->isVisible() ? 'L' : '-';
    // Page 2 is cells 4 and 5. Its neighbours on both sides are shown as well, which makes cells 2
    // to 7.
    EXPECT_EQ(shown, "--LLLLLL--");
    EXPECT_EQ(hosts[0]->unloads, 0) << "hidden cells keep their textures";
}

TEST_F(QZScrollLayerTest, RemovingAndInsertingSlideTheFollowingCells) {
    auto* list = build<QZHScrollLayer>({120, 120, 120}, Rect(0, 0, 400, 100), 10);
    int completions = 0;
    auto done = [&](QZScrollLayer* l) {
        EXPECT_EQ(l, list);
        ++completions;
    };

    list->removeItem(5, 0.2f, true, done);
    list->removeItem(Node::create(), 0.2f, true, done);
    QZTestHost* stranger = QZTestHost::create();
    // The tag equals that of a listed cell, so a lookup by tag alone would remove the wrong one.
    // The node itself has to match.
    stranger->setTag(1);
    list->removeItem(stranger, 0.2f, true, done);
    EXPECT_EQ(list->getItemCount(), 3) << "nothing listed: nothing removed";
    // A removal that finds nothing takes no timer number and never calls the completion, which is
    // why the next key ends in 1 and the first count is 1.
    EXPECT_EQ(QZScrollLayer::s_scheduleNo, 0);

    list->removeItem(0, 0.2f, true, done);
    EXPECT_TRUE(list->isScheduled("scrollRemoveItemKey1"));
    // The cell leaves its parent and the tags are renumbered at once. Only the positions of the
    // following cells take time.
    EXPECT_EQ(hosts[0]->getParent(), nullptr);
    EXPECT_EQ(hosts[1]->getTag(), 0);
    stepTime(0.3f);
    EXPECT_FLOAT_EQ(hosts[1]->getPositionX(), 0) << "130 - (120 + 10)";
    EXPECT_FLOAT_EQ(hosts[2]->getPositionX(), 130);
    EXPECT_EQ(hosts[2]->getSavedPosition(), hosts[2]->getPosition());
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(list->getContentWidth(), 260);

    QZTestHost* added = QZTestHost::create(Size(120, 50));
    // The position returned is where the new cell will stand, known before it is in the list. The
    // slide of 0.2 and the delay of 0.1 end at 0.3 s, between the two checks at 0.2 and 0.4.
    const Vec2 at = list->insertItem(1, QZScrollItem::create(added, 120, 50), 0.2f, done, 0.1f);
    EXPECT_TRUE(list->isScheduled("scrollInsertItemKey2")) << "the counter is shared";
    EXPECT_FLOAT_EQ(at.x, 180) << "after one cell of 120, centred on its own 120";
    EXPECT_EQ(hosts[2]->getTag(), 2);
    stepTime(0.2f);
    EXPECT_EQ(added->getParent(), nullptr) << "joins when the others have moved";
    stepTime(0.2f);
    EXPECT_EQ(added->getParent(), list);
    EXPECT_FLOAT_EQ(added->getPositionX(), 180);
    EXPECT_FLOAT_EQ(hosts[2]->getPositionX(), 250) << "shifted by 120, spacing left out";
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(list->getItem(1)->getContentNode(), added);
}

TEST_F(QZScrollLayerTest, ClicksSelectCellsInsideTheTouchArea) {
    auto* list = newList<QZHScrollLayer>();
    // The clickable argument passed below is false, so the clicks seen here come with the select
    // mode.
    list->itemSelectMode = true;
    const Rect touchArea(0, 0, 150, 100);
    list->initWithItems(cells({100, 100, 100}, true), Rect(0, 0, 300, 100), &touchArea, false, 255,
                        engine::Color3B(255, 255, 255), false, false, false, 0, 0);
    scene()->addChild(list);
    std::vector<Node*> clicked;
    list->setOnItemClick([&](Node* cell, QZTouchEvent*) { clicked.push_back(cell); });

    // At x 120 the tap hits the second cell, 100 to 200, and is inside the touch area, which ends
    // at 150. The later tap at 250 hits the third cell but is outside that area.
    tap(1, Vec2(120, 20));
    EXPECT_EQ(list->getSelectedItem(), 1);
    EXPECT_EQ(list->getPreSelectedItem(), -1);
    EXPECT_TRUE(hosts[1]->isSelected());
    stepTime(0.5f);
    tap(1, Vec2(250, 20));
    EXPECT_EQ(list->getSelectedItem(), 1) << "outside the touch area nothing happens";
    EXPECT_EQ(clicked, (std::vector<Node*>{hosts[1]}));

    // The index isn't checked against the three cells: 7 is stored as the selection and 1 moves to
    // the previous one. Whoever reads the selected index has to check its range before fetching
    // the cell.
    list->setSelectedItem(7);
    EXPECT_FALSE(hosts[1]->isSelected()) << "out of range: the old cell is deselected";
    EXPECT_EQ(list->getSelectedItem(), 7);
    EXPECT_EQ(list->getPreSelectedItem(), 1);
}

TEST_F(QZScrollLayerTest, PauseHoldsTheListUntilTheResumeTimer) {
    auto* list = build<QZVScrollLayer>(std::vector<float>(10, 100), Rect(0, 0, 100, 300));
    list->pauseScroll();
    touchBegin(1, Vec2(50, 150));
    touchMove(1, Vec2(50, 200));
    touchEnd(1, Vec2(50, 200));
    EXPECT_FLOAT_EQ(list->getPosition().y, 0) << "paused: no dragging";

    // Resuming only starts a timer of 0.1 s, so the list is still paused after 0.05 s. Pausing
    // again has to cancel that timer, or the old resume would fire during the following 0.2 s.
    list->resumeScroll();
    stepTime(0.05f);
    EXPECT_TRUE(list->isScrollPaused());
    list->pauseScroll();  // a new drag-out within 0.1 s of the last
    stepTime(0.2f);
    EXPECT_TRUE(list->isScrollPaused()) << "the earlier resume must not end the new pause";

    list->resumeScroll();
    stepTime(0.15f);
    EXPECT_FALSE(list->isScrollPaused());
    touchBegin(1, Vec2(50, 150));
    touchMove(1, Vec2(50, 200));
    EXPECT_FLOAT_EQ(list->getPosition().y, 50);
    touchEnd(1, Vec2(50, 200));
}

TEST_F(QZScrollLayerTest, LimitScrollClampsDragsInsteadOfTheRubberBand) {
    auto* list = build<QZHScrollLayer>(std::vector<float>(10, 100), Rect(0, 0, 400, 100));
    list->setLimitScroll(true, 20, 10);
    // The range of -600 to 0 is widened by 10 at the minimum and 20 at the maximum: from -610, 630
    // wide. The large extent on the other axis leaves that axis practically unbounded.
    EXPECT_EQ(list->getMoveAbleRect(), Rect(-610, -10000, 630, 20000));
    touchBegin(1, Vec2(200, 50));
    touchMove(1, Vec2(300, 50));
    EXPECT_FLOAT_EQ(list->getPositionX(), 20) << "clamped at max + 20, not damped";
    touchMove(1, Vec2(-800, 50));
    EXPECT_FLOAT_EQ(list->getPositionX(), -610);
    touchCancel(1, Vec2(-800, 50));
    list->setLimitScroll(false, 0, 0);
    EXPECT_EQ(list->getMoveAbleRect(), Rect());
}

TEST_F(QZScrollLayerTest, JumpsHidingAndTheFirstCellOfThePage) {
    auto* list = build<QZHScrollLayer>(std::vector<float>(6, 100), Rect(0, 0, 200, 100));
    list->showLast(false, false);
    // Six cells of 100 in a viewport of 200 give a minimum of 200 - 600 = -400, where cell 4 is
    // the first in view.
    EXPECT_FLOAT_EQ(list->getPositionX(), -400) << "free mode: straight to the minimum";
    EXPECT_EQ(list->getLastPagePosition(), Vec2(-400, 0));
    EXPECT_EQ(list->getCurrentPageFirstItem(), list->getItem(4));

    list->pageMode = true;
    // Unlike the lazy showing, this leaves the neighbouring pages hidden: page 1 is cells 2 and 3
    // alone.
    list->showPageAndHideOther(1);
    std::string shown;
    for (QZTestHost* h : hosts) shown += h->isVisible() ? 'v' : '-';
    EXPECT_EQ(shown, "--vv--");
    EXPECT_EQ(list->getCurrentPageFirstItem(), list->getItem(2));

    // Rebuilding with no cells keeps the page state but drops every child.
    list->initWithItems(engine::Vector<QZScrollItem*>(), Rect(0, 0, 50, 50), nullptr, false, 255,
                        engine::Color3B(255, 255, 255), false, false, false, -5, 0);
    EXPECT_EQ(list->getChildrenCount(), 0u);
    // The count is still that of the former six cells, so a page count above zero doesn't mean
    // that there are cells.
    EXPECT_FLOAT_EQ(list->getPageCount(), 3);
    EXPECT_FLOAT_EQ(list->getSpacing(), 0) << "negative spacing counts as none";
    EXPECT_EQ(list->getCurrentPageFirstItem(), nullptr);
    list->showPage(0, false, true);  // no cells: nothing moves, nothing breaks
}

TEST_F(QZScrollLayerTest, BackgroundsAndCentredLayoutPieces) {
    auto* list = build<QZHScrollLayer>(std::vector<float>(10, 100), Rect(0, 0, 400, 100));
    QZTestHost* first = QZTestHost::create();
    QZTestHost* second = QZTestHost::create();
    list->setBackground(first, 5, 6);
    EXPECT_EQ(first->getParent(), list);
    EXPECT_EQ(first->getLocalZOrder(), -1000);
    EXPECT_EQ(first->getPosition(), Vec2(5, 6));
    list->setBackground(second, 0, 0);
    EXPECT_EQ(first->getParent(), nullptr) << "the old background goes";
    EXPECT_EQ(list->getBackground(), second);

    Node* piece = Node::create();
    Node* other = Node::create();
    piece->setTag(QZScrollLayer::kCentredBackgroundTag);
    list->getProtectedNode()->addChild(piece);
    list->getProtectedNode()->addChild(other);
    list->lockLayerJsonBackground();
    // The list moves by -100, so the viewport centre (200, 50) is at 200 + 100 = 300 in its own
    // space. The tagged piece is moved there when a frame runs, hence the step before the check.
    list->setPosition(Vec2(-100, 0));
    stepFrames(1);
    EXPECT_EQ(piece->getPosition(), Vec2(300, 50)) << "the viewport centre in the list's space";
    EXPECT_EQ(other->getPosition(), Vec2()) << "only tagged pieces follow";
}

TEST_F(QZScrollLayerTest, RecordsFromPictureFiles) {
    const std::string a = solidPng("a.png", engine::Color4B(255, 0, 0, 255));
    const std::string b = writePng("b.png", 30, 10, [](int, int) { return engine::Color4B(0, 0, 255, 255); });
    engine::Vector<QZScrollItem*> items = QZScrollItem::create({a, "missing/cell.png", b}, 7, 8, 2);
    // The missing file is logged and skipped, so records and files no longer share an index: the
    // second record comes from the third file and has tag 2. Its size is the picture's 30 x 10
    // times the scale of 2.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(engine::Log::contains("missing/cell.png"));
    Node* second = items.at(1)->getContentNode();
    EXPECT_EQ(second->getTag(), 2) << "tags follow the file list";
    EXPECT_EQ(second->getPosition(), Vec2(7, 8));
    EXPECT_FLOAT_EQ(items.at(1)->getWidth(), 60);
    EXPECT_FLOAT_EQ(items.at(1)->getHeight(), 20);
    EXPECT_NE(dynamic_cast<QZSprite*>(second), nullptr);
}

// The drag moves the list to 380 or 220 first. At 150 ms the fling adds the distance once more,
// giving 460 and 140. At 50 ms it goes past the maximum and settles at 600, and at 320 ms the list
// stays at 220.
TEST_F(QZScrollLayerTest, VerticalReleaseMirrorsTheHorizontalOne) {
    // Viewport 400 high, content 1000: positions from 0 to 600; each drag starts at y 300.
    struct Case {
        float distance;
        long long ms;
        float final;
    } cases[] = {{80, 150, 460}, {-80, 150, 140}, {80, 50, 600}, {-80, 320, 220}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " in " << c.ms << " ms");
        auto* list = build<QZVScrollLayer>(std::vector<float>(10, 100), Rect(0, 0, 100, 400));
        list->setPosition(Vec2(0, 300));
        drag(Vec2(50, 200), Vec2(0, c.distance), c.ms);
        stepTime(0.6f);
        EXPECT_FLOAT_EQ(list->getPosition().y, c.final);
        EXPECT_FLOAT_EQ(list->getPositionX(), 0) << "the other axis stays";
        list->removeFromParent();
    }
}

TEST_F(QZScrollLayerTest, VerticalRemovalAndInsertionSlideDownwards) {
    // Spaced cells hang from their tops, at 400, 290 and 180. Removing the first moves the other
    // two up by its length and spacing, 110.
    auto* list = build<QZVScrollLayer>({100, 100, 100}, Rect(0, 0, 100, 400), 10);
    list->removeItem(hosts[0], 0.2f, true, nullptr);
    stepTime(0.3f);
    EXPECT_FLOAT_EQ(hosts[1]->getPosition().y, 400) << "290 + (100 + 10)";
    EXPECT_FLOAT_EQ(hosts[2]->getPosition().y, 290);

    QZTestHost* added = QZTestHost::create(Size(50, 100));
    added->setPosition(Vec2(7, 0));
    const Vec2 at = list->insertItem(1, QZScrollItem::create(added, 50, 100), 0.2f, nullptr, 0);
    // The y is 400 - 100 - 50 = 250. The x of 7 was set on the cell beforehand, and insertion
    // places it only along the scrolling axis.
    EXPECT_EQ(at, Vec2(7, 250)) << "below one cell of 100, centred on its own 100; x kept";
    EXPECT_TRUE(list->isScheduled("scrollInsertItemKey2"));
    stepTime(0.3f);
    EXPECT_FLOAT_EQ(hosts[2]->getPosition().y, 190) << "moved down by 100";
    EXPECT_EQ(added->getPosition(), Vec2(7, 250));
    // The cells below slid by 100 without the spacing, but the content height counts it for each
    // of the three cells: 3 x 110 = 330.
    EXPECT_FLOAT_EQ(list->getContentHeight(), 330);
}
