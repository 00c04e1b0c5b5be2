// QZBase settings, registration, priority, cross-casts, enabled recursion and the press effect.
#include <string>
#include <vector>

#include "../FrameworkTest.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"

using engine::Node;
using engine::Vec2;

namespace {
// Checks the configuration side of a QZBase node: the values it starts with, how setting callbacks
// switches abilities on and off, when its touch listeners are registered, and how enabled state
// and press effects spread to children. Listener registration follows the node's entry into and
// exit from the running scene, so the order of configuring and adding matters, above all for the
// touch priority. Where a setting has no direct reading, a touch is injected and the test looks at
// which node took it.
class QZBaseSettingsTest : public FrameworkTest {};
}  // namespace

TEST_F(QZBaseSettingsTest, ConstructionDefaults) {
    QZTestHost* h = QZTestHost::create();
    EXPECT_FALSE(h->isClickAble());
    EXPECT_FALSE(h->isMoveAble());
    EXPECT_FALSE(h->isZoomAble());
    EXPECT_FALSE(h->isRotateAble());
    EXPECT_TRUE(h->isTouchSwallowsTouches());
    EXPECT_EQ(h->getTouchPriority(), 0);
    EXPECT_TRUE(h->isRelativeMove());
    EXPECT_TRUE(h->isEnabled());
    EXPECT_FALSE(h->isInvisibleTouchAble());
    EXPECT_FALSE(h->isGrayEnabled());
    EXPECT_EQ(h->getUserTag(), -1);
    EXPECT_EQ(h->getDoubleClickSpeed(), 250);
    EXPECT_TRUE(h->getClickEffect());
    EXPECT_TRUE(h->getMoveEffect());
    EXPECT_TRUE(h->getHorizontalMove());
    EXPECT_TRUE(h->getVerticalMove());
    EXPECT_EQ(h->getMoveAbleRect(), engine::Rect());
    EXPECT_FLOAT_EQ(h->getZoomMinScale(), 0.5f);
    EXPECT_FLOAT_EQ(h->getZoomMaxScale(), 2.0f);
    EXPECT_TRUE(h->getEffectOpacityEnabled());
    EXPECT_EQ(h->getEffectOpacity(), 200);
    EXPECT_TRUE(h->getEffectColorEnabled());
    // The inner parentheses are needed: the macro would otherwise split its arguments at the
    // commas inside the braces.
    EXPECT_EQ(h->getEffectColor(), (engine::Color3B{166, 166, 166}));
    EXPECT_TRUE(h->getTouchOneNodeOnce());
    EXPECT_EQ(h->getAnimationActionTag(), 0);
    EXPECT_TRUE(h->isAutoRegisterTouchEventListener());
    EXPECT_EQ(h->getSavedScaleX(), 1);
    EXPECT_EQ(h->getSavedOpacity(), 255);
    EXPECT_TRUE(h->getSavedVisible());
    EXPECT_TRUE(h->getSavedEnabled());
    // Until a suffix or file name is set this is a null pointer, not an empty string, so callers
    // must check it before comparing text.
    EXPECT_EQ(h->getSelectedSpriteSuffix(), nullptr);
}

TEST_F(QZBaseSettingsTest, CallbackSettersSwitchAbilities) {
    QZTestHost* h = QZTestHost::create();
    // An ability stays on as long as one of its callbacks is set. Clearing one callback therefore
    // has to look at the others before switching the ability off.
    h->setOnClick([](Node*, QZTouchEvent*) {});
    EXPECT_TRUE(h->isClickAble());
    h->setOnDoubleClick([](Node*, QZTouchEvent*) {});
    h->setOnClick(nullptr);
    EXPECT_TRUE(h->isClickAble());  // the double click still needs taps
    h->setOnDoubleClick(nullptr);
    EXPECT_FALSE(h->isClickAble());

    h->setOnMoveEnded([](Node*, QZTouchEvent*) {});
    EXPECT_TRUE(h->isMoveAble());
    h->setOnMoving([](Node*, QZTouchEvent*) {});
    h->setOnMoveEnded(nullptr);
    EXPECT_TRUE(h->isMoveAble());
    h->setOnMoving(nullptr);
    EXPECT_FALSE(h->isMoveAble());
    // The veto callback alone is also enough to make the node move-able.
    h->setOnWillMoveTo([](Node*, QZTouchEvent*) { return true; });
    EXPECT_TRUE(h->isMoveAble());

    QZTestHost* z = QZTestHost::create();
    // Passing false must not switch click-able on as a side effect; only turning a gesture on does
    // that, as the rotate call below shows.
    z->setZoomAble(false);
    EXPECT_FALSE(z->isClickAble());
    z->setRotateAble(true, true);
    EXPECT_TRUE(z->isClickAble());
    z->setRotateAble(false);
    EXPECT_TRUE(z->isClickAble());  // off leaves click-able alone
}

TEST_F(QZBaseSettingsTest, ListenersFollowTheRunningScene) {
    engine::EventDispatcher* d = engine::Director::getInstance()->getEventDispatcher();
    // Counts are compared with this starting value, as the dispatcher may already hold other
    // listeners.
    const size_t base = d->getListenerCount();
    QZTestHost* h = QZTestHost::create();
    h->setClickAble(true);  // not running: nothing registered
    EXPECT_FALSE(h->hasSingleTouchListener());
    scene()->addChild(h);
    EXPECT_TRUE(h->hasSingleTouchListener());
    EXPECT_FALSE(h->hasMultiTouchListener());
    EXPECT_EQ(d->getListenerCount(), base + 2);  // one-by-one and the touch-ending event
    h->setZoomAble(true);                        // switched on while running: the all-at-once listener comes
    EXPECT_TRUE(h->hasMultiTouchListener());
    EXPECT_EQ(d->getListenerCount(), base + 3);
    h->setClickAble(false);  // switching off removes nothing
    EXPECT_TRUE(h->hasSingleTouchListener());
    // The scene holds the node's reference, so without this retain the removal could destroy the
    // node before it is added again.
    h->retain();
    h->removeFromParent();
    // Leaving the scene takes back the three listeners at once, including the one whose ability
    // had been switched off.
    EXPECT_EQ(d->getListenerCount(), base);
    // With automatic registration off, entering the scene registers nothing by itself.
    h->setAutoRegisterTouchEventListener(false);
    scene()->addChild(h);
    EXPECT_FALSE(h->hasSingleTouchListener());
    h->removeFromParent();
    h->release();
}

TEST_F(QZBaseSettingsTest, TouchPriorityRule) {
    QZTestHost* registered = addHost({100, 100});
    registered->setClickAble(true);
    // Priority 0 means scene-graph order. A node already registered that way keeps 0, so a fixed
    // priority has to be set before registration.
    registered->setTouchPriority(-5);  // registered in scene-graph order: ignored
    EXPECT_EQ(registered->getTouchPriority(), 0);

    QZTestHost* early = QZTestHost::create();
    early->setClickAble(true);
    // Accepted because the node is not in the scene yet and nothing has been registered.
    early->setTouchPriority(-5);
    EXPECT_EQ(early->getTouchPriority(), -5);
    early->setPosition(100, 100);
    scene()->addChild(early);  // added after `registered`, but a fixed priority of -5 still comes first

    QZTestHost* later = addHost({100, 100});  // scene-graph order: front-most, yet after -5
    later->setClickAble(true);
    touchBegin(1, {150, 150});
    EXPECT_TRUE(early->isTouching());
    EXPECT_FALSE(later->isTouching());
    touchEnd(1, {150, 150});

    // Fixed priorities below 0 are served before scene-graph listeners and those above 0 after
    // them, so moving from -5 to 20 hands the same touch to the other node.
    early->setTouchPriority(20);  // a stored non-zero priority can change: now after scene graph
    touchBegin(1, {150, 150});
    EXPECT_TRUE(later->isTouching());
    EXPECT_FALSE(early->isTouching());
    touchEnd(1, {150, 150});
}

TEST_F(QZBaseSettingsTest, SwallowingCanBeSwitchedWhileRegistered) {
    QZTestHost* below = addHost({100, 100});
    below->setClickAble(true);
    // With this off, the finger already being owned by the top node is no reason for the lower one
    // to refuse, so swallowing alone decides the outcome.
    below->setTouchOneNodeOnce(false);
    QZTestHost* top = addHost({100, 100});
    top->setClickAble(true);
    top->setTouchSwallowsTouches(false);
    touchBegin(1, {150, 150});
    EXPECT_TRUE(top->isTouching());
    EXPECT_TRUE(below->isTouching());
    touchEnd(1, {150, 150});
    // The change has to reach the listener that is already registered; the node is not removed and
    // added again.
    top->setTouchSwallowsTouches(true);
    touchBegin(1, {150, 150});
    EXPECT_FALSE(below->isTouching());
    touchEnd(1, {150, 150});
}

TEST_F(QZBaseSettingsTest, CrossCastsAndKinds) {
    QZTestHost* layer = QZTestHost::create(engine::Size(10, 10), QZBase::kInstanceLayer);
    Node* plain = Node::create();
    // The host derives from both Node and QZBase, and the two base parts can have different
    // addresses, so pointers are compared after a cast to the same type.
    EXPECT_EQ(QZBase::convertToQZBase(layer), static_cast<QZBase*>(layer));
    EXPECT_EQ(QZBase::convertToQZBase(plain), nullptr);
    EXPECT_EQ(QZBase::convertToQZBase(nullptr), nullptr);
    EXPECT_EQ(static_cast<QZBase*>(layer)->nodeInstance(), static_cast<Node*>(layer));
    EXPECT_EQ(QZBase::nodeQZInstanceType(layer), 2);
    EXPECT_EQ(QZBase::nodeQZInstanceType(plain), 0);
    EXPECT_EQ(QZBase::nodeQZInstanceType(nullptr), 0);
    // The kind 0 is also returned for a host created without a kind, so it does not prove that a
    // node lacks QZBase; convertToQZBase answers that.
    EXPECT_EQ(QZBase::nodeQZInstanceType(QZTestHost::create()), 0);
}

TEST_F(QZBaseSettingsTest, EnabledDescendsThroughMixInChildrenOnly) {
    QZTestHost* root = addHost({0, 0}, engine::Size(600, 600));
    QZTestHost* child = QZTestHost::create();
    QZTestHost* grandchild = QZTestHost::create();
    Node* plain = Node::create();
    QZTestHost* belowPlain = QZTestHost::create();
    root->addChild(child);
    child->addChild(grandchild);
    root->addChild(plain);
    plain->addChild(belowPlain);
    root->setEnabled(false, true);
    EXPECT_FALSE(child->isEnabled());
    EXPECT_FALSE(grandchild->isEnabled());
    EXPECT_TRUE(belowPlain->isEnabled());  // a plain node ends the descent
    grandchild->setClickAble(true);
    grandchild->setPosition(200, 200);
    int clicks = 0;
    grandchild->setOnClick([&](Node*, QZTouchEvent*) { ++clicks; });
    // The grandchild has a callback and lies under this point, so its disabled state is what stops
    // the click.
    tap(1, {250, 250});
    EXPECT_EQ(clicks, 0);
    // Without the second argument only the root changes, and the child stays disabled from the
    // earlier recursive call.
    root->setEnabled(true, false);
    EXPECT_FALSE(child->isEnabled());
}

TEST_F(QZBaseSettingsTest, PressEffectPresetsAndSuffix) {
    QZTestHost* h = addHost({100, 100});
    h->setClickAble(true);
    // The preset returns the node itself as a QZBase pointer and lowers the pressed opacity from
    // the default 200 to 180.
    EXPECT_EQ(h->defaultClickMoveEffect(), static_cast<QZBase*>(h));
    touchBegin(1, {150, 150});
    EXPECT_EQ(h->getOpacity(), 180);
    EXPECT_EQ(h->getColor(), engine::Color3B::gray());
    touchEnd(1, {150, 150});

    h->noClickMoveEffect();
    h->setOpacity(90);
    // Setting this name also sets the "|" suffix. Pressing then adds the swap with the selected
    // name, and releasing removes it with the normal name, in that order.
    h->setSelectedFileName("button_down.png");
    h->setNormalFileName("button.png");
    touchBegin(1, {150, 150});
    EXPECT_EQ(h->getOpacity(), 90);  // opacity and colour effects off; the suffix still swaps
    touchEnd(1, {150, 150});
    EXPECT_EQ(h->swaps, (std::vector<std::string>{"add:|:button_down.png", "remove:|:button.png"}));

    h->setSelectedSpriteSuffix("_sel", nullptr, true);  // a null name keeps the previous one
    EXPECT_EQ(h->getSelectedFileName(), "button_down.png");
    EXPECT_TRUE(h->isSelectedTextureAsync());
}

TEST_F(QZBaseSettingsTest, SelectedStateAndCascadingChildren) {
    QZTestHost* h = addHost({100, 100});
    QZTestHost* mixChild = QZTestHost::create();
    Node* plain = Node::create();
    Node* plainGrandchild = Node::create();
    QZTestHost* mixGrandchild = QZTestHost::create();
    h->addChild(mixChild);
    h->addChild(plain);
    plain->addChild(plainGrandchild);
    mixChild->addChild(mixGrandchild);
    std::vector<bool> selections;
    h->setOnSelected([&](Node*, bool s) { selections.push_back(s); });
    // Selecting from code gives the same look as a press, opacity 200 and grey, and reports the
    // change through the callback.
    h->setIsSelected(true);
    EXPECT_TRUE(h->isSelected());
    EXPECT_EQ(h->getOpacity(), 200);
    EXPECT_EQ(mixGrandchild->getOpacity(), 200);  // mix-in children recursively
    EXPECT_EQ(plain->getColor(), engine::Color3B::gray());
    EXPECT_EQ(plainGrandchild->getOpacity(), 255);  // plain children one level only
    h->setIsSelected(false);
    EXPECT_EQ(mixGrandchild->getOpacity(), 255);
    EXPECT_EQ(selections, (std::vector<bool>{true, false}));

    // With cascading on, the engine multiplies the parent's opacity into the children when
    // drawing. Writing 50 to the children as well would dim them twice, so the child keeps its own
    // 255.
    h->setCascadeOpacityEnabled(true);
    h->setOpacityAndChildren(50);
    EXPECT_EQ(h->getOpacity(), 50);
    EXPECT_EQ(mixChild->getOpacity(), 255);  // the engine cascades instead
}
