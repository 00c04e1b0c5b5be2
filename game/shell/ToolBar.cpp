/*
 * Assembles a sliding strip of buttons and the arrow that moves it, and runs the information
 * dialog opened from it. The arrow drives a small state machine: a tap counts in the two resting
 * states, and the end of each slide sets the next resting state. Opening the dialog disables the
 * bar and hides the native button; the dialog's close callback undoes both and forgets the dialog.
 * The native button lives outside the scene graph, so it is shown and hidden by hand as the bar
 * enters and leaves.
 */
#include "game/shell/ToolBar.h"

#include <string>

#include "components/YQModalDialog.h"
#include "components/YQToolbar.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kTag = "ToolBar";
constexpr float kButtonY = 7;
constexpr const char* kRateMessage =
    "If you like this game please rate it to keep free updates coming. Thanks!";
// The native more-games button: 74 x 74 points, 20 points inside the play area's top right.
constexpr int kMoreGameSize = 74;

}  // namespace

bool ToolBar::isInfoChannelExcluded(const std::string& channel) {
    return channel == "Vantor_Kiosk" || channel == "Ardent_Wave" || channel == "ZELTA";
}

float ToolBar::getBaseX() {
    engine::Director* director = engine::Director::getInstance();
    // Centres the 1363-point play area: a window 1663 wide gives 150, and one of exactly 1363
    // gives 0.
    if (Common::isWideScreenDevice()) return (director->getWinSize().width - 1363) / 2;
    return director->getVisibleOrigin().x;
}

std::vector<std::string> ToolBar::getPictures() {
    // The placeholder is listed because the music button is created with it before
    // setMusicButtonFile gives it its real pictures.
    return {kInfoButtonFile, kMusicOnFile,    kMusicOffFile, QZSprite::kPlaceholderFile,
            kArrowShownFile, kArrowHiddenFile};
}

bool ToolBar::init() {
    _onDialogOpened = nullptr;
    _onDialogClosed = nullptr;
    if (!QZLayer::init()) return false;
    setContentSize(engine::Director::getInstance()->getWinSize());
    setAnchorPoint(Vec2(0, 0));
    setIgnoreAnchorPointForPosition(false);
    setPosition(Vec2(0, 0));
    initToolBar();
    initArrowButton();
    // The strip decides success. A missing arrow is logged and the bar still works, with the strip
    // staying where it is.
    return _strip != nullptr;
}

void ToolBar::initToolBar() {
    _strip = YQToolbar::create([this](Node* node, QZTouchEvent* event) { onToolbarClick(node, event); });
    if (!_strip) return;
    _strip->setPosition(Vec2(0, 0));
    // The saved position is the strip's home: onArrowButtonClick measures the way out from it and
    // slides back to it, so it must be saved before the first slide.
    _strip->saveCurrentPosition();
    addChild(_strip, kStripZOrder);

    const float base = getBaseX();
    // The information button needs both a channel that is not excluded and more-games enabled;
    // without it the music button keeps its place, as each x is fixed from the base.
    if (!isInfoChannelExcluded(QZUtils::getPlatformStoreName()) && QZUtils::isMoreGameEnabled()) {
        if (QZButton* info =
                _strip->addButton(kInfoButtonFile, base + 110, kButtonY, kTagInfo, 1, nullptr, nullptr, 0, 0))
            info->setAnchorPoint(Vec2(0, 0));
    }
    if (QZButton* music = _strip->addButton(QZSprite::kPlaceholderFile, base + 180, kButtonY,
                                            YQToolbar::kTagMusic, 1, nullptr, nullptr, 0, 0))
        music->setAnchorPoint(Vec2(0, 0));
    _strip->setMusicButtonFile(kMusicOnFile, kMusicOffFile);
    resetToolBarMusicPos();
}

void ToolBar::resetToolBarMusicPos() {
    if (!_strip) return;
    if (QZButton* music = _strip->getButtonByTag(YQToolbar::kTagMusic))
        music->setPosition(Vec2(getBaseX() + 180, kButtonY));
}

void ToolBar::initArrowButton() {
    _arrow = QZSprite::create(kArrowShownFile, true);
    if (!_arrow) {
        engine::Log::print(kTag, "%s: the arrow could not be made", kArrowShownFile);
        return;
    }
    _arrow->setAnchorPoint(Vec2(0, 0));
    _arrow->setPosition(Vec2(getBaseX() + 20, kButtonY));
    _arrow->setOnClick([this](Node* node, QZTouchEvent* event) { onArrowButtonClick(node, event); });
    // Added to the bar and not to the strip, so the arrow stays in reach when the strip has slid
    // away.
    addChild(_arrow);
    _state = kShown;
}

void ToolBar::onToolbarClick(Node* node, QZTouchEvent* /*event*/) {
    // The music switch is the strip's own business.
    if (node && node->getTag() == kTagInfo) showInfoDialog();
}

void ToolBar::onPlayButtonSound() {
    Common::sound.play("Common:button");
}

void ToolBar::onArrowButtonClick(Node* /*node*/, QZTouchEvent* /*event*/) {
    onPlayButtonSound();
    if (!_strip || !_arrow) return;
    const Vec2 saved = _strip->getSavedPosition();
    // A tap during a slide still plays the sound but matches neither branch, so two slides never
    // run against each other.
    if (_state == kShown) {
        _arrow->loadSpriteTexture(kArrowHiddenFile, false, true);
        // The state changes before the action starts, and the callback at the end of the sequence
        // moves it on to hidden after half a second. A strip saved at y 0 ends at -100.
        _state = kSlidingOut;
        _strip->runAction(engine::Sequence::create(
            engine::EaseBackIn::create(engine::MoveTo::create(0.5f, Vec2(saved.x, saved.y - 100))),
            engine::CallFunc::create([this]() { onHideToolBarEnded(); })));
    } else if (_state == kHidden) {
        _arrow->loadSpriteTexture(kArrowShownFile, false, true);
        _state = kSlidingIn;
        _strip->runAction(
            engine::Sequence::create(engine::EaseBackOut::create(engine::MoveTo::create(0.5f, saved)),
                                     engine::CallFunc::create([this]() { onShowToolBarEnded(); })));
    }
}

void ToolBar::showInfoDialog() {
    Node* parent = getParent();
    // The bar's parent carries the dialog, so a bar not yet added opens nothing; a dialog already
    // open is not doubled.
    if (!parent || _infoDialog) return;
    // Taken back by hand on the failure path below, because no dialog exists then to report its
    // closing.
    setEnabled(false, true);
    QZUtils::hideMoreGameButton();
    Common::sound.play("Common:popup");

    QZLayerJson* layout = QZLayerJson::create(kInfoDialogFile);
    YQModalDialog* dialog = layout ? YQModalDialog::create(layout, true) : nullptr;
    if (!dialog) {
        engine::Log::print(kTag, "%s: the information dialog could not be made", kInfoDialogFile);
        setEnabled(true, true);
        showMoreGameButton();
        return;
    }
    // The layout sits centred on the window and the dialog at the origin: the dialog's touch area
    // and mask are the window in its own space, so the dialog covers the window exactly when its
    // origin is the window's.
    const Size win = engine::Director::getInstance()->getWinSize();
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setPosition(Vec2(win.width / 2, win.height / 2));
    for (const char* name : {"close", "likeUs", "contactUs", "rateUs"})
        layout->setSubNodeOnClick(
            name, [this](Node* node, QZTouchEvent*) { onInfoDialogClick(node); }, 1, 0, true);
    if (Node* close = layout->getSubNode("close")) close->setTag(YQModalDialog::kTagBack);
    if (Node* like = layout->getSubNode("likeUs")) like->setVisible(false);

    // Set before the dialog is shown, since this callback is what enables the bar again. It
    // captures the bar, which has to outlive the open dialog.
    dialog->setOnDialogClose([this](YQModalDialog* closed) { onDialogClosed(closed); });
    parent->addChild(dialog, kInfoDialogZOrder);
    // Stored without a reference; onDialogClosed clears both pointers so that a later tap does not
    // reach a removed dialog.
    _infoDialog = dialog;
    _infoLayout = layout;
    dialog->show(kYQModalDialogAnimationPop);
    if (_onDialogOpened) _onDialogOpened();
}

void ToolBar::onInfoDialogClick(Node* node) {
    if (!_infoLayout || !_infoDialog) return;
    // The button is told by its key in the layout, so one handler serves all of them. A node
    // without a key becomes an empty name and matches no branch.
    const char* key = _infoLayout->getSubKeyByNode(node);
    const std::string name = key ? key : "";
    if (name == "close") {
        Common::sound.play("Common:close");
        // The pointers are not cleared here; closing leads to onDialogClosed, which does it.
        _infoDialog->close(-1);
    } else if (name == "contactUs") {
        Common::sound.play("Common:button");
        const std::string mail =
            Common::getSetting("Google:EMAIL_FEEDBACK") + QZUtils::callaction_retstr(18, "");
        QZUtils::callaction_void(2, mail.c_str());
    } else if (name == "rateUs") {
        Common::sound.play("Common:button");
        QZUtils::promptForRating(nullptr, kRateMessage,
                                 Common::getSetting("Google:THIS_APP_STORE_URL").c_str(), false);
    }
}

void ToolBar::onDialogClosed(YQModalDialog* dialog) {
    // The comparison keeps a late report from another dialog from wiping the pointers of the
    // current one.
    if (dialog == _infoDialog) {
        _infoDialog = nullptr;
        _infoLayout = nullptr;
    }
    showMoreGameButton();
    setEnabled(true, true);
    // Called last, when the bar is enabled and its pointers are cleared, so the owner may open the
    // dialog again from the callback.
    if (_onDialogClosed) _onDialogClosed();
}

void ToolBar::showMoreGameButton() {
    // Stays -1, -1 on other devices, which leaves the place to the Java side.
    int x = -1, y = -1;
    if (Common::isWideScreenDevice()) {
        const Size win = engine::Director::getInstance()->getWinSize();
        // 681.5 is half of 1363, so this is the play area's right edge less the gap and the
        // button: a window of 1363 x 768 gives x = 1269 and y = 674.
        x = static_cast<int>(win.width / 2 + 681.5f - 20 - kMoreGameSize);
        y = static_cast<int>(win.height - 20 - kMoreGameSize);
    }
    QZUtils::showMoreGameButton(x, y, kMoreGameSize, kMoreGameSize,
                                Common::getSetting("Google:THIS_APP_ID").c_str(), kMoreGamesLink,
                                QZAlignmentViewport, 49);
}

void ToolBar::onEnter() {
    QZLayer::onEnter();
}

void ToolBar::onEnterTransitionDidFinish() {
    QZLayer::onEnterTransitionDidFinish();
    if (!QZUtils::isIosLowPerformanceDevice()) showMoreGameButton();
}

void ToolBar::onExit() {
    // Hidden explicitly, because leaving the scene does not remove a native view.
    QZUtils::hideMoreGameButton();
    QZLayer::onExit();
}
