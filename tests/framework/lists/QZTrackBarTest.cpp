// The page indicator: dot layout by the marker's width, the marker covering the selected dot, and
// the list driving it.

#include <gtest/gtest.h>

#include <string>

#include "../QZTestHost.h"
#include "../SpriteTestFixture.h"
#include "engine/core/Scene.h"
#include "framework/lists/QZHScrollLayer.h"
#include "framework/lists/QZTrackBar.h"
#include "framework/nodes/QZSprite.h"

using engine::Node;
using engine::Vec2;

class QZTrackBarTest : public SpriteTestFixture {
  protected:
    void SetUp() override {
        SpriteTestFixture::SetUp();
        dot = solidPng("dot.png", engine::Color4B(255, 255, 255, 255));  // 16 x 16
        // The marker is wider and lower than the 16 x 16 dot, so a step or height taken from the
        // dot instead of the marker would give other numbers in the tests below.
        marker = writePng("marker.png", 20, 12, [](int, int) { return engine::Color4B(255, 0, 0, 255); });
    }

    QZTrackBar* newBar() {
        // Built by hand with init and autorelease; the scene then holds the bar, so callers get a
        // pointer they must not release.
        auto* bar = new QZTrackBar();
        EXPECT_TRUE(bar->init());
        bar->autorelease();
        scene()->addChild(bar);
        return bar;
    }

    // "v" for a shown dot, "-" for a hidden one.
    static std::string dots(QZTrackBar* bar) {
        std::string s;
        // Each dot is looked up by its index as tag. A '?' stands for a tag without a child, which
        // keeps a dot that was not built apart from one that is merely hidden.
        for (int i = 0; i < bar->getCount(); ++i) {
            Node* d = bar->getChildByTag(i);
            s += d ? (d->isVisible() ? 'v' : '-') : '?';
        }
        return s;
    }

    std::string dot;
    std::string marker;
};

TEST_F(QZTrackBarTest, DotsAreSpacedByTheMarkerAndTheMarkerCoversTheSelection) {
    QZTrackBar* bar = newBar();
    EXPECT_EQ(bar->getAnchorPoint(), Vec2(0.5f, 0.5f));
    bar->setSpriteFile(dot.c_str(), marker.c_str(), 1.0f, 10);
    EXPECT_EQ(bar->getChildrenCount(), 0u) << "no count yet: nothing built";
    bar->setCount(3);
    // Three marker widths and two gaps: 3 * 20 + 2 * 10 = 80. The dots step by 20 + 10, so they
    // stand at 0, 30 and 60, and the marker shares the selected dot's position.
    EXPECT_FLOAT_EQ(bar->getContentSize().width, 80);
    EXPECT_FLOAT_EQ(bar->getContentSize().height, 12);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(bar->getChildByTag(i)->getPositionX(), 30.0f * i);
    EXPECT_EQ(bar->getSelectedIndex(), 1) << "a new count selects the second dot";
    EXPECT_EQ(dots(bar), "v-v");
    EXPECT_EQ(bar->getMarker()->getPosition(), Vec2(30, 0));
    EXPECT_TRUE(bar->getMarker()->isVisible());

    struct Case {
        int index;
        int selected;
        const char* shown;
    } cases[] = {{2, 2, "vv-"}, {3, 2, "vv-"}, {-1, 2, "vv-"}, {0, 0, "-vv"}};
    // The order of the cases matters: 3 and -1 are out of range for three dots and must leave the
    // selection made by the first case, index 2. The last case shows that a valid index still
    // works after them.
    for (const Case& c : cases) {
        bar->setSelectIndex(c.index);
        EXPECT_EQ(bar->getSelectedIndex(), c.selected) << c.index;
        EXPECT_EQ(dots(bar), c.shown) << c.index;
    }

    // A marker 20 wide at scale 2 with no gap gives a step of 40.
    bar->setSpriteFile(dot.c_str(), marker.c_str(), 2.0f, 0);
    EXPECT_EQ(dots(bar), "vvv") << "new pictures: all dots shown";
    EXPECT_FALSE(bar->getMarker()->isVisible());
    EXPECT_FLOAT_EQ(bar->getChildByTag(1)->getPositionX(), 40) << "scaled marker width";

    bar->setCount(1);
    EXPECT_EQ(bar->getSelectedIndex(), 0) << "index 1 is out of range: the old selection stays";
    EXPECT_FALSE(bar->getMarker()->isVisible());

    // The source bar's marker is hidden at this point, yet the copy shows its own, so the clone
    // has its selection applied afresh rather than the marker's hidden state copied.
    auto* copy = static_cast<QZTrackBar*>(bar->clone(true, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getCount(), 1);
    EXPECT_EQ(copy->getSelectedIndex(), 0);
    EXPECT_TRUE(copy->getMarker()->isVisible());
}

TEST_F(QZTrackBarTest, WithoutPicturesTheBarStaysEmpty) {
    QZTrackBar* bar = newBar();
    bar->setCount(3);
    EXPECT_EQ(bar->getChildrenCount(), 0u);
    EXPECT_EQ(bar->getSelectedIndex(), -1);
    // The dot picture exists and the marker does not. One missing picture is enough to keep the
    // bar from building, and an index that would fit the count of 3 is then refused too.
    bar->setSpriteFile(dot.c_str(), "missing/marker.png", 1.0f, 0);
    EXPECT_EQ(bar->getChildrenCount(), 0u);
    bar->setSelectIndex(0);
    EXPECT_EQ(bar->getSelectedIndex(), -1);
}

TEST_F(QZTrackBarTest, AListDrivesItsPages) {
    QZTrackBar* bar = newBar();
    bar->setSpriteFile(dot.c_str(), marker.c_str(), 1.0f, 4);
    auto* list = new QZHScrollLayer();
    ASSERT_TRUE(list->init());
    list->autorelease();
    engine::Vector<QZScrollItem*> items;
    for (int i = 0; i < 3; ++i) items.pushBack(QZScrollItem::create(QZTestHost::create(), 100, 100));
    // Three items of 100 x 100 in a view of 100 x 100 make one page per item, which is where the
    // bar's count of 3 comes from.
    list->initWithItems(items, engine::Rect(0, 0, 100, 100), nullptr, false, 255,
                        engine::Color3B(255, 255, 255), false, false, false, 0, 0);
    list->pageMode = true;
    scene()->addChild(list);
    list->setPageChangedTrackbar(bar);
    EXPECT_EQ(bar->getCount(), 3);
    // Attaching the bar selects the list's current page, 0, and not the second dot that a plain
    // setCount(3) picks.
    EXPECT_EQ(bar->getSelectedIndex(), 0);
    EXPECT_TRUE(bar->isVisible());
    list->showPage(2, false, true);
    EXPECT_EQ(bar->getSelectedIndex(), 2);
    EXPECT_EQ(dots(bar), "vv-");
    list->setPageChangedTrackbar(nullptr);
}
