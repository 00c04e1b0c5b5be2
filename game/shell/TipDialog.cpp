/*
 * Puts a layout in the middle of a modal dialog and gives its two optional buttons one sequence:
 * block further taps, play a sound, run the owner's callback, close. Creation loads the layout,
 * hands it to the modal base and then wires the buttons. Entering the scene records whether the
 * banner was showing and hides it, and the closing hook uses that record to bring it back.
 */
#include "game/shell/TipDialog.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"

using engine::Node;

TipDialog* TipDialog::create(const char* file) {
    return engine::createAndInit<TipDialog>(file);
}

// Both callbacks are cleared here, so an owner sets them after create has returned.
bool TipDialog::init(const char* file) {
    _onOk = nullptr;
    _onCloseTip = nullptr;
    if (!initFromJsonFile(file)) return false;
    initButtonEvent();
    return true;
}

bool TipDialog::initFromJsonFile(const char* file) {
    QZLayerJson* layout = QZLayerJson::create(file);
    if (!layout) {
        engine::Log::print("TipDialog", "%s: the dialog layout could not be loaded", file ? file : "(null)");
        _layout = nullptr;
        return false;
    }
    return initWithLayout(layout);
}

bool TipDialog::initWithLayout(QZLayerJson* layout) {
    if (!layout) {
        _layout = nullptr;
        return false;
    }
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setPosition(engine::Vec2(win.width / 2, win.height / 2));
    // Stored before the base init runs, and cleared again if that fails, so a failed dialog keeps
    // no pointer to a layout it does not hold.
    _layout = layout;
    if (!YQModalDialog::init(layout, true)) {
        _layout = nullptr;
        return false;
    }
    return true;
}

void TipDialog::initButtonEvent() {
    if (!_layout) return;
    if (QZBase* no = _layout->getSubBase("no")) {
        no->nodeInstance()->setTag(kTagClose);
        no->setOnClick([this](Node* node, QZTouchEvent* event) { onClickClose(node, event); });
    }
    if (QZBase* yes = _layout->getSubBase("yes"))
        yes->setOnClick([this](Node* node, QZTouchEvent* event) { onClickOkButton(node, event); });
}

void TipDialog::onClickClose(Node* node, QZTouchEvent* /*event*/) {
    // A closing dialog has its content disabled; a second tap or a timer then must not run the
    // close callback again.
    if (!_content || !_content->isEnabled()) return;
    // The owner's callback may release the dialog; this reference keeps it alive until closeMySelf
    // has run.
    engine::RefPtr<TipDialog> keep(this);
    // Switched off before the callback runs, so a second tap on the same button is not taken while
    // the dialog closes.
    if (QZBase* base = QZBase::convertToQZBase(node))
        if (base->isClickAble()) base->setClickAble(false);
    Common::sound.play("Common:close");
    doEventClickClose();
    closeMySelf();
}

void TipDialog::onClickOkButton(Node* node, QZTouchEvent* /*event*/) {
    if (!_content || !_content->isEnabled()) return;
    engine::RefPtr<TipDialog> keep(this);
    if (QZBase* base = QZBase::convertToQZBase(node))
        if (base->isClickAble()) base->setClickAble(false);
    Common::sound.play("Common:button");
    doEventClickOk();
    closeMySelf();
}

void TipDialog::closeMySelf() {
    // The banner comes back in doEventClosed, which every close runs, including back-key closes
    // that never pass through here.
    close(-1);
}

void TipDialog::doEventClosed() {
    YQModalDialog::doEventClosed();
    // Three conditions: this dialog found a banner on entering, has not restored it yet, and
    // nobody else has shown it meanwhile. The flag keeps a repeated closing event from showing it
    // twice.
    if (_adsWereVisible && !_bannerRestored && !QZUtils::isAdsVisible()) {
        _bannerRestored = true;
        Common::showAds();
    }
}

void TipDialog::doEventClickClose() {
    if (_onCloseTip) _onCloseTip(this);
}

void TipDialog::doEventClickOk() {
    if (_onOk) _onOk(this);
}

void TipDialog::onEnter() {
    YQModalDialog::onEnter();
    // Read before hiding, since doEventClosed needs the state the dialog found, not the one it
    // made.
    _adsWereVisible = QZUtils::isAdsVisible();
    if (_adsWereVisible) QZUtils::hideAds();
}

void TipDialog::onEnterTransitionDidFinish() {
    YQModalDialog::onEnterTransitionDidFinish();
}

void TipDialog::show(YQModalDialogAnimationType type) {
    Common::sound.play("Common:popup");
    YQModalDialog::show(type);
}
