/*
 * Keeps one content node above a fading mask and drives both through show and close. init saves
 * the content's state and disables it, show restores the enabled state and starts the animations,
 * and close disables it again, reports the close and queues hiding and removal. The content's
 * enabled flag therefore tells an open dialog from a closing one, while visibility blocks a second
 * show. The back key and, when switched on, clicks outside meet in invokeOrClose, which prefers
 * the content's own button to a plain close.
 */
#include "components/YQModalDialog.h"

#include "components/YQToolbar.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/LayerColor.h"
#include "framework/utils/QZUtils.h"

using namespace engine;

YQModalDialog* YQModalDialog::create(QZBase* content, bool removeOnClose) {
    return engine::createAndInit<YQModalDialog>(content, removeOnClose);
}

bool YQModalDialog::init(QZBase* content, bool removeOnClose) {
    if (!QZLayer::init()) return false;
    if (!content || !content->nodeInstance()) {
        Log::print("YQModalDialog", "a dialog needs a content node");
        return false;
    }
    _maskOpacity = 150;
    _maskDuration = 0.5f;
    _removeOnClose = removeOnClose;
    _backKey = nullptr;
    _onClose = nullptr;
    _onShown = nullptr;
    _shown = false;
    setVisible(false);

    const Size win = Director::getInstance()->getWinSize();
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(Rect(0, 0, win.width, win.height), true);

    _mask = LayerColor::create(Color4B(0, 0, 0, 0));
    _mask->setOpacity(0);
    addChild(_mask, 1);

    _content = content;
    Node* node = content->nodeInstance();
    // The animations scale relative to this saved value, so a reused dialog returns to its
    // original size although closing left it shrunk.
    content->saveCurrentScale();
    content->saveCurrentPosition();
    content->saveCurrentRotation();
    content->setClickAble(true);
    content->noClickMoveEffect();
    content->setTouchSwallowsTouches(true);
    // The enabled state is saved before it is switched off; the other way round, show would
    // restore a disabled content.
    content->saveCurrentEnabled(true);
    content->setEnabled(false, true);
    addChild(node, 100);

    setKeyEscapeClose(true);
    return true;
}

Node* YQModalDialog::getContentNode() const {
    return _content ? _content->nodeInstance() : nullptr;
}

void YQModalDialog::onEnterTransitionDidFinish() {
    QZLayer::onEnterTransitionDidFinish();
}

// Shares the single click callback with setOnClickOutside, so switching this either way replaces a
// handler set there.
void YQModalDialog::setClickOutsideClose(bool on) {
    if (on)
        setOnClick([this](Node*, QZTouchEvent*) { invokeOrClose(); });
    else
        setOnClick(TouchCallback());
}

void YQModalDialog::setKeyEscapeClose(bool on) {
    if (on) {
        if (_backKey) return;
        _backKey = YQToolbar::createBackKey([this]() { invokeOrClose(); });
        if (_backKey) addChild(_backKey, -1);
    } else if (_backKey) {
        _backKey->removeFromParent();
        _backKey = nullptr;
    }
}

void YQModalDialog::show(YQModalDialogAnimationType type) {
    show(static_cast<int>(type));
}

void YQModalDialog::show(int type) {
    // A closing dialog stays visible until its hide delay has run, so a show in that time is
    // ignored too.
    if (isVisible() || !_content) return;
    _showType = type;
    _shown = false;
    _content->nodeInstance()->setVisible(false);
    _content->restoreSavedEnabled(true);
    setVisible(true);

    // The dialog's own world-to-node transform (not the mask's, which includes the mask's previous
    // placement), so that a reused dialog's mask lands on the window every time.
    const Size win = Director::getInstance()->getWinSize();
    // With an unscaled dialog at world position (100, 50) the mask's origin becomes (-100, -50),
    // which is the window's corner.
    const Rect local = getWorldToNodeAffineTransform().applyToRect(Rect(0, 0, win.width, win.height));
    _mask->setContentSize(local.size);
    _mask->setPosition(local.origin);

    doShowMaskLayer();
    doShowAnimation(type);
}

void YQModalDialog::doShowMaskLayer() {
    _mask->stopAllActions();
    _mask->runAction(FadeTo::create(_maskDuration, _maskOpacity));
}

void YQModalDialog::doHideMaskLayer() {
    _mask->stopAllActions();
    _mask->runAction(FadeTo::create(_maskDuration, 0));
}

// With a saved scale of 1, pop runs 0.5, 1.2, 0.8, 1 in 0.4 s and zoom takes 0.5 s. The callback
// is the last step of either sequence, so onDialogShown does not run for other types.
void YQModalDialog::doShowAnimation(int type) {
    Node* node = _content->nodeInstance();
    node->stopAllActions();
    const float s = _content->getSavedScale();
    node->setScale(s * 0.5f);
    auto shown = CallFunc::create([this]() { onDialogShown(); });
    if (type == kYQModalDialogAnimationPop) {
        _content->runActionFadeInSavedOpacity(0.3f);
        node->runAction(Sequence::create(Show::create(), ScaleTo::create(0.2f, s * 1.2f),
                                         ScaleTo::create(0.1f, s * 0.8f), ScaleTo::create(0.1f, s), shown));
    } else if (type == kYQModalDialogAnimationZoom) {
        _content->runActionFadeInSavedOpacity(0.3f);
        node->runAction(
            Sequence::create(Show::create(), EaseBackOut::create(ScaleTo::create(0.5f, s)), shown));
    }
    // Other types: the mask fades in and the content stays hidden at half scale.
}

void YQModalDialog::onDialogShown() {
    _shown = true;
    if (_onShown) _onShown(this);
}

void YQModalDialog::close(int type) {
    if (!_content || !_content->isEnabled()) return;
    // The close callback may drop the last other reference to the dialog, and the steps after it
    // still use the members.
    RefPtr<YQModalDialog> keep(this);
    // Disabled before the callback runs, so a close called from inside it stops at the check
    // above.
    _content->setEnabled(false, true);
    stopAllActions();
    doHideMaskLayer();
    // Listeners hear of the close as it starts, while the dialog is still visible.
    doEventClosed();
    doCloseHide();
    doCloseAnimation(type == -1 ? _showType : type);
}

void YQModalDialog::doEventClosed() {
    if (_onClose) _onClose(this);
}

// The 0.6 s before hiding outlast the 0.4 s pop, the 0.5 s zoom and the default 0.5 s mask fade; a
// longer mask duration is cut off by the hide.
void YQModalDialog::doCloseHide() {
    runAction(Sequence::create(DelayTime::create(kHideDelay), Hide::create()));
    if (_removeOnClose)
        runAction(Sequence::create(DelayTime::create(kRemoveDelay), RemoveSelf::create(true)));
}

void YQModalDialog::doCloseAnimation(int type) {
    Node* node = _content->nodeInstance();
    // Also drops an unfinished show sequence, so a dialog closed in mid-animation does not report
    // itself shown.
    node->stopAllActions();
    const float s = _content->getSavedScale();
    if (type == kYQModalDialogAnimationPop) {
        _content->runActionFadeOut(0.2f, 0.2f, false);
        node->runAction(Sequence::create(ScaleTo::create(0.2f, s * 1.3f), ScaleTo::create(0.2f, s * 0.1f),
                                         Hide::create()));
    } else if (type == kYQModalDialogAnimationZoom) {
        _content->runActionFadeOut(0.2f, 0.3f, false);
        node->runAction(Sequence::create(
            Spawn::create(FadeOut::create(0.5f), EaseBackIn::create(ScaleTo::create(0.5f, 0.5f))),
            Hide::create()));
    }
}

void YQModalDialog::invokeOrClose() {
    Node* root = getContentNode();
    if (!root) return;
    Node* target = QZUtils::findChildByTag(root, kTagBack);
    if (!target) target = QZUtils::findChildByTag(root, kTagClose);
    QZBase* button = QZBase::convertToQZBase(target);
    if (!button || !button->hasOnClick()) {
        close(-1);
        return;
    }
    // A disabled or hidden button swallows the request: neither the click nor a close happens, so
    // content can block the back key this way.
    if (button->isEnabled() && QZUtils::isVisibleInParent(target)) button->doEventClick(target, nullptr);
}

bool YQModalDialog::touchBegan(Touch* touch, Event* event) {
    if (!isVisible() || !isEnabled() || !_content) return false;
    // Declining touches over the content leaves them to the content's own nodes.
    if (_content->containsTouchLocation(touch)) return false;
    return QZLayer::touchBegan(touch, event);
}
