/*
 * Builds a modal viewer around a JSON layout and puts a zoomable photo layer where the layout's
 * photo sprite was. init() loads the layout first, then places the photo, then wires the buttons;
 * a missing photo sprite or button leaves the viewer usable without it. The slot kept at creation
 * later tells the share button which file to send. Entering the scene hides a visible banner, and
 * the closed event restores it.
 */
#include "game/shell/ShowPhotoDialog.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/ZoomPhotoLayer.h"

using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {
constexpr const char* kTag = "ShowPhotoDialog";
}  // namespace

ShowPhotoDialog* ShowPhotoDialog::create(const char* file, int slot) {
    return engine::createAndInit<ShowPhotoDialog>(file, slot);
}

bool ShowPhotoDialog::init(const char* file, int slot) {
    // Has to succeed before the next two calls, which use _layout without checking it.
    if (!initFromJsonFile(file)) return false;
    initPhotosFromSaved(slot);
    initButtonEvent();
    return true;
}

bool ShowPhotoDialog::initFromJsonFile(const char* file) {
    QZLayerJson* layout = QZLayerJson::create(file);
    if (!layout) {
        engine::Log::print(kTag, "%s: the viewer layout could not be loaded", file ? file : "(null)");
        _layout = nullptr;
        return false;
    }
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setPosition(Vec2(win.width / 2, win.height / 2));
    _layout = layout;
    if (!YQModalDialog::init(layout, true)) {
        // Put back to null so that getLayerJson() does not hand out a layout the dialog failed to
        // take.
        _layout = nullptr;
        return false;
    }
    return true;
}

void ShowPhotoDialog::initPhotosFromSaved(int slot) {
    _slot = slot;
    QZSprite* frame = _layout->getSubSprite("photo");
    if (!frame) {
        engine::Log::print(kTag, "%s: no sprite \"photo\" to show the photo in",
                           _layout->getJsonFileName().c_str());
        return;
    }
    _zoomLayer = ZoomPhotoLayer::create(slot);
    if (!_zoomLayer) return;
    // The sprite's place and size are read before it is replaced below. The position is taken as
    // the frame's centre.
    const Vec2 p = frame->getPosition();
    // The size as seen in the layout: a sprite 400 wide at scale 0.5 counts as 200.
    const float w = frame->getContentSize().width * frame->getScaleX();
    const float h = frame->getContentSize().height * frame->getScaleY();
    _zoomLayer->setPosition(p);
    _zoomLayer->setLocalZOrder(frame->getLocalZOrder());
    // For a frame at (500, 300) measuring 200 by 100, the clip starts at (410, 250) and measures
    // 191 by 100, so it is inset by 10 on the left and ends 1 past the frame on the right.
    _zoomLayer->setClipArea(Rect(p.x - w / 2 + 10, p.y - h / 2, w - 9, h), true);
    // The move area reaches 15 beyond the frame on every side: for the same frame it starts at
    // (385, 235) and measures 230 by 130.
    _zoomLayer->setMoveArea(Rect(p.x - w / 2 - 15, p.y - h / 2 - 15, w + 30, h + 30));
    _zoomLayer->setScale(0.75f);
    _layout->replaceSubNode("photo", _zoomLayer, false);
}

void ShowPhotoDialog::initButtonEvent() {
    if (QZBase* cancel = _layout->getSubBase("cancle")) {
        cancel->nodeInstance()->setTag(kTagClose);
        cancel->setOnClick([this](Node* node, QZTouchEvent* event) { onClickClose(node, event); });
    }
    if (QZBase* share = _layout->getSubBase("share")) {
        share->nodeInstance()->setTag(kTagShare);
        share->setOnClick([this](Node* node, QZTouchEvent* event) { onClickShare(node, event); });
    }
}

void ShowPhotoDialog::onClickClose(Node* node, QZTouchEvent* /*event*/) {
    // A closing viewer has its content disabled: a second tap must not play or close again.
    if (!_content || !_content->isEnabled()) return;
    // Holds a reference until the method returns, in case closing drops the last other one.
    engine::RefPtr<ShowPhotoDialog> keep(this);
    if (QZBase* button = QZBase::convertToQZBase(node)) button->setClickAble(false);
    Common::sound.play("Common:close");
    close(-1);
}

void ShowPhotoDialog::doEventClosed() {
    YQModalDialog::doEventClosed();
    // Every close, also one by code or by the back key without a "cancle" sprite, brings back the
    // banner that the opening hid.
    if (_adsWereVisible && !QZUtils::isAdsVisible()) {
        // Cleared before the banner is shown, so a repeated closed event does not show it again.
        _adsWereVisible = false;
        Common::showAds();
    }
}

void ShowPhotoDialog::onClickShare(Node* /*node*/, QZTouchEvent* /*event*/) {
    GameManager* game = GameManager::getInstance();
    const std::string name = game->getShowPhotosFileFromIndex(_slot);
    const std::string path = game->getAtlasSavePath() + name;
    Common::sound.play("Common:button");
    // The name is tested by itself because an empty one would leave the path naming just the
    // folder.
    if (name.empty() || !engine::FileUtils::getInstance()->isFileExist(path)) {
        engine::Log::print(kTag, "wall frame %d has no photo file to share", _slot);
        return;
    }
    QZUtils::sharePhoto(path.c_str(), "", kShareAppId);
}

void ShowPhotoDialog::onEnter() {
    YQModalDialog::onEnter();
    // Read before hiding, as afterwards the earlier state could no longer be told. A banner
    // already hidden here stays hidden on close.
    _adsWereVisible = QZUtils::isAdsVisible();
    if (_adsWereVisible) QZUtils::hideAds();
}

void ShowPhotoDialog::onEnterTransitionDidFinish() {
    YQModalDialog::onEnterTransitionDidFinish();
}
