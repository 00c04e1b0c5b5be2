// The scene base's services: the camera button and the photo dialog, the hub's screenshot, the
// snapshot buttons' requests, the information dialog, the end of the intro dialogue, the
// decoration wiggle queue, the star reward and the command replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ShellTestFixture.h"
#include "TestScene.h"
#include "components/YQModalDialog.h"
#include "components/YQPopupMenu.h"
#include "components/YQSnapshotLayer.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/NotificationCenter.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZRenderTargetPool.h"
#include "game/shell/AppShell.h"
#include "game/shell/GameCommand.h"
#include "game/shell/GameManager.h"
#include "game/shell/PLoader.h"
#include "game/shell/ProgressBar.h"
#include "game/shell/SavePhotoDialog.h"
#include "game/shell/ShowStar.h"
#include "game/shell/Star.h"

namespace {

using engine::Vec2;

// Drives real scene instances through taps, direct handler calls and stepped time, then checks
// what the scene's services leave behind: dialogs in the running scene, notifications, requests on
// the port, pooled render targets and queued commands. The fixture counts notifications and finds
// the photo dialogs, while TimedCommand stands in for a recorded command with a known length. Time
// moves only when a test steps it, so most checks come in pairs, one just before a delay ends and
// one just after. Clicks repeated within two seconds are dropped, so tests that click again either
// wait longer or reset the debounce first.
const PLoader g_hub(GameP014Main, TestScene<GameP014Main>::createSceneNode, nullptr);

// A command that finishes `seconds` after it starts, noting whether the scene was enabled then.
class TimedCommand : public GameCommand {
  public:
    // The vector is borrowed, not copied, so it must outlive the command and the replay that runs
    // it. Both fields are set before init(), whose result decides whether the creation succeeds.
    static TimedCommand* create(float seconds, std::vector<bool>* enabledSeen) {
        return engine::createWith<TimedCommand>([&](TimedCommand* c) {
            c->_seconds = seconds;
            c->_enabledSeen = enabledSeen;
            return c->init();
        });
    }
    // The base call comes first and receives the completion callback; the enabled state is then
    // noted at the start, not at the end. The finish is a callback action on the scene, so it
    // fires only while the scene's actions run. The lambda holds a bare `this`, so something else
    // has to keep the command alive for those seconds.
    void execute(PBase* scene, const CompletedCallback& completed) override {
        GameCommand::execute(scene, completed);
        _enabledSeen->push_back(scene->isEnabled());
        scene->runAction(
            engine::Sequence::create(engine::DelayTime::create(_seconds),
                                     engine::CallFunc::create([this] { commandCompletedCallBack(); })));
    }

  private:
    float _seconds = 0;
    std::vector<bool>* _enabledSeen = nullptr;
};

// Fixture for the services tests. Its observers are registered with the fixture itself as target,
// which lets one call remove them all at the end.
class PBaseServicesTest : public ShellTest {
  protected:
    // The observers write through pointers into _counts, so they have to go before the fixture is
    // destroyed; one left behind would write to freed memory at the next notification.
    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        ShellTest::TearDown();
    }
    void count(const char* notification) {
        // Creates the entry at zero. The address stays good when other names are counted later,
        // because inserting into a std::map does not move its existing elements.
        int* n = &_counts[notification];
        engine::NotificationCenter::getInstance()->addObserver(
            this, [n](engine::Ref*) { ++*n; }, notification);
    }
    // A name that was never passed to count() also reads as 0, so a zero here proves something
    // only after count() has been called for that name.
    int counted(const char* notification) { return _counts[notification]; }
    // Reads the progress bar and the home and photo buttons without null checks, so it suits only
    // scenes that have them all; the hub has none of these three.
    static bool interfaceShown(PBase* base) {
        return base->getStar()->isVisible() && base->getHomeButton()->isVisible() &&
               base->getPhotoButton()->isVisible() && base->getProgressBar()->isVisible() &&
               base->getBannerBacking()->isVisible();
    }
    // The photo dialogs in the running scene.
    std::vector<SavePhotoDialog*> photoDialogs() const {
        // Collected from the direct children of the running scene, not of the scene base, because
        // that is where the card is attached. The pointers are not retained.
        std::vector<SavePhotoDialog*> dialogs;
        for (engine::Node* child : scene()->getChildren())
            if (auto* dialog = dynamic_cast<SavePhotoDialog*>(child)) dialogs.push_back(dialog);
        return dialogs;
    }
    // Gives the world position of the node's anchor point, which is the middle only for a node
    // anchored at its centre. The node must have a parent.
    static Vec2 centre(engine::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }

  private:
    std::map<std::string, int> _counts;
};

TEST_F(PBaseServicesTest, TheCameraButtonOpensOnePhotoDialogAndTheCloseBringsTheInterfaceBack) {
    auto* base = openScene<GameP002>();
    count(PBase::kStartPhotoNotification);
    count(PBase::kEndPhotoNotification);
    base->showNextButton(false, 0);
    stepTime(1.5f);
    ASSERT_TRUE(base->getNextButton()->isVisible());

    // Read after the next button has appeared, since the photo button moves aside for it. The same
    // point serves for both taps.
    const Vec2 camera = centre(base->getPhotoButton());
    tap(camera);
    stepTime(0.5f);
    tap(camera);  // within 2 s: ignored
    stepTime(0.5f);
    ASSERT_EQ(photoDialogs().size(), 1u);
    SavePhotoDialog* dialog = photoDialogs()[0];
    EXPECT_EQ(dialog->getLocalZOrder(), 9999) << "over the whole running scene";
    EXPECT_EQ(counted(PBase::kStartPhotoNotification), 1);
    EXPECT_FALSE(base->getStar()->isVisible());
    EXPECT_FALSE(base->getNextButton()->isVisible());
    EXPECT_NE(QZUtils::getLastScreenShotTexture(), nullptr)
        << "the screen was captured for e-mail and sharing";
    // The expression is true only for a sprite at the snapshot z-order, so a watermark left in the
    // scene fails the check for that child.
    for (engine::Node* child : base->getChildren())
        EXPECT_EQ(dynamic_cast<engine::Sprite*>(child) && child->getLocalZOrder() == PBase::kZSnapshot, false)
            << "the watermark is gone again";

    // The dialog's cancel button reports to the scene's snapshot handler and closes the dialog.
    engine::RefPtr<SavePhotoDialog> keep(dialog);
    tap(centre(dialog->getLayerJson()->getSubNode("cancle")));
    EXPECT_TRUE(interfaceShown(base));
    EXPECT_TRUE(base->getNextButton()->isVisible()) << "it had been shown";
    EXPECT_EQ(counted(PBase::kEndPhotoNotification), 1);
    stepTime(0.8f);
    EXPECT_EQ(dialog->getParent(), nullptr);

    // With the next button hidden, the close keeps it hidden.
    base->hideNextButton();
    // Longer than the two-second click window on its own, so the next camera tap counts whichever
    // click came last. It also gives the photo button time to slide back, which is why its centre
    // is worked out again below.
    stepTime(2.1f);
    tap(centre(base->getPhotoButton()));  // back beside the edge
    stepTime(0.6f);
    ASSERT_EQ(photoDialogs().size(), 1u);
    tap(centre(photoDialogs()[0]->getLayerJson()->getSubNode("cancle")));
    EXPECT_FALSE(base->getNextButton()->isVisible());
}

// The camera tap draws the scene once, for the card, and makes the screenshot from that picture
// with the watermark over it: the same pixels as the scene drawn whole with the watermark, also
// when a layer over the scene covers the watermark (the scene is then drawn whole again).
TEST_F(PBaseServicesTest, TheCameraTapsScreenshotIsTheSceneDrawnWithTheWatermark) {
    auto* base = openScene<GameP002>();
    // A half-transparent picture under the watermark's corner, so the blending counts.
    auto* under = engine::LayerColor::create(engine::Color4B(200, 40, 90, 128), 400, 300);
    // The layer is 400 wide and starts 300 left of the play area's right edge, so it runs 100 past
    // that edge and lies under the corner where the watermark is drawn.
    under->setPosition(Vec2(base->getPlayRect().getMaxX() - 300, base->getPlayRect().getMinY()));
    base->addChild(under, 10);
    stepTime(0.1f);
    for (const bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "a layer over the watermark" : "the watermark on top");
        engine::LayerColor* over = nullptr;
        if (covered) {
            over = engine::LayerColor::create(engine::Color4B(0, 90, 0, 100));
            // One above the watermark's z-order, so the layer's translucent green has to blend
            // over the mark as well. Drawing the mark last over a finished picture would give
            // other pixels here.
            base->addChild(over, PBase::kZSnapshot + 1);
        }
        // The second pass starts after only 0.8 s of stepped time, inside the two-second window,
        // so without the reset its click would be dropped.
        QZUtils::resetClickDebounce();
        base->onClickPhotoButton(nullptr, nullptr);
        ASSERT_EQ(photoDialogs().size(), 1u);
        engine::Image* shot = QZUtils::getLastScreenShotImage();
        ASSERT_NE(shot, nullptr);
        // The bytes are copied because the capture further down replaces the last screenshot,
        // which is what this image pointer refers to.
        const std::vector<unsigned char> tapped(shot->getData(), shot->getData() + shot->getDataLen());

        // The scene drawn whole with the watermark, as the screenshot used to be made.
        engine::Sprite* mark = engine::Sprite::create("appIcon.png");
        ASSERT_NE(mark, nullptr);
        mark->setScale(TO_SCALE_HEIGHT);
        mark->setAnchorPoint(Vec2(1, 0));
        mark->setPosition(Vec2(base->getPlayRect().getMaxX() - 20, base->getPlayRect().getMinY() + 20));
        base->addChild(mark, PBase::kZSnapshot);
        // No time is stepped between the tap and this capture, so animations stand at the same
        // point in both pictures. The open dialog hangs on the running scene, not on the base, and
        // so is not part of what is drawn from the base.
        QZUtils::captureScreen(base, true);
        mark->removeFromParent();
        shot = QZUtils::getLastScreenShotImage();
        ASSERT_NE(shot, nullptr);
        // Has to be an assertion that stops the test: std::equal takes its length from the first
        // range and would read past the end of a shorter second image.
        ASSERT_EQ(shot->getDataLen(), tapped.size());
        EXPECT_TRUE(std::equal(tapped.begin(), tapped.end(), shot->getData()));

        SavePhotoDialog* dialog = photoDialogs()[0];
        dialog->onClickButton(dialog->getLayerJson()->getSubNode("cancle"), nullptr);
        stepTime(0.8f);
        if (over) over->removeFromParent();
    }
}

TEST_F(PBaseServicesTest, TheCameraTapDrawsIntoTheTargetsMadeAhead) {
    // What the launch makes: the tap's two window-sized targets with depth and stencil, and no
    // more when asked again while they wait unused.
    QZRenderTargetPool::releaseAll();
    PBase::makeCaptureTargets();
    PBase::makeCaptureTargets();
    // The kept count includes targets in use, while the free count covers only the waiting ones.
    // The two are equal here because nothing has drawn yet; once the tap has run, the kept count
    // is unchanged and the free count is 0.
    EXPECT_EQ(QZRenderTargetPool::keptCount(1363, 768, true), PBase::kPhotoCaptureTargets);
    EXPECT_EQ(QZRenderTargetPool::freeCount(1363, 768, true), PBase::kPhotoCaptureTargets);
    EXPECT_EQ(QZRenderTargetPool::keptCount(1363, 768, false), 0u);

    auto* base = openScene<GameP002>();
    stepTime(0.1f);
    base->onClickPhotoButton(nullptr, nullptr);
    ASSERT_EQ(photoDialogs().size(), 1u);
    EXPECT_EQ(QZRenderTargetPool::keptCount(1363, 768, true), PBase::kPhotoCaptureTargets)
        << "the tap made none of its own";
    EXPECT_EQ(QZRenderTargetPool::freeCount(1363, 768, true), 0u) << "the card's picture and the screenshot";
    SavePhotoDialog* dialog = photoDialogs()[0];
    dialog->onClickButton(dialog->getLayerJson()->getSubNode("cancle"), nullptr);
    stepTime(0.8f);
}

TEST_F(PBaseServicesTest, TheHubScreenshotRunsTheViewerWithItsButtons) {
    auto* hub = openScene<GameP014Main>();
    YQSnapshotLayer* viewer = hub->getSnapshotLayer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->getLocalZOrder(), PBase::kZSnapshot);
    ASSERT_NE(viewer->getCloseButton(), nullptr);
    const auto& buttons = viewer->getActionButtons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->getTag(), 104);
    EXPECT_FLOAT_EQ(buttons[0]->getScale(), 0.8f);
    EXPECT_EQ(buttons[1]->getTag(), 102);
    EXPECT_FLOAT_EQ(buttons[1]->getScale(), 0.7f);
    EXPECT_EQ(buttons[2]->getTag(), 110);
    EXPECT_FALSE(viewer->isVisible());

    // A bare button on the stack is enough, because the handler is called directly and the tag 109
    // selects the camera entry.
    QZButton camera;
    camera.setTag(109);
    hub->onPopupMenuClick(&camera, nullptr);
    hub->onPopupMenuClick(&camera, nullptr);  // within 2 s
    EXPECT_TRUE(viewer->isVisible());
    ASSERT_NE(viewer->getSnapshotSprite(), nullptr) << "the scene's picture";
    EXPECT_FALSE(hub->getPopupMenu()->isVisible()) << "hidden until the viewer closes";
    // The viewer has the same z-order as the watermark, so it is left out explicitly; any other
    // sprite found there would be a leftover mark.
    for (engine::Node* child : hub->getChildren())
        EXPECT_EQ(dynamic_cast<engine::Sprite*>(child) && child->getLocalZOrder() == PBase::kZSnapshot &&
                      child != viewer,
                  false)
            << "the watermark is gone again";

    // Its close button brings the interface back.
    stepTime(1.0f);
    hub->onSnapshotClick(viewer->getCloseButton(), nullptr);
    EXPECT_TRUE(hub->getPopupMenu()->isVisible());
}

// A list's touch or click drops what is no longer needed, and can end under the photo card or the
// shown viewer (it began before they opened): the screenshot their buttons e-mail, share and save
// stays while either is open, and goes with the first such call once it has closed.
TEST_F(PBaseServicesTest, AListTouchUnderThePhotoCardOrTheViewerKeepsTheirScreenshot) {
    port.scriptReturn(40, writablePath());  // the temporary folder
    GameManager* game = GameManager::getInstance();
    QZButton email;
    email.setTag(102);
    // Compares the number of requests before and after, so mails sent earlier in the test do not
    // count. The size check also guards back(), which must not be called on an empty list.
    auto mailsTheScreenshot = [&](PBase* base) {
        const size_t before = sent(2).size();
        base->onSnapshotClick(&email, nullptr);
        return sent(2).size() == before + 1 && sent(2).back().find("screenshot.jpg") != std::string::npos;
    };
    {
        SCOPED_TRACE("the photo card");
        auto* base = openScene<GameP002>();
        base->onClickPhotoButton(nullptr, nullptr);
        ASSERT_EQ(photoDialogs().size(), 1u);
        // Cleared so that the message checked below can only come from the purge that follows.
        engine::Log::clear();
        game->removeUnusedDataAndTexture();
        EXPECT_TRUE(engine::Log::contains("the last screenshot is kept", "GameManager"));
        EXPECT_TRUE(mailsTheScreenshot(base));
        SavePhotoDialog* dialog = photoDialogs()[0];
        dialog->onClickButton(dialog->getLayerJson()->getSubNode("cancle"), nullptr);
        stepTime(0.8f);
        ASSERT_TRUE(photoDialogs().empty());
        game->removeUnusedDataAndTexture();
        EXPECT_EQ(QZUtils::getLastScreenShotTexture(), nullptr) << "released once the card has gone";
        EXPECT_FALSE(mailsTheScreenshot(base));
        // The first scene goes before the hub opens, so the second half depends on the viewer
        // alone and not on anything the card's scene still holds.
        base->removeFromParentAndCleanup(true);
    }
    {
        SCOPED_TRACE("the screenshot viewer");
        auto* hub = openScene<GameP014Main>();
        YQSnapshotLayer* viewer = hub->getSnapshotLayer();
        QZButton camera;
        camera.setTag(109);
        // Keeps the camera click of the first block from swallowing this one.
        QZUtils::resetClickDebounce();
        hub->onPopupMenuClick(&camera, nullptr);
        ASSERT_TRUE(viewer->isVisible());
        game->removeUnusedDataAndTexture();
        EXPECT_TRUE(mailsTheScreenshot(hub));
        stepTime(1.0f);
        // Goes through the viewer's own handler, which hides the viewer as well. The purge after
        // it may then drop the screenshot.
        viewer->onButtonClick(viewer->getCloseButton(), nullptr);
        ASSERT_FALSE(viewer->isVisible());
        game->removeUnusedDataAndTexture();
        EXPECT_EQ(QZUtils::getLastScreenShotTexture(), nullptr) << "released once the viewer has closed";
    }
}

TEST_F(PBaseServicesTest, SnapshotButtonsSendTheirRequests) {
    port.scriptReturn(40, writablePath());  // the temporary folder
    auto* base = openScene<GameP002>();
    QZUtils::captureScreen(base, true);
    QZButton email;
    email.setTag(102);
    base->onSnapshotClick(&email, nullptr);
    ASSERT_EQ(sent(2).size(), 1u);
    const std::string text = sent(2)[0];
    std::string share = Common::getSetting("Google:EMAIL_SHARE");
    // The template must contain "%s": if it did not, find() would return npos and replace() would
    // throw std::out_of_range.
    share.replace(share.find("%s"), 2, Common::getSetting("Google:THIS_APP_STORE_URL_LONG"));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind(share, 0), 0u) << text;
    EXPECT_NE(text.find("screenshot.jpg"), std::string::npos) << "the saved capture's path comes last";

    QZButton album;
    album.setTag(110);
    base->onSnapshotClick(&album, nullptr);
    base->onSnapshotClick(&album, nullptr);  // within 2 s
    int albums = 0;
    // Each comparison pair yields 0 or 1, so this adds one for every call that is either action 17
    // or action 34. None at all also passes; the check only rules out a second request from the
    // repeated click.
    for (const auto& call : port.calls()) albums += call.action == 17 || call.action == 34;
    EXPECT_LE(albums, 1);
}

TEST_F(PBaseServicesTest, TheInformationDialog) {
    // Scripted before the dialog is used; the reply is expected, unchanged, right after the
    // feedback address text in the mail request.
    port.scriptReturn(18, "|device 7");
    auto* base = openScene<GameP002>();
    base->showInfoDialog();
    YQModalDialog* dialog = nullptr;
    for (engine::Node* child : scene()->getChildren())
        if (auto* d = dynamic_cast<YQModalDialog*>(child)) dialog = d;
    ASSERT_NE(dialog, nullptr);
    engine::RefPtr<YQModalDialog> keep(dialog);  // to see it leave
    auto* layout = dynamic_cast<QZLayerJson*>(dialog->getContentNode());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getSubNode("close")->getTag(), YQModalDialog::kTagBack) << "the back key presses close";
    EXPECT_FALSE(layout->getSubNode("likeUs")->isVisible());
    stepTime(0.6f);

    tap(centre(layout->getSubNode("contactUs")));
    ASSERT_EQ(sent(2).size(), 1u);
    EXPECT_EQ(sent(2)[0], Common::getSetting("Google:EMAIL_FEEDBACK") + "|device 7");
    // Moves the wall clock, which is separate from the stepped time. Every back key press in these
    // tests is preceded by such a jump.
    advanceWall(1000);
    key(engine::EventKeyboard::KeyCode::KEY_BACK);
    stepTime(0.8f);
    EXPECT_EQ(dialog->getParent(), nullptr) << "closed and removed";
}

TEST_F(PBaseServicesTest, TheEndOfTheIntroDialogueBringsThePhotoButtonBackLater) {
    auto* base = openScene<GameP002>();
    QZSprite* skip = QZSprite::create();
    base->getUILayer()->addChild(skip, 100, PBase::kTagSkipButton);
    // Puts the scene into the disabled state that the end of the dialogue has to undo; otherwise
    // the enabled check below would prove nothing.
    base->setEnabled(false, true);
    base->onNpcTalkEndCallBack();
    EXPECT_TRUE(base->isEnabled());
    EXPECT_EQ(base->getUILayer()->getChildByTag(PBase::kTagSkipButton), nullptr);
    QZButton* photo = base->getPhotoButton();
    EXPECT_TRUE(photo->isVisible());
    EXPECT_FALSE(photo->isEnabled());
    // 2.4 s falls between the end of the 0.5 s fade and the 2.5 s total, so the button is fully
    // opaque yet still disabled. The next 0.2 s reach 2.6 s and cross the limit.
    stepTime(2.4f);
    EXPECT_FALSE(photo->isEnabled()) << "0.5 s fade and 2 s pause";
    EXPECT_EQ(photo->getOpacity(), 255);
    stepTime(0.2f);
    EXPECT_TRUE(photo->isEnabled());
}

TEST_F(PBaseServicesTest, DecorationsWiggleOneAfterAnother) {
    auto* base = openScene<GameP002>();
    std::vector<QZSprite*> decos;
    for (int i = 0; i < 3; ++i) {
        decos.push_back(QZSprite::create());
        base->addChild(decos.back());
        base->runLittleDecoAction(decos.back());
    }
    // The first sprite is already at the head of the queue, so the size stays 3 and not 4.
    base->runLittleDecoAction(decos[0]);  // wiggling: not queued twice
    EXPECT_EQ(base->getDecoQueueSize(), 3u);
    auto wiggling = [&](int i) { return decos[i]->getActionByTag(PBase::kActionTagDecoWiggle) != nullptr; };
    EXPECT_TRUE(wiggling(0));
    EXPECT_FALSE(wiggling(1));
    stepTime(0.1f);
    EXPECT_LT(decos[0]->getRotation(), 0) << "-20 degrees first";
    // The running total is now 0.8 s, by which the first wiggle has ended and the second has
    // begun. The later steps reach 1.55 s, with the third one running, and 2.35 s, with the queue
    // empty.
    stepTime(0.7f);
    EXPECT_FALSE(wiggling(0));
    EXPECT_TRUE(wiggling(1));
    EXPECT_NEAR(decos[0]->getRotation(), 0, 0.01f) << "back where it was";
    stepTime(0.75f);
    EXPECT_TRUE(wiggling(2));
    stepTime(0.8f);
    EXPECT_EQ(base->getDecoQueueSize(), 0u);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(wiggling(i)) << "each once";

    // A sprite can be taken out of the queue before its turn.
    base->runLittleDecoAction(decos[1]);
    base->runLittleDecoAction(decos[2]);
    // Removed while it is still waiting behind decos[1]. After 0.8 s its turn would have come, as
    // the second sprite's did above, so a failed removal would show as a running wiggle.
    base->ereaseDecoFromVector(decos[2]);
    stepTime(0.8f);
    EXPECT_FALSE(wiggling(2));
}

TEST_F(PBaseServicesTest, CommandReplayDisablesTheSceneUntilTheChainEnds) {
    auto* base = openScene<GameP002>();
    int done = 0;
    // With nothing queued, the end callback is not called either, so a caller cannot rely on it to
    // continue its own sequence.
    base->executeCommand(0.5f, false, [&] { ++done; });
    stepTime(1.0f);
    EXPECT_EQ(done, 0) << "an empty queue does nothing";
    EXPECT_TRUE(base->isEnabled());

    std::vector<bool> enabledSeen;
    GameManager* state = GameManager::getInstance();
    state->pushGameCommandIntoGame(TimedCommand::create(0.2f, &enabledSeen), false);
    state->pushGameCommandIntoGame(TimedCommand::create(0.2f, &enabledSeen), false);
    base->executeCommand(0.5f, false, [&] { ++done; });
    // Timeline from the call: at 0.45 s the 0.5 s delay still runs; at 0.55 s the first command
    // has started; at 0.75 s it has ended (0.5 + 0.2) and the second has started; at 1.0 s the
    // second has ended too (about 0.9) and the callback has run.
    stepTime(0.45f);
    EXPECT_TRUE(enabledSeen.empty());
    stepTime(0.1f);
    ASSERT_EQ(enabledSeen.size(), 1u);
    EXPECT_FALSE(enabledSeen[0]);
    EXPECT_FALSE(base->isEnabled());
    stepTime(0.2f);
    ASSERT_EQ(enabledSeen.size(), 2u);
    EXPECT_FALSE(enabledSeen[1]);
    stepTime(0.25f);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(base->isEnabled());
    EXPECT_FALSE(state->isExistGameCommand());
}

TEST_F(PBaseServicesTest, AnEndCallbackMayQueueTheNextReplay) {
    auto* base = openScene<GameP002>();
    std::vector<bool> enabledSeen;
    GameManager* state = GameManager::getInstance();
    state->pushGameCommandIntoGame(TimedCommand::create(0.1f, &enabledSeen), false);
    // The callback adds a command while the chain is finishing. The chain must neither run that
    // command itself nor clear it away with the ones it has finished.
    base->executeCommand(
        0, true, [&] { state->pushGameCommandIntoGame(TimedCommand::create(0.1f, &enabledSeen), true); });
    stepTime(0.3f);
    EXPECT_EQ(enabledSeen.size(), 1u);
    EXPECT_TRUE(state->isExistGameCommand()) << "the command the callback queued survives the chain's end";
    // Replays what the callback queued. A null end callback is allowed.
    base->executeCommand(0, true, nullptr);
    stepTime(0.3f);
    EXPECT_EQ(enabledSeen.size(), 2u);
    EXPECT_FALSE(state->isExistGameCommand());
}

TEST_F(PBaseServicesTest, TheStarDialogOpensAfterItsDelay) {
    auto* base = openScene<GameP002>();
    base->setProgressStarNum(3, false, false);
    base->showStarDialog(kDiySaveDreamCatcher, base->getLayerJson()->getSubNode("craft"), 0.5f);
    EXPECT_FALSE(base->isEnabled());
    // Looks among the base's own children, unlike the photo dialogs, which hang on the running
    // scene. It stops at the first modal dialog and gives null if its content is not a ShowStar.
    auto dialog = [&]() -> ShowStar* {
        for (engine::Node* child : base->getChildren())
            if (auto* modal = dynamic_cast<YQModalDialog*>(child))
                return dynamic_cast<ShowStar*>(modal->getContentNode());
        return nullptr;
    };
    stepTime(0.4f);
    EXPECT_EQ(dialog(), nullptr);
    stepTime(0.2f);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->getStarNum(), 3);
    EXPECT_EQ(dialog()->getNowGameNumber(), GameP002);
    // The store may still be running or may already have finished at this point, so either state
    // is accepted. finishSave() then brings it to its end, so that the key can be compared.
    EXPECT_TRUE(dialog()->isSaving() || !dialog()->getDiySaveKey().empty())
        << "the craft's store starts as the dialog opens";
    dialog()->finishSave();
    EXPECT_EQ(dialog()->getDiySaveKey(), "dream1");

    // A scene left before its delay ends opens no dialog and stores nothing.
    auto* left = openScene<GameP002>();
    left->showStarDialog(kDiySaveDreamCatcher, left->getLayerJson()->getSubNode("craft"), 0.5f);
    stepTime(0.2f);
    left->removeFromParentAndCleanup(true);
    // Drains the autorelease pool so that nothing there keeps the removed scene alive. The 1.0 s
    // that follows runs well past the 0.5 s delay, of which only 0.2 s had passed.
    drainPool();
    stepTime(1.0f);
    // The one craft counted is the one the first dialog stored; a second would mean that the
    // delayed call had survived its scene.
    EXPECT_EQ(GameManager::getInstance()->getSavedCraftSum(kDiySaveDreamCatcher), 1);
}

}  // namespace
