/*
 * Builds the salon's parts in init and then passes messages between them. A tap on a nail shape
 * goes through onClickStyle to the hand, and the hand answers through callbacks and hooks that
 * move the star count, the Next button, the shape list and the bin. The bin's user tag records
 * whether it has been faded in yet. Emptying the bin is a locked run: onClickBandrecycle turns
 * touch off and sends the bracelets flying, and the last one to arrive calls onBraceletsBinned,
 * which turns touch on again.
 */
#include "game/scenes/P008.h"

#include <algorithm>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/PLoader.h"
#include "game/shell/PreloadedPictures.h"
#include "game/shell/SoundTable.h"
#include "game/widgets/HandLayer.h"
#include "game/widgets/OffScreenPanels.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"

namespace {

const char* const kTag = "P008";
const PLoader s_loader(GameP008, &P008::createSceneNode, &P008::asyncLoadSceneResource);

const char* const kBinName = "bandrecycle";
const char* const kHandLayerName = "layer";
const char* const kSoundWelcome = "P008:010";
const char* const kSoundBin = "P008:024";
constexpr float kWelcomeDelay = 2.0f;
constexpr float kStyleShowDelay = 1.0f;
constexpr float kStyleShowDistance = 65;
constexpr float kBinFadeSeconds = 0.5f;
constexpr float kStarDialogDelay = 1.0f;
// Seconds a bracelet stays in the layout after its flight and the callback, before it is removed.
constexpr float kBinnedRemoveDelay = 0.1f;

}  // namespace

bool P008::s_styleHint = true;

engine::Node* P008::createSceneNode(void* parameter) {
    return createWithParameter<P008>(parameter);
}

void P008::asyncLoadSceneResource() {
    // With the layout, in its batch, the icons of the build's cells and the hand's pieces: decoded
    // on the frame thread, they were half of the build frame.
    std::vector<std::string> pictures;
    // With scene preloads off the list stays empty and the layout is queued alone.
    if (PLoader::isScenePreloadsEnabled()) {
        pictures = HandLayer::getCellIcons(kStylePrefix, kStyleCount);
        PreloadedPictures::addUnlisted(pictures, HandLayer::getBuildPictures());
    }
    QZLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, nullptr, pictures);
}

std::vector<std::string> P008::getLaterPictures() {
    std::vector<std::string> pictures = ScrollItem::getPreloadPictures(kStylePrefix, kStyleCount);
    PreloadedPictures::addUnlisted(pictures, HandLayer::getPlayPictures());
    return pictures;
}

// Bracelet 3 starts after 3 x 0.02 = 0.06 s. From bracelet 75 on the cap of 1.5 s holds, so later
// ones leave together. A negative index counts as 0. The delay never falls as i grows, which lets
// the caller treat the highest index as the last to land.
float P008::braceletFlyDelay(int i) {
    return std::min(kFlyStagger * static_cast<float>(std::max(i, 0)), kFlyStaggerMax);
}

bool P008::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    if (!_layout) {
        engine::Log::print(kTag, "init: no layout from %s", kLayoutFile);
        return true;  // the shared buttons still lead home
    }

    _styleList = ScrollLayer::create(kStylePrefix, kScrollDragLeft, kStyleCount, true, s_styleHint);
    s_styleHint = false;
    if (_styleList) {
        _styleList->setClickScrollItemEvent([this](engine::Node* cell, QZTouchEvent* event,
                                                   QZScrollLayer* list) { onClickStyle(cell, event, list); });
        _styleList->setPosition(getSidePanelPosition(_layout));
        _layout->addChild(_styleList, kStyleListZ);
        _styleList->initItemSelectFromIndex(0);
    }

    QZLayer* handLayout = _layout->getSubLayer(kHandLayerName);
    _hand = handLayout ? HandLayer::create(handLayout) : nullptr;
    if (_hand) {
        _hand->setIgnoreAnchorPointForPosition(false);
        _hand->setClickNormalNailCallBack(
            [this](engine::Node* nail, QZTouchEvent* event) { onHandNailTapped(nail, event); });
        _hand->setChooseWristCallBack(
            [this](engine::Node* cell, QZTouchEvent* event) { onWristChosen(cell, event); });
        // The way back from the hand to the scene: the hand reports its stars, sets off the bin
        // and reads the current progress stars through these. The closures hold a plain this.
        HandLayer::SceneHooks hooks;
        hooks.setStarNumWhenMakeNail = [this](int stars) { setStarNumWhenMakeNail(stars); };
        hooks.onClickBandrecycle = [this](engine::Node* bin, QZTouchEvent* event) {
            onClickBandrecycle(bin, event);
        };
        hooks.getProgressStarNum = [this] { return getProgressStarNum(); };
        _hand->setSceneHooks(hooks);
        _layout->addChild(_hand, kHandZ);
        _hand->saveCurrentProperties();
        _hand->resetBandSpritePosition();
        // The source layer is hidden, not removed, once the hand stands in its place. Without a
        // hand it stays visible.
        handLayout->setVisible(false);
    } else {
        engine::Log::print(kTag, "init: no hand from the layout layer \"%s\" of %s", kHandLayerName,
                           kLayoutFile);
    }

    // The style, decoration and bracelet panels take turns on the screen: the two slid out are
    // not drawn (a batch a cell, every frame). Checked before the layout draws them.
    if (OffScreenPanels* panels = OffScreenPanels::create()) {
        panels->watch(_styleList);
        if (_hand) {
            panels->watch(_hand->getDoubleScrollLayer());
            panels->watch(_hand->getWristScrollLayer());
        }
        addChild(panels, kOffScreenPanelsZ);
    }

    _layout->playAnimation(kBinName, false, false, nullptr, nullptr);

    _bin = _layout->getSubSprite(kBinName);
    if (_bin) {
        _bin->setOpacity(0);
        // -1 means not faded in yet. onWristChosen tests for it and sets 1, so the value must not
        // be reused for anything else.
        _bin->setUserTag(-1);
        _bin->noClickMoveEffect();
        _bin->setOnClick(
            [this](engine::Node* node, QZTouchEvent* event) { onClickBandrecycle(node, event); });
    }

    initPlayNpcAni();
    return true;
}

void P008::onNpcTalkEndCallBack() {
    PBase::onNpcTalkEndCallBack();
    // The list is due one second after the talk and the welcome sound at two, so the child hears
    // it with the shapes already called up.
    if (_styleList) _styleList->show(kStyleShowDelay, kStyleShowDistance);
    runActionDelay(kWelcomeDelay, [] { Common::playSound(kSoundWelcome); });
}

void P008::onClickStyle(engine::Node* cell, QZTouchEvent* /*event*/, QZScrollLayer* /*list*/) {
    auto* item = dynamic_cast<ScrollItem*>(cell);
    if (!item || !_hand) return;
    if (!QZUtils::canClick("clickstyle", kStyleClickMs)) return;
    // Cells count from 0 and styles from 1, so the six cells give styles 1 to 6.
    _hand->changeNewStyleNail(item->getItemIndex() + 1, -1);
}

// Clears the stage for work on one nail. The bin is hidden by its visible flag, which leaves the
// opacity and tag used by onWristChosen as they were. Next returns through setStarNumWhenMakeNail.
void P008::onHandNailTapped(engine::Node* /*nail*/, QZTouchEvent* /*event*/) {
    if (_bin) _bin->setVisible(false);
    if (_styleList) _styleList->moveOutSideScene(0, false);
    hideNextButton();
}

// Fades the bin in at the first bracelet chosen; the tag makes later choices return early, so the
// fade does not start over.
void P008::onWristChosen(engine::Node* /*cell*/, QZTouchEvent* /*event*/) {
    if (!_bin || _bin->getUserTag() != -1) return;
    _bin->runActionFadeIn(kBinFadeSeconds);
    _bin->setUserTag(1);
}

void P008::onClickBandrecycle(engine::Node* /*node*/, QZTouchEvent* /*event*/) {
    if (!_hand || !_bin || !_layout || _hand->getHandstate() != kHandStateWhole) return;
    QZLayer* wrist = _hand->getWristLayer();
    // Holds a reference to each bracelet, since leaving the wrist drops the parent's one and the
    // node could be freed before the layout takes it. Collecting first also keeps the loop over
    // the wrist's children apart from their removal.
    std::vector<engine::RefPtr<engine::Node>> bracelets;
    if (wrist)
        for (engine::Node* child : wrist->getChildren())
            if (dynamic_cast<QZSprite*>(child)) bracelets.emplace_back(child);
    // Must come before touch is turned off: with no bracelet flying, nothing would call
    // onBraceletsBinned to turn it on again.
    if (bracelets.empty()) return;

    ScrollLayer* list = _hand->getWristScrollLayer();
    // Touch stays off for the whole flight, so a second tap cannot start another run over the same
    // bracelets.
    _hand->setEnabled(false, true);
    _bin->setEnabled(false, true);
    wrist->setEnabled(false, true);
    if (list) {
        list->setEnabled(false, true);
        list->setStackEmptyOnly();
    }
    Common::playSound(kSoundBin);

    // The bin's place in layout space, because the bracelets fly as children of the layout and
    // MoveTo works in the parent's space.
    const engine::Vec2 binAt = _layout->convertToNodeSpace(_bin->getPositionWorld());
    const int n = static_cast<int>(bracelets.size());
    for (int i = 0; i < n; ++i) {
        engine::Node* bracelet = bracelets[static_cast<size_t>(i)].get();
        QZBase* base = QZBase::convertToQZBase(bracelet);
        // Read while the bracelet still hangs on the wrist; once detached it has lost the parent
        // that gives its world position.
        const engine::Vec2 at = _layout->convertToNodeSpace(base->getPositionWorld());
        const int z = bracelet->getLocalZOrder();
        bracelet->removeFromParentAndCleanup(false);
        bracelet->setPosition(at);
        // The shift keeps the bracelets' order among themselves and lifts them over the hand:
        // wrist order 3 becomes 503, against the hand's 500.
        _layout->addChild(bracelet, z + kFlyingZ);
        base->setUserTag(static_cast<float>(i));
        bracelet->stopAllActions();
        const bool last = i == n - 1;
        // With three bracelets the starts are 0, 0.02 and 0.04 s. The last lands at 0.04 + 0.25 =
        // 0.29 s, calls onBraceletsBinned, and is removed 0.1 s later.
        bracelet->runAction(engine::Sequence::create(
            {engine::DelayTime::create(braceletFlyDelay(i)),
             engine::Spawn::create(
                 {engine::ScaleTo::create(kFlySeconds, 0.01f), engine::MoveTo::create(kFlySeconds, binAt)}),
             engine::CallFunc::create([this, last] {
                 if (last) onBraceletsBinned();
             }),
             engine::DelayTime::create(kBinnedRemoveDelay), engine::RemoveSelf::create()}));
    }
}

void P008::onBraceletsBinned() {
    // Mirrors the setEnabled(false, true) calls of onClickBandrecycle. A node added to one list
    // has to be added to the other, or it stays without touch.
    if (_hand) {
        _hand->setEnabled(true, true);
        if (ScrollLayer* list = _hand->getWristScrollLayer()) list->setEnabled(true, true);
        if (QZLayer* wrist = _hand->getWristLayer()) wrist->setEnabled(true, true);
    }
    if (_bin) _bin->setEnabled(true, true);
    GameManager::getInstance()->removeUnusedDataAndTextureNotScreenShot();
}

void P008::setStarNumWhenMakeNail(int stars) {
    // Next is brought in when it is hidden and there is a star to show for it, so repeated reports
    // do not show it anew. A report of 0 leaves the button alone.
    if (_nextButton && !_nextButton->isVisible() && stars > 0) showNextButton(true, 0);
    setProgressStarNum(stars, false, true);
}

void P008::onClickNextButton(engine::Node* node, QZTouchEvent* event) {
    PBase::onClickNextButton(node, event);
    // While a single nail is being worked on, Next does not end the game; the dialog needs the
    // whole hand.
    if (_hand && _hand->getHandstate() == kHandStateWhole)
        showStarDialog(kDiySaveNone, nullptr, kStarDialogDelay);
}

void P008::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    if (_hand) _hand->onSnapshotBefore();
}

void P008::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    if (_hand) _hand->onSnapshotClosed();
}
