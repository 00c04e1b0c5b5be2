// PBase: the services scenes call and its buttons start: the hub's popup menu, screenshots and
// photos, the information dialog, the intro dialogue, finger hints, the decoration queue, the
// progress stars, the star reward and the command replay.

#include <algorithm>

#include "components/YQModalDialog.h"
#include "components/YQPopupMenu.h"
#include "components/YQSnapshotLayer.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/NotificationCenter.h"
#include "engine/render/LayerColor.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/AppShell.h"
#include "game/shell/Common.h"
#include "game/shell/GameCommand.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/NoviceFinger.h"
#include "game/shell/NpcTalking.h"
#include "game/shell/PBase.h"
#include "game/shell/PUtils.h"
#include "game/shell/ProgressBar.h"
#include "game/shell/SavePhotoDialog.h"
#include "game/shell/ShowStar.h"
#include "game/shell/Star.h"
#include "game/shell/TestGameMenu.h"
#include "game/shell/ToolBar.h"

namespace {

// Log lines from this file carry this tag, so a log search for the class name PBase does not find
// them by tag.
const char* const kTag = "QZUtils";
const char* const kRateMessage = "If you like this game please rate it to keep free updates coming. Thanks!";
// The hub's popup menu and the screenshot layer's buttons.
const char* const kMenuFile = "button/menu.png";
const char* const kMenuHomeFile = "button/home.png";
const char* const kMusicOnFile = "button/music_on.png";
const char* const kMusicOffFile = "button/music_off.png";
const char* const kCameraFile = "button/camera.png";
const char* const kRateFile = "button/rate.png";
const char* const kMoreGamesFile = "button/moregame.png";
const char* const kSnapshotCloseFile = "button/snapshot/close.png";
const char* const kSnapshotShareFile = "button/snapshot/facebook.png";
const char* const kSnapshotEmailFile = "button/snapshot/email.png";
const char* const kSnapshotAlbumFile = "button/snapshot/photos.png";
const char* const kSelectedSuffix = "_";
const char* const kSelectedName = "selected";
const char* const kInfoDialogFile = "infoDialog/infoDialog.json";
// Counts among the children of the running engine scene, where the photo dialog is added, so it is
// not comparable with the kZ... values, which order children inside this scene or its interface
// layer.
const int kPhotoDialogZOrder = 9999;
// Deployment settings without a row in the settings table.
const char* const kSocialAppId = "";

void post(const char* name) {
    engine::NotificationCenter::getInstance()->postNotification(name);
}

// Most shared parts are null in some scene (the hub has the popup menu, the others their buttons).
// The null check here lets callers name the parts without asking which scene they are in.
void showIf(engine::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

// The text with its first "%s" replaced by `value`: the settings text is no printf format.
std::string fillFirst(std::string text, const std::string& value) {
    // Only the first mark is filled, and 2 is the length of "%s": "Get %s or %s" with "X" becomes
    // "Get X or %s". A text without the mark comes back unchanged and `value` is dropped.
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// At most one photo or screenshot per 2000 ms.
bool cameraAllowed() {
    // The hub's camera entry and the photo button both ask with this one key, so the two share a
    // single time window.
    if (QZUtils::canClick("camera", 2000)) return true;
    engine::Log::print(kTag, "%s: %s", "camera", "a second press within 2000 ms is ignored");
    return false;
}

}  // namespace

// --- the hub's popup menu ---

std::vector<std::string> PBase::getInterfacePictures(bool hub) {
    // The names are the constants that initPopupMenu and initSnapshot use themselves, so a changed
    // path stays in step, but a button added there needs its picture added here too. The hub gets
    // 7 + 5 = 12 names, any other scene 3 + 5 = 8.
    std::vector<std::string> pictures;
    if (hub) {
        // Whichever of the music pictures the switch shows, and every button the menu may hold.
        pictures = {kMenuFile,   kMenuHomeFile, kMusicOnFile,  kMusicOffFile,
                    kCameraFile, kRateFile,     kMoreGamesFile};
    } else {
        pictures = {kPhotoButtonFile, kNextButtonFile, kHomeButtonFile};
    }
    for (const char* file : {kSnapshotCloseFile, kSnapshotShareFile, kSnapshotEmailFile, kSnapshotAlbumFile,
                             NoviceFinger::kFingerFile})
        pictures.emplace_back(file);
    return pictures;
}

// The flag is set before the menu is made, so a failed create is not tried again and _popupMenu
// stays null. _playRect and _uiLayer must be set by then: the first places the main button, the
// second becomes the parent.
void PBase::initPopupMenu() {
    if (!isHub() || _popupMenuMade) return;
    _popupMenuMade = true;
    _popupMenu = YQPopupMenu::create(
        [this](engine::Node* node, QZTouchEvent* event) { onPopupMenuClick(node, event); });
    if (!_popupMenu) return;
    _popupMenu->setAutoCloseMenu(true);
    std::vector<QZButton*> buttons;
    // The position is 60 points in from the play area's top right corner: with its right edge at
    // 1363 and its top at 768 that is (1303, 708).
    buttons.push_back(_popupMenu->setMainButton(kMenuFile, _playRect.getMaxX() - 60, _playRect.getMaxY() - 60,
                                                YQToolbar::kTagMenuMain, 1, nullptr, nullptr, 0, 0));
    buttons.push_back(
        _popupMenu->addHorizontalButton(kMenuHomeFile, YQToolbar::kTagHome, 1, nullptr, nullptr, 0));
    buttons.push_back(
        _popupMenu->addVerticalButton(kMusicOnFile, YQToolbar::kTagMusic, 1, nullptr, nullptr, 0));
    _popupMenu->setMusicButtonFile(kMusicOnFile, kMusicOffFile);
    // The plain numbers 109, 111 and 125 are the cases of onPopupMenuClick, so a tag changed here
    // must change there as well.
    buttons.push_back(_popupMenu->addVerticalButton(kCameraFile, 109, 1, nullptr, nullptr, 0));
    const std::string store = QZUtils::getPlatformStoreName();
    // A match with one of the three store names or with the channel is enough to leave the rating
    // button out; the menu is then built without tag 111.
    const bool rate = store != "Vantor_Kiosk" && store != "Ardent_Wave" && store != "ZELTA" &&
                      QZUtils::getTavimoChannel() != "M8052";
    if (rate) buttons.push_back(_popupMenu->addVerticalButton(kRateFile, 111, 1, nullptr, nullptr, 0));
    if (QZUtils::isMoreGameEnabled())
        buttons.push_back(_popupMenu->addFixedVerticalButton(kMoreGamesFile, 125, 1, nullptr, nullptr, 0));
    // A button that could not be made is null in the list and is skipped, so one failure does not
    // stop the others from being set up.
    for (QZButton* button : buttons) {
        if (!button) continue;
        button->setClickAniType(2);
        button->noClickMoveEffect();
    }
    _popupMenu->saveCurrentPosition();
    _uiLayer->addChild(_popupMenu, kZPopupMenu);
}

// A null node counts as tag -1. The music button's tag has no case of its own here, so this method
// adds nothing to its press.
void PBase::onPopupMenuClick(engine::Node* node, QZTouchEvent* /*event*/) {
    switch (node ? node->getTag() : -1) {
        case 109:
            // Null asks for a capture of the scene as it stands rather than of a picture file.
            if (cameraAllowed()) showSnapshot(nullptr);
            break;
        case 111:
            showInfoDialog();
            break;
        case 125:
            Common::playSound("Common:popup");
            if (DEBUG_APP) {
                engine::Log::print(kTag, "%s: %s", "onPopupMenuClick",
                                   "the test menu is opened from the splash");
            } else {
                QZUtils::showMoreGameDialog(Common::getSetting("Google:THIS_APP_ID").c_str(),
                                            ToolBar::kMoreGamesLink);
            }
            break;
        case YQToolbar::kTagMenuMain:
            Common::playSound("Common:button");
            break;
        case YQToolbar::kTagHome:
            Common::playSound("Common:button");
            // The menu is built in the hub only, so this asks for the hub from within the hub.
            Loading::gotoScene(GameHome, nullptr);
            break;
        default:
            break;
    }
}

// --- screenshots and photos ---

void PBase::initSnapshot() {
    // As with the popup menu, the flag goes up before the create: after a failure the layer stays
    // null for good, and showSnapshot has to test it.
    if (_snapshotMade) return;
    _snapshotMade = true;
    _snapshotLayer = YQSnapshotLayer::create(
        [this](engine::Node* node, QZTouchEvent* event) { onSnapshotClick(node, event); });
    if (!_snapshotLayer) return;
    // The tags 3104, 104, 102 and 110 given to these four buttons are the cases of onSnapshotClick
    // and have to stay equal to them.
    _snapshotLayer->addButton(kSnapshotCloseFile, 3104, 1, 0, 0, nullptr, nullptr, 0);
    _snapshotLayer->addButton(kSnapshotShareFile, 104, TO_SCALE_HEIGHT * 0.8f, 0, 0, kSelectedSuffix,
                              kSelectedName, 0);
    _snapshotLayer->addButton(kSnapshotEmailFile, 102, TO_SCALE_HEIGHT * 0.7f, 0, 0, kSelectedSuffix,
                              kSelectedName, 0);
    _snapshotLayer->addButton(kSnapshotAlbumFile, 110, TO_SCALE_HEIGHT * 0.7f, 0, 0, kSelectedSuffix,
                              kSelectedName, 0);
    addChild(_snapshotLayer, kZSnapshot);
}

// The mark is meant for one capture only: the caller removes it straight afterwards. A picture
// that cannot be loaded gives null, which both callers check before the removal.
engine::Node* PBase::addWatermark() {
    engine::Sprite* mark = engine::Sprite::create("appIcon.png");
    if (!mark) return nullptr;
    mark->setScale(TO_SCALE_HEIGHT);
    // With the anchor at the bottom right corner the 20 point margins hold whatever the picture's
    // size or scale: for a right edge of 1363 and an origin of y = 0, that corner lies at (1343,
    // 20).
    mark->setAnchorPoint(engine::Vec2(1, 0));
    mark->setPosition(engine::Vec2(_playRect.getMaxX() - 20, _playOrigin.y + 20));
    addChild(mark, kZSnapshot);
    return mark;
}

// The interface is hidden first so that it does not appear in the capture; then the optional
// picture and the watermark are added, the capture is taken and both are removed again. The
// interface does not come back here but in onSnapshotClosed, when the close button is pressed.
void PBase::showSnapshot(const char* file) {
    onSnapshotBefore();
    Common::playSound("Common:camera");
    engine::Sprite* picture = file ? engine::Sprite::create(file) : nullptr;
    engine::Rect rect;
    if (picture) {
        const float width = picture->getContentSize().width;
        // Fits the picture to the play width: 2726 points wide on a play width of 1363 gives a
        // scale of 0.5. The height follows the same factor and need not match the play height. The
        // test avoids a division by zero.
        if (width > 0) picture->setScale(_playSize.width / width);
        picture->setAnchorPoint(engine::Vec2(0, 0));
        picture->setPosition(_playOrigin);
        addChild(picture, kZSnapshot);
        // Has to come after scale, anchor and position, since the box depends on all three.
        // Without a picture the rectangle keeps its default value.
        rect = picture->getBoundingBox();
    }
    engine::Node* mark = addWatermark();
    if (_snapshotLayer) _snapshotLayer->snapShow(this, rect, file == nullptr, true);
    if (mark) mark->removeFromParentAndCleanup(true);
    if (picture) {
        picture->removeFromParentAndCleanup(true);
        // `picture` is set only when a file was named, so `file` is not null here. The sprite is
        // removed first, then its cached texture, so a one-time picture does not stay in the
        // cache.
        engine::TextureCache::getInstance()->removeTextureForKey(file);
    }
    onSnapshotAfter();
}

// Serves two senders, the screenshot layer and the photo dialog that onClickPhotoButton opens, so
// a change to a case affects both.
void PBase::onSnapshotClick(engine::Node* node, QZTouchEvent* /*event*/) {
    switch (node ? node->getTag() : -1) {
        case 102: {
            Common::playSound("Common:button");
            // The store address is filled in before the saved picture's path is appended, so a
            // "%s" within the path is never taken for the mark. Text and path then go out as one
            // string.
            std::string text = fillFirst(Common::getSetting("Google:EMAIL_SHARE"),
                                         Common::getSetting("Google:THIS_APP_STORE_URL_LONG"));
            text += QZUtils::saveLastScreenShot(true, false);
            QZUtils::callaction_void(2, text.c_str());
            break;
        }
        case 104: {
            Common::playSound("Common:button");
            const std::string path = QZUtils::saveLastScreenShot(true, false);
            QZUtils::sharePhoto(path.c_str(), "", kSocialAppId);
            break;
        }
        case 110:
            // This key differs from the camera's, so saving soon after taking the photo is not
            // held up by that press. An ignored second press is silent, as the sound is inside the
            // test.
            if (QZUtils::canClick("photos", 2000)) {
                Common::playSound("Common:button");
                QZUtils::saveLastScreenShotToSystemAlbum("FrostGala", true, false);
            }
            break;
        case 3104:
            Common::playSound("Common:close");
            onSnapshotClosed();
            break;
        default:
            break;
    }
}

// The counterpart is onSnapshotClosed: each part hidden here is shown again there, and the two
// notifications form a pair. A part added to one list belongs in the other.
void PBase::onSnapshotBefore() {
    showIf(_popupMenu, false);
    showIf(_bannerBacking, false);
    showIf(_star, false);
    showIf(_progressBar, false);
    showIf(_homeButton, false);
    showIf(_photoButton, false);
    showIf(_nextButton, false);
    post(kStartPhotoNotification);
    QZUtils::hideAds();
    // Follows hideAds and passes 0 so that the banner backing takes its place at once and is not
    // still sliding when the capture is made.
    refreshAdBanner(0);
}

void PBase::onSnapshotAfter() {}

void PBase::onSnapshotClosed() {
    showIf(_popupMenu, true);
    showIf(_bannerBacking, true);
    showIf(_star, true);
    showIf(_progressBar, true);
    showIf(_homeButton, true);
    showIf(_photoButton, true);
    // The next button may have been hidden before the photo as well, so its user tag decides
    // instead of a plain true: 2215 brings it back, 2216 leaves it hidden. Comparing floats for
    // equality works because such whole numbers are exact.
    if (_nextButton) _nextButton->setVisible(_nextButton->getUserTag() == kNextShown);
    post(kEndPhotoNotification);
    showGameAds();
    Common::showChartBoost(static_cast<QZChartboostLocation>(0), true, false);
}

void PBase::onClickPhotoButton(engine::Node* /*node*/, QZTouchEvent* /*event*/) {
    if (!cameraAllowed()) return;
    // Comes before the dialog is created, because the card's picture is taken from this scene and
    // must not show the buttons.
    onSnapshotBefore();
    Common::playSound("Common:camera");
    // The card's capture is the scene without the watermark: the screenshot is that picture with
    // the watermark drawn over it, so the scene is drawn once for both.
    SavePhotoDialog* dialog = SavePhotoDialog::create(kPhotoDialogFile, this);
    // A failed dialog gives a null picture, and the capture is still requested with a null
    // texture; the failure itself is dealt with further down.
    QZSprite* picture = dialog ? dialog->getPictureSprite() : nullptr;
    engine::Node* mark = addWatermark();
    QZUtils::captureScreenOver(this, picture ? picture->getTexture() : nullptr, mark, true);
    if (mark) mark->removeFromParentAndCleanup(true);

    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!dialog || !running) {
        // Without the dialog the interface must not stay hidden.
        engine::Log::print(kTag, "%s: %s", "onClickPhotoButton", "the photo dialog could not be made");
        onSnapshotClosed();
        return;
    }
    // The dialog's buttons use the tags of the screenshot layer, so sharing, saving and closing
    // run the same code, including the return of the interface on 3104.
    dialog->setClickButtonEndCallBack(
        [this](engine::Node* node, QZTouchEvent* event) { onSnapshotClick(node, event); });
    // The dialog becomes a sibling of this scene, not its child, so enabling or disabling this
    // scene with its children does not reach it.
    running->addChild(dialog, kPhotoDialogZOrder);
    dialog->show(kYQModalDialogAnimationZoom);
}

void PBase::showCameraTipsAction(bool withParticle) {
    if (!_photoButton) return;
    PUtils::playNodeScaleAni(_photoButton, 1, 1.5f);
    // The hint particle waits for the flash to end: a duration of 1.2 gives a wait of 1.2 seconds.
    // Without a flash, or with a duration of zero or less, the wait stays 0.
    float wait = 0;
    if (withParticle) {
        engine::ParticleSystem* flash = QZUtils::playParticle(
            "particles/fangshe.plist", _photoButton, kZButtonParticle, true, true, engine::Vec2(0, 0), 1, 0);
        if (flash && flash->getDuration() > 0) wait = flash->getDuration();
    }
    // The callback captures the button rather than the scene, since the button itself runs the
    // action.
    QZButton* button = _photoButton;
    button->runAction(
        engine::Sequence::create(engine::DelayTime::create(wait), engine::CallFunc::create([button] {
                                     QZUtils::playParticle("particles/hint.plist", button, kZButtonParticle,
                                                           true, true, engine::Vec2(0, 0), 1, 0);
                                 })));
}

// --- the information dialog ---

void PBase::showInfoDialog() {
    Common::playSound("Common:popup");
    QZLayerJson* layout = QZLayerJson::create(kInfoDialogFile);
    if (!layout) return;
    layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setPosition(engine::Vec2(_windowSize.width / 2, _windowSize.height / 2));
    YQModalDialog* dialog = YQModalDialog::create(layout, true);
    if (!dialog) return;
    // A plain pointer suffices, as the nodes that call this belong to the dialog's own content. A
    // counted reference would let the dialog keep itself alive through its content.
    auto onClick = [dialog](engine::Node* node, QZTouchEvent*) {
        // Buttons are told apart by their key in the layout, not by tag. A node without a key
        // gives an empty name: the button sound plays and nothing else happens.
        QZLayerJson* content = dynamic_cast<QZLayerJson*>(dialog->getContentNode());
        const char* name = content ? content->getSubKeyByNode(node) : nullptr;
        const std::string which = name ? name : "";
        Common::playSound(which == "close" ? "Common:close" : "Common:button");
        if (which == "close") {
            dialog->close(-1);
        } else if (which == "contactUs") {
            // The string returned by action 18 is appended to the feedback text, and the whole
            // goes through action 2, the same one the e-mail button of the screenshot uses.
            const std::string text =
                Common::getSetting("Google:EMAIL_FEEDBACK") + QZUtils::callaction_retstr(18, "");
            QZUtils::callaction_void(2, text.c_str());
        } else if (which == "rateUs") {
            QZUtils::promptForRating(nullptr, kRateMessage,
                                     Common::getSetting("Google:THIS_APP_STORE_URL").c_str(), false);
        }
        // "likeUs" is hidden and never pressed.
    };
    // The names are keys of the dialog's layout and must match the comparisons in onClick.
    for (const char* name : {"close", "likeUs", "contactUs", "rateUs"})
        layout->setSubNodeOnClick(name, onClick, 1, 0, true);
    if (engine::Node* close = layout->getSubNode("close")) close->setTag(YQModalDialog::kTagBack);
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return;
    running->addChild(dialog);
    showIf(layout->getSubNode("likeUs"), false);
    dialog->show(kYQModalDialogAnimationPop);
}

// --- the intro dialogue ---

void PBase::initPlayNpcAni() {
    if (DEBUG_NO_NPC_ANI) {
        onNpcTalkEndCallBack();
        return;
    }
    // These are the three parts that onNpcTalkEndCallBack fades in again, which is why every way
    // out of this method leads there, at once or when the dialogue ends.
    showIf(_star, false);
    showIf(_progressBar, false);
    showIf(_photoButton, false);
    NpcTalking* talk = NpcTalking::create(_layout, getGameNumber());
    if (!talk) {
        // The interface must not stay hidden without the dialogue.
        onNpcTalkEndCallBack();
        return;
    }
    talk->setPosition(engine::Vec2(_windowSize.width / 2, _windowSize.height / 2));
    // The delay is read at this moment, so a scene that wants its own _npcTalkEndDelay has to set
    // it before calling initPlayNpcAni.
    talk->setNpcTalkEndCallBack([this] { onNpcTalkEndCallBack(); }, _npcTalkEndDelay);
    talk->saveCurrentProperties();
    addChild(talk, kZNpc);
    QZButton* skip = talk->getSkipButton();
    if (skip && skip->isVisible()) {
        // The button leaves the dialogue for the interface layer, so its position is set again in
        // that layer's coordinates, 104.5 points from the play area's right edge and 60 below the
        // window's top: (1258.5, 708) for an edge at 1363 and a height of 768.
        PUtils::addQZChildToAnotherParent(skip, _uiLayer, 100);
        skip->setTag(kTagSkipButton);
        skip->setPosition(engine::Vec2(_playRect.getMaxX() - 104.5f, _windowSize.height - 60));
    }
}

void PBase::onNpcTalkEndCallBack() {
    // The release of unused data waits two seconds, well past the half-second fades started below.
    scheduleOnce([this](float elapsed) { onNpcDestoryEnd(elapsed); }, 2.0f, "PBase::onNpcDestoryEnd");
    setEnabled(true, true);
    if (_star) _star->runActionFadeIn(0.5f);
    if (_progressBar) _progressBar->runActionFadeIn(0.5f);
    if (_photoButton) {
        QZButton* button = _photoButton;
        // Made transparent before it is made visible, so it does not flash up at full strength.
        // Disabling it must follow the setEnabled call above, which enables the scene's children
        // too. It can be pressed after 0.5 + 2.0 = 2.5 seconds, behind the release at 2.0.
        button->setOpacityAndChildren(0);
        button->setEnabled(false, true);
        button->setVisible(true);
        button->runAction(
            engine::Sequence::create(engine::FadeTo::create(0.5f, 255), engine::DelayTime::create(2.0f),
                                     engine::CallFunc::create([button] { button->setEnabled(true, true); })));
    }
    // The skip button no longer belongs to the dialogue, so it has to be taken off the interface
    // layer separately, found by the tag initPlayNpcAni gave it.
    _uiLayer->removeChildByTag(kTagSkipButton);
}

void PBase::onNpcDestoryEnd(float /*elapsed*/) {
    // What nobody holds may go here, so a scene must hold whatever it shows later: _laterPictures,
    // _playSkeletons and _photoDialogLayout exist for this.
    GameManager::getInstance()->removeUnusedDataAndTexture();
}

// --- finger hints ---

void PBase::startMoveFingerTips(const engine::Vec2& from, const engine::Vec2& to, int times, float pause) {
    if (_finger) _finger->startMoveFingerTips(from, to, times, pause);
}

void PBase::startMoveFingerTipsForever(const engine::Vec2& from, const engine::Vec2& to, float pause) {
    if (_finger) _finger->startMoveFingerTipsForever(from, to, pause);
}

void PBase::stopMoveFingerTips() {
    if (_finger) _finger->stopMoveFingerTips();
}

void PBase::delayStartMoveFingerTips(const engine::Vec2& from, const engine::Vec2& to, int times, float pause,
                                     float delay) {
    if (_finger) _finger->delayStartMoveFingerTips(from, to, times, pause, delay);
}

void PBase::delayStartMoveFingerTipsForever(const engine::Vec2& from, const engine::Vec2& to, float pause,
                                            float delay) {
    if (_finger) _finger->delayStartMoveFingerTipsForever(from, to, pause, delay);
}

// --- the decoration queue ---

void PBase::runLittleDecoAction(QZSprite* sprite) {
    if (sprite) {
        auto at = std::find_if(_decoQueue.begin(), _decoQueue.end(),
                               [sprite](const engine::RefPtr<QZSprite>& s) { return s.get() == sprite; });
        if (at == _decoQueue.end()) {
            _decoQueue.emplace_back(sprite);
        } else if (!sprite->getActionByTag(kActionTagDecoWiggle)) {
            // The copy holds a reference while the entry is erased; without it the sprite could be
            // destroyed before it is pushed again.
            engine::RefPtr<QZSprite> keep = *at;
            _decoQueue.erase(at);
            _decoQueue.push_back(keep);
        }
    }
    if (_decoQueue.empty()) return;
    QZSprite* first = _decoQueue.front().get();
    // The front sprite is still busy; the callback at the end of its wiggle starts the next one.
    if (first->getActionByTag(kActionTagDecoWiggle)) return;
    // The turns add up to zero (-20 + 40 - 20), so the sprite ends at the angle it started from,
    // after 0.25 + 0.35 + 0.15 = 0.75 seconds.
    engine::Action* wiggle = engine::Sequence::create(
        engine::RotateBy::create(0.25f, -20), engine::RotateBy::create(0.35f, 40),
        engine::RotateBy::create(0.15f, -20), engine::CallFunc::create([this, first] {
            // The finished sprite leaves the queue (it may have moved within it meanwhile).
            ereaseDecoFromVector(first);
            // Null adds nothing and only starts the new front sprite. The finished one must have
            // left the queue by now, or it would still stand at the front.
            runLittleDecoAction(nullptr);
        }));
    // The tag is how later calls recognise a running wiggle; without it a sprite could get a
    // second one on top of the first.
    wiggle->setTag(kActionTagDecoWiggle);
    first->runAction(wiggle);
}

// Drops the queue's reference but stops no action: a sprite taken out in mid-wiggle finishes it,
// and its callback still starts the next. A sprite that is not queued is ignored.
void PBase::ereaseDecoFromVector(QZSprite* sprite) {
    auto at = std::find_if(_decoQueue.begin(), _decoQueue.end(),
                           [sprite](const engine::RefPtr<QZSprite>& s) { return s.get() == sprite; });
    if (at != _decoQueue.end()) _decoQueue.erase(at);
}

// --- progress stars, the star reward and the command replay ---

int PBase::getProgressStarNum() {
    return _progressBar ? _progressBar->getStarNum() : 0;
}

void PBase::setProgressStarNum(int stars, bool playSound, bool playParticle) {
    if (_progressBar) _progressBar->setProgressStarNum(stars, playSound, playParticle);
}

void PBase::showStarDialog(DiySaveType kind, engine::Node* node, float delay) {
    // Input stops at once, not when the dialog opens, so the player cannot change the craft during
    // the delay.
    setEnabled(false, true);
    // The callback carries this reference, so the node survives the delay even if it is taken out
    // of the scene meanwhile.
    engine::RefPtr<engine::Node> keep(node);
    runAction(engine::Sequence::create(
        engine::DelayTime::create(delay),
        engine::CallFunc::create([this, kind, keep] { showStarDialogAtOnce(kind, keep.get()); })));
}

void PBase::showStarDialogAtOnce(DiySaveType kind, engine::Node* node) {
    // Repeated here because scenes can call this method directly, without showStarDialog.
    setEnabled(false, true);
    // The stars are counted when the dialog opens, so those gained during showStarDialog's delay
    // are included; a scene without a progress bar passes 0.
    ShowStar* dialog = ShowStar::create(getProgressStarNum(), true, GameHome);
    if (!dialog) {
        // Without its layout the reward cannot show: the game still goes home with no stars.
        Loading::gotoScene(GameHome, nullptr);
        return;
    }
    dialog->setNowGameNumber(getGameNumber());
    // Set before saveItem, which is the step that stores the craft, so that the scene is told of
    // the slot.
    dialog->setSaveDiyItemCallBack(
        [this](DiySaveType savedKind, int slot) { onSaveDiyItemCallBack(savedKind, slot); });
    dialog->show(this, kZStarDialog);
    dialog->saveItem(kind, node);
}

void PBase::onSaveDiyItemCallBack(DiySaveType /*kind*/, int /*slot*/) {}

void PBase::executeCommand(float delay, bool enableScene, const DoneCallback& done) {
    runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                       engine::CallFunc::create([this, enableScene, done] {
                                           // The queue is read after the delay, so a command
                                           // queued in the meantime still counts.
                                           GameManager* state = GameManager::getInstance();
                                           GameCommand* first = state->getFirstGameCommand();
                                           // Returns before setEnabled, so with an empty queue the
                                           // scene keeps its enabled state.
                                           if (!first) return;
                                           setEnabled(enableScene, true);
                                           // Only the first command is started here; `done` goes
                                           // along with it, to be called at the end of the chain.
                                           first->execute(this, done);
                                       })));
}
