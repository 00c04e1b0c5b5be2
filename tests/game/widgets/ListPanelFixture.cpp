/*
 * Builds side panels in one scene layout, logs the hooks they fire and plays the finger moves that
 * pull an item out of a list. SetUp makes the layout first, because addPanel hangs its panels
 * there. After that a test sets the hooks, shows the panel and presses an icon, whose world point
 * is read from its cell at that moment. The hooks write into members of the fixture, so a panel
 * must not fire them once the fixture is gone.
 */
#include "ListPanelFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "framework/nodes/QZSprite.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"

using engine::Node;
using engine::Vec2;

void ListPanelFixture::SetUp() {
    ListWidgetFixture::SetUp();
    layout = Node::create();
    scene()->addChild(layout);
}

ScrollLayer* ListPanelFixture::addPanel(const char* prefix, int count, ScrollDragDir dir, bool clickable,
                                        bool hint) {
    ScrollLayer* panel = ScrollLayer::create(prefix, dir, count, clickable, hint);
    EXPECT_NE(panel, nullptr) << prefix;
    if (panel) layout->addChild(panel);
    return panel;
}

ScrollItem* ListPanelFixture::cellOf(ScrollLayer* panel, int index) {
    return dynamic_cast<ScrollItem*>(panel->getItemFromIndex(index));
}

Vec2 ListPanelFixture::iconPoint(ScrollLayer* panel, int index) {
    return worldOf(cellOf(panel, index)->getItemIconSprite());
}

void ListPanelFixture::showPanel(ScrollLayer* panel, float distance) {
    panel->show(0, distance);
    stepTime(0.6f);
}

// The inner lambda turns a name into a hook that logs it and keeps the list. Hooks that must
// answer wrap it and return their own value.
void ListPanelFixture::recordHooks(ScrollLayer* panel) {
    auto log = [this](const char* name) {
        return [this, name](Node*, QZTouchEvent*, QZScrollLayer* list) {
            calls.push_back(name);
            hookList = list;
        };
    };
    panel->setScrollItemTouchAbleEvent([log](Node* n, QZTouchEvent* e, QZScrollLayer* l) {
        log("touchAble")(n, e, l);
        return true;
    });
    panel->setScrollItemMovingCollisionEvent([this, log](Node* n, QZTouchEvent* e, QZScrollLayer* l) {
        // Repeats in a row are logged once, so the log does not depend on how many moves a drag
        // takes.
        if (calls.empty() || calls.back() != "movingCollision") log("movingCollision")(n, e, l);
        return collide;
    });
    panel->setScrollItemDragOutCallBack(log("dragOut"));
    panel->setScrollItemCollisonEndedEvent(log("collisionEnded"));
    panel->setClickScrollItemEvent(log("click"));
    panel->setSelectScrollItemEvent(log("select"));
    panel->setClickCancelItemEvent(log("clickCancel"));
    panel->setFailedSelectItemEvent(log("failed"));
    panel->setScrollItemTouchEndedEvent(log("touchEnded"));
    panel->setScrollLayerShowEndCallBack(log("showEnd"));
    panel->setScrollDragOutInitNodeCallBack([log](Node* n, QZTouchEvent* e, QZScrollLayer* l) -> Node* {
        log("factory")(n, e, l);
        return nullptr;
    });
    panel->setScrollItemUsedAbleBeforeUse([this, log](Node* n, QZTouchEvent* e, QZScrollLayer* l) {
        log("usedAble")(n, e, l);
        return usable;
    });
}

// The finger stays down at the returned point; the caller goes on from there and lifts it.
Vec2 ListPanelFixture::startDragOut(ScrollLayer* panel, int index, int id) {
    const Vec2 at = iconPoint(panel, index);
    touchBegin(id, at);
    touchMove(id, at + Vec2(-11, 0));
    return at + Vec2(-11, 0);
}

bool ListPanelFixture::pullDragsOut(ScrollLayer* panel, int index, const Vec2& pull, int id) {
    const Vec2 at = iconPoint(panel, index);
    touchBegin(id, at);
    touchMove(id, at + pull);
    // Read before the finger lifts, so the answer speaks of the pull and not of the release.
    const bool dragged = cellOf(panel, index)->getDragObject() != nullptr;
    touchEnd(id, at + pull);
    return dragged;
}
