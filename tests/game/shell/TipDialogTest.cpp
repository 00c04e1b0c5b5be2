// The game dialog over a small hand-built layout: the "no" and "yes" sprites, the back key, a
// double tap, the banner hidden while open and restored on every kind of close, and a layout file
// that cannot be loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "components/YQToolbar.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/TextureCache.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayerJson2x.h"
#include "framework/nodes/QZSprite.h"
#include "framework/shaders/QZSpriteShader.h"
#include "framework/utils/QZUtils.h"
#include "framework/utils/QZUtilsTimer.h"
#include "game/shell/Common.h"
#include "game/shell/TipDialog.h"
#include "java/InProcessJavaPort.h"
#include "java/JavaBridge.h"
#include "support/EngineFixture.h"

using engine::EventKeyboard;
using engine::InProcessJavaPort;

namespace {

// A layout without a file: a 300 x 200 layer holding the named sprites.
class HandLayout : public QZLayerJson {
  public:
    // Calls QZLayer::init directly and so passes over the JSON loading of the base class. The
    // layout is autoreleased, so whoever takes it must retain it, as a parent node does. The touch
    // rectangle covers the same 300 x 200 as the content.
    static HandLayout* create(bool withNo, bool withYes) {
        auto* layout = new HandLayout();
        if (!layout->QZLayer::init()) {
            delete layout;
            return nullptr;
        }
        layout->autorelease();
        layout->setContentSize(engine::Size(300, 200));
        layout->setCustomizeTouchRect(engine::Rect(0, 0, 300, 200), true);
        if (withNo) layout->addSprite("no", engine::Vec2(50, 50));
        if (withYes) layout->addSprite("yes", engine::Vec2(250, 50));
        return layout;
    }
    // Both registrations are needed: addChild puts the sprite in the node tree, while addSubNode
    // files it under the name that getSubNode looks up.
    void addSprite(const char* name, const engine::Vec2& at) {
        QZSprite* sprite = QZSprite::create();
        sprite->setPosition(at);
        addChild(sprite);
        addSubNode(name, sprite);
    }
    // The hand-built layout has no timelines, so the animation overrides answer null or a length
    // of 0 and never call the start callback.
    QZActionTimeline* playAllAnimation(bool, bool, engine::Node*, const AnimationStartCallback&) override {
        return nullptr;
    }
    QZActionTimeline* playAnimation(const char*, bool, bool, engine::Node*,
                                    const AnimationStartCallback&) override {
        return nullptr;
    }
    void stopAllAnimation() override {}
    float getAnimationDuration(const char*) override { return 0; }
};

class HandTipDialog : public TipDialog {
  public:
    // The two flags are set before init, because the layout is built during it and
    // initFromJsonFile reads them there. The name "hand" is only a filler: the override ignores
    // its argument.
    static HandTipDialog* create(bool withNo, bool withYes) {
        auto* dialog = new HandTipDialog();
        dialog->_withNo = withNo;
        dialog->_withYes = withYes;
        if (!dialog->init("hand")) {
            delete dialog;
            return nullptr;
        }
        dialog->autorelease();
        return dialog;
    }
    bool initFromJsonFile(const char*) override {
        return initWithLayout(HandLayout::create(_withNo, _withYes));
    }

  private:
    bool _withNo = false;
    bool _withYes = false;
};

// Fixture that puts a recording Java port behind the bridge and collects the dialog's callbacks in
// one list, so that tests can check which callbacks ran, how often and in what order.
class TipDialogTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        QZUtilsTimer::getInstance();  // never released: created before the fixture counts objects
        EngineTest::SetUp();
        QZUtils::resetBridgeForTests();
        QZUtils::resetServicesForTests();
        QZUtils::resetSoundForTests();
        YQToolbar::resetSharedStateForTests();
        Common::sound.reset();
        // Set before QZUtils::start, so that calls made from there on already reach the recording
        // port.
        engine::JavaBridge::setPort(&port);
        QZUtils::start();
    }
    // The order matters. The nodes go first, so that they let go of their shaders and textures
    // before the caches are destroyed. The bridge drops its pointer to the port, which is a member
    // of this fixture and dies with it. The base comes last, once the shared objects are gone.
    void TearDown() override {
        scene()->removeAllChildrenWithCleanup(true);
        QZSpriteShader::releaseAllShaders();
        engine::TextureCache::destroyInstance();
        engine::GLProgramCache::destroyInstance();
        Common::sound.reset();
        engine::JavaBridge::setPort(nullptr);
        QZUtils::resetBridgeForTests();
        QZUtils::resetServicesForTests();
        YQToolbar::resetSharedStateForTests();
        EngineTest::TearDown();
    }
    // Shows a dialog with its three callbacks recorded and steps 0.6 s, enough for the zoom to
    // end. The scene owns the result, and a closed dialog removes itself, so a test that uses the
    // pointer after the close must hold a RefPtr.
    HandTipDialog* open(bool withNo, bool withYes) {
        HandTipDialog* dialog = HandTipDialog::create(withNo, withYes);
        EXPECT_NE(dialog, nullptr);
        dialog->setOnCloseCallBack([this](TipDialog*) { events.push_back("tip close"); });
        dialog->setOnOkCallBack([this](TipDialog*) { events.push_back("ok"); });
        dialog->setOnDialogClose([this](YQModalDialog*) { events.push_back("dialog close"); });
        scene()->addChild(dialog, 9999);
        dialog->show(kYQModalDialogAnimationZoom);
        stepTime(0.6f);
        EXPECT_TRUE(dialog->isShown());
        return dialog;
    }
    // Moves the wall clock on by a second first, so two presses in a row are well apart in time.
    // No animation time is stepped here, which lets a second press arrive while the dialog is
    // still closing.
    void back() {
        advanceWall(1000);
        key(EventKeyboard::KeyCode::KEY_BACK);
    }
    // Counts the calls recorded since the port was created or last cleared.
    int callsOf(int action) const {
        return static_cast<int>(
            std::count_if(port.calls().begin(), port.calls().end(),
                          [action](const InProcessJavaPort::Call& c) { return c.action == action; }));
    }

    InProcessJavaPort port;
    std::vector<std::string> events;
};

TEST_F(TipDialogTest, BackKeyPressesNoAndTheDialogRemovesItself) {
    HandTipDialog* dialog = open(true, false);
    // Keeps the dialog alive after it has left the scene, so that its parent can still be read at
    // the end.
    engine::RefPtr<TipDialog> keep(dialog);
    EXPECT_EQ(dialog->getLayerJson()->getSubNode("no")->getTag(), YQModalDialog::kTagClose);
    const engine::Vec2 centre = dialog->getContentNode()->getPosition();
    EXPECT_FLOAT_EQ(centre.x, engine::Director::getInstance()->getWinSize().width / 2);

    back();
    // The button's own callback runs before the general close callback, and both run at the press,
    // before the closing animation has been stepped.
    EXPECT_EQ(events, std::vector<std::string>({"tip close", "dialog close"}));
    EXPECT_FALSE(QZBase::convertToQZBase(dialog->getLayerJson()->getSubNode("no"))->isClickAble());
    back();
    EXPECT_EQ(events.size(), 2u) << "ignored while closing";
    // 0.75 s covers the closing animation, after which the dialog takes itself out of the scene.
    stepTime(0.75f);
    EXPECT_EQ(dialog->getParent(), nullptr);
}

TEST_F(TipDialogTest, YesRunsTheOkCallbackOnceAndAMissingButtonFallsBackToClose) {
    HandTipDialog* dialog = open(true, true);
    QZBase* yes = QZBase::convertToQZBase(dialog->getLayerJson()->getSubNode("yes"));
    // Two direct calls stand for a double tap. The first starts the close; the second tap and the
    // later close must add nothing, so "ok" appears once and "tip close" not at all.
    dialog->onClickOkButton(yes->nodeInstance(), nullptr);
    dialog->onClickOkButton(yes->nodeInstance(), nullptr);
    dialog->onClickClose(nullptr, nullptr);  // a timer closing the dialog meanwhile
    EXPECT_EQ(events, std::vector<std::string>({"ok", "dialog close"}));
    stepTime(0.75f);

    events.clear();
    // Without a "no" button there is nothing to press, so the close runs without the "tip close"
    // callback.
    open(false, false);
    back();
    EXPECT_EQ(events, std::vector<std::string>({"dialog close"})) << "no buttons: the back key closes";
    stepTime(0.75f);
}

TEST_F(TipDialogTest, TheBannerIsHiddenWhileOpenAndComesBackOnEveryClose) {
    // Action 36 asks for the banner's state: "Y" means it is showing, so the dialog hides it with
    // action 13.
    port.scriptReturn(36, "Y");
    open(false, false);
    EXPECT_EQ(callsOf(13), 1) << "hidden on entering";
    // The port does not track the banner itself, so the answer is changed by hand to match the
    // hide that was just sent.
    port.scriptReturn(36, "N");
    back();  // a back-key close that never passes through the buttons
    EXPECT_EQ(callsOf(12), 1) << "shown again";
    stepTime(0.75f);

    // Clears the counts of the first dialog. The second one finds the banner already hidden, so it
    // neither hides it nor shows it on closing: a dialog restores only what it hid.
    port.clearCalls();
    open(true, false);  // the banner is hidden now: left hidden
    back();
    EXPECT_EQ(callsOf(13), 0);
    EXPECT_EQ(callsOf(12), 0);
    stepTime(0.75f);
}

TEST_F(TipDialogTest, BuiltFromItsLayoutFileWithButtonsAPlayerCanTap) {
    // Takes the real loading path, which the hand-built dialog replaces, and so also checks the
    // type of layout that the file gives.
    TipDialog* dialog = TipDialog::create("fixtures/layouts/tip.json");
    ASSERT_NE(dialog, nullptr);
    engine::RefPtr<TipDialog> keep(dialog);
    auto* layout = dynamic_cast<QZLayerJson2x*>(dialog->getLayerJson());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(dialog->getContentNode(), layout);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Position, anchor and flag centre the layout only together: with the anchor in its middle,
    // the 400 x 300 layout reaches 200 and 150 units to each side of the window's centre. If the
    // anchor were ignored, its lower left corner would sit there instead.
    EXPECT_EQ(layout->getPosition(), engine::Vec2(win.width / 2, win.height / 2));
    EXPECT_EQ(layout->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_FALSE(layout->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layout->getContentSize(), engine::Size(400, 300));
    EXPECT_EQ(layout->getSubNode("no")->getTag(), YQModalDialog::kTagClose);
    EXPECT_NE(layout->getSubLabel("message"), nullptr);

    dialog->setOnOkCallBack([this](TipDialog*) { events.push_back("ok"); });
    dialog->setOnCloseCallBack([this](TipDialog*) { events.push_back("tip close"); });
    scene()->addChild(dialog, 9999);
    dialog->show(kYQModalDialogAnimationZoom);
    stepTime(0.6f);
    ASSERT_TRUE(dialog->isShown());
    // A finger on the "yes" sprite, where the player sees it.
    advanceWall(1000);
    // The sprite's position is in the layout's coordinates, while touches are given in world
    // coordinates.
    const engine::Vec2 yes = layout->convertToWorldSpace(layout->getSubNode("yes")->getPosition());
    touchBegin(1, yes);
    touchEnd(1, yes);
    // A tap on "yes" must not run the close callback as well; the general close callback is not
    // set here, so it cannot appear.
    EXPECT_EQ(events, std::vector<std::string>({"ok"}));
    stepTime(0.75f);
    EXPECT_EQ(dialog->getParent(), nullptr);

    // The back key presses "no" on a second dialog of the same file.
    events.clear();
    // Needs no RefPtr, because the pointer is not used once the dialog has closed.
    TipDialog* second = TipDialog::create("fixtures/layouts/tip.json");
    ASSERT_NE(second, nullptr);
    second->setOnCloseCallBack([this](TipDialog*) { events.push_back("tip close"); });
    scene()->addChild(second, 9999);
    second->show(kYQModalDialogAnimationZoom);
    stepTime(0.6f);
    back();
    EXPECT_EQ(events, std::vector<std::string>({"tip close"}));
    stepTime(0.75f);
}

TEST_F(TipDialogTest, AnUnreadableLayoutGivesNoDialog) {
    // A failed load gives null rather than an empty dialog, so callers have to check the result;
    // the log names the file.
    EXPECT_EQ(TipDialog::create("game/json/none.json"), nullptr);
    EXPECT_TRUE(engine::Log::contains("none.json"));
}

}  // namespace
