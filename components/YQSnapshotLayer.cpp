/*
 * Shows a captured picture in a frame with a close button and a row of action buttons, optionally
 * after a camera flash. The snapShow methods obtain a texture and pass it to show, which sizes the
 * frame to the picture's proportions, places picture and buttons from the resulting boxes, then
 * turns the controls on directly or through playCameraEffect. setControlVisibleEnabled is the
 * common switch for frame, picture and buttons, used by show, the flash and hide. The layer is
 * reused: each show replaces the picture and computes the layout afresh. Clicks and the back key
 * end in the one callback _onClick.
 */
#include "components/YQSnapshotLayer.h"

#include "components/YQToolbar.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "framework/nodes/QZButton.h"
#include "framework/utils/QZUtils.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {
constexpr const char* kTag = "YQSnapshotLayer";
}  // namespace

YQSnapshotLayer* YQSnapshotLayer::create(const ClickCallback& callback) {
    return engine::createAndInit<YQSnapshotLayer>(callback);
}

bool YQSnapshotLayer::init(const ClickCallback& callback) {
    if (!QZLayer::init()) return false;
    _firstEntry = true;
    _flash = nullptr;
    _closeButton = nullptr;
    _onClick = callback;

    // While shown the viewer takes every touch of the window, so nothing behind it reacts.
    const Size win = engine::Director::getInstance()->getWinSize();
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(Rect(0, 0, win.width, win.height), true);
    setVisible(false);
    // Buttons are disabled in addButton as well, so nothing reacts until show turns the controls
    // on.
    setEnabled(false, true);

    _frame = engine::Sprite::create(kFrameFile);
    if (!_frame) {
        engine::Log::print(kTag, "%s: the frame picture could not be loaded", kFrameFile);
        return false;
    }
    addChild(_frame, kZFrame);
    const Size frameSize = _frame->getContentSize();
    const Size visible = engine::Director::getInstance()->getVisibleSize();
    // Factors that bring the frame to the visible width or height: a visible width of 800 and a
    // frame 400 wide give 2. An empty frame size falls back to 1 instead of dividing by zero.
    _scaleToWidth = frameSize.width > 0 ? visible.width / frameSize.width : 1;
    _scaleToHeight = frameSize.height > 0 ? visible.height / frameSize.height : 1;
    _picture = nullptr;

    // The catcher sits inside this layer, so it stays silent while the viewer is hidden.
    if (YQToolbar* backKey = YQToolbar::createBackKey([this]() { hide(true); })) addChild(backKey);
    return true;
}

QZButton* YQSnapshotLayer::addButton(const char* file, int tag, float scale, float x, float y,
                                     const char* suffix, const char* suffix2, int touchPriority) {
    QZButton* button = QZButton::create(file);
    if (!button) {
        engine::Log::print(kTag, "button '%s' could not be made", file ? file : "(null)");
        return nullptr;
    }
    button->setGlobalZOrder(getGlobalZOrder());
    button->setTag(tag);
    button->setScale(scale);
    button->setSelectedSpriteSuffix(suffix, suffix2, false);
    button->setTouchPriority(touchPriority);
    button->setTouchSwallowsTouches(true);
    button->setOnClick([this](engine::Node* node, QZTouchEvent* event) { onButtonClick(node, event); });
    if (suffix && suffix2) button->noClickMoveEffect();
    button->setEnabled(false, true);
    // The close button stays out of the action row, because layoutButtons puts it in the frame's
    // corner. Adding another one with this tag replaces the pointer.
    if (tag == kTagClose)
        _closeButton = button;
    else
        _actionButtons.push_back(button);
    // This position lasts until show, where layoutButtons places the close button and the action
    // buttons anew.
    if (x != 0 || y != 0) button->setPosition(Vec2(x, y));
    addChild(button, kZButtons);
    return button;
}

void YQSnapshotLayer::onEnter() {
    QZLayer::onEnter();
    // Only the first entry records visibility. Later the buttons may be hidden merely because the
    // viewer is, and saving that would keep them hidden for good.
    if (!_firstEntry) return;
    _firstEntry = false;
    for (QZButton* button : _actionButtons) button->saveCurrentVisible();
}

void YQSnapshotLayer::snapShow(engine::Node* node, const Rect& rect, bool flash, bool nativeSize) {
    show(QZUtils::captureScreen(node, rect, nativeSize), flash);
}

void YQSnapshotLayer::snapShow(engine::Node* node, bool flash, bool nativeSize) {
    snapShow(node, Rect(0, 0, 0, 0), flash, nativeSize);
}

void YQSnapshotLayer::snapShow(const char* file, bool flash) {
    show(QZUtils::captureScreenFromFile(file), flash);
}

void YQSnapshotLayer::show(engine::Texture2D* texture, bool flash) {
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) {
        engine::Log::print(kTag, "show: no picture to show");
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    const Size win = director->getWinSize();
    const Size visible = director->getVisibleSize();
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    const bool portrait = win.height > win.width;

    // The old picture leaves before the new one is added, so at most one picture is a child.
    if (_picture) _picture->removeFromParentAndCleanup(true);
    _picture = engine::Sprite::createWithTexture(texture);
    addChild(_picture, kZPicture);

    // The frame takes the picture's aspect ratio, less a 15 (portrait) or 20 (landscape) point
    // margin along the free axis.
    const Size f = _frame->getContentSize();
    // Portrait fixes the width and derives the height. A 400 x 600 frame at width factor 2 with an
    // 800 x 1200 picture becomes 800 wide and 800 * 1.5 - 15 = 1185 high, so scaleY is 1.975. The
    // scales are set from the unscaled size, so repeated shows do not add up.
    if (portrait) {
        _frame->setScaleX(_scaleToWidth);
        _frame->setScaleY((f.width * _scaleToWidth * th / tw - 15) / f.height);
    } else {
        _frame->setScaleY(_scaleToHeight);
        _frame->setScaleX((f.height * _scaleToHeight * tw / th - 20) / f.width);
    }
    _frame->setPosition(Vec2(win.width / 2, win.height / 2));
    // Read only after scale and position are set, as everything below is placed from this box.
    const Rect frameBox = _frame->getBoundingBox();

    const float pictureScale = portrait ? visible.width / tw * 0.8f : visible.height / th * 0.775f;
    _picture->setScale(pictureScale);
    _picture->setAnchorPoint(Vec2(0.5f, 1));
    // Space between the frame's top and the picture's. In the portrait example the picture is 640
    // wide, so the margin is (800 - 32 - 640) * 0.5 = 64. In landscape 0.4 of the spare height
    // goes above, leaving the larger part for the buttons below.
    const float margin = portrait
                             ? (frameBox.size.width - 16 * _frame->getScaleX() - tw * pictureScale) * 0.5f
                             : (frameBox.size.height - th * pictureScale) * 0.4f;
    _picture->setPosition(Vec2(win.width / 2, frameBox.getMaxY() - margin));
    layoutButtons(frameBox, _picture->getBoundingBox(), portrait);

    // A frame larger than the visible area shrinks the whole viewer; a smaller picture after a
    // larger one gets its full size back.
    setScale(1);
    if (frameBox.size.width > visible.width)
        setScale(visible.width / frameBox.size.width);
    else if (frameBox.size.height > visible.height)
        setScale(visible.height / frameBox.size.height);

    // The layer must be visible before the flash starts, since the flash is its child.
    setVisible(true);
    if (flash)
        playCameraEffect();
    else
        setControlVisibleEnabled(true);
}

void YQSnapshotLayer::layoutButtons(const Rect& frameBox, const Rect& pictureBox, bool portrait) {
    if (_closeButton) {
        if (portrait) {
            _closeButton->setAnchorPoint(Vec2(1, 1));
            _closeButton->setPosition(Vec2(frameBox.getMaxX() - 5, frameBox.getMaxY()));
        } else {
            _closeButton->setAnchorPoint(Vec2(0.5f, 0.5f));
            _closeButton->setPosition(Vec2(frameBox.getMaxX() - 66 * _frame->getScaleX(),
                                           frameBox.getMaxY() - 42 * _frame->getScaleY()));
        }
    }
    if (_actionButtons.empty()) return;

    // Halfway between the picture's bottom and a 34-point margin above the frame's bottom.
    const float rowY = pictureBox.getMinY() -
                       (pictureBox.getMinY() - (frameBox.getMinY() + 34 * _frame->getScaleY())) * 0.5f;
    auto widthOf = [](const QZButton* b) { return b->getContentSize().width * b->getScaleX(); };
    if (_actionButtons.size() == 1) {
        QZButton* only = _actionButtons.front();
        // The button's right edge ends 20 points inside the picture's: with that edge at 720 and a
        // width of 100, the centre is at 650.
        only->setPosition(Vec2(pictureBox.getMaxX() - widthOf(only) / 2 - 20, rowY));
        return;
    }
    float total = 0;
    for (const QZButton* b : _actionButtons) total += widthOf(b);
    // Equal gaps between the buttons and at both ends: three buttons 80 wide under a picture 640
    // wide leave (640 - 240) / 4 = 100. From the picture's left edge the centres are at 140, 320
    // and 500.
    const float gap = (pictureBox.size.width - total) / static_cast<float>(_actionButtons.size() + 1);
    float x = frameBox.origin.x + (frameBox.size.width - pictureBox.size.width) / 2;
    for (QZButton* b : _actionButtons) {
        const float w = widthOf(b);
        x += gap + w / 2;
        b->setPosition(Vec2(x, rowY));
        x += w / 2;
    }
}

void YQSnapshotLayer::hide(bool notify) {
    if (_flash) {
        // The flash sequence ends by turning the controls on; left running, it would bring them
        // back after the viewer was hidden.
        _flash->stopAllActions();
        _flash->setVisible(false);
    }
    setControlVisibleEnabled(false);
    setVisible(false);
    if (notify && _closeButton && _onClick) {
        // The callback runs last, with the viewer already hidden, so it may show a new picture at
        // once. The reference keeps the layer alive should the callback release it.
        engine::RefPtr<YQSnapshotLayer> keep(this);
        _onClick(_closeButton, nullptr);
    }
}

void YQSnapshotLayer::setControlVisibleEnabled(bool on) {
    setEnabled(on, true);
    if (_closeButton) {
        _closeButton->setEnabled(on, true);
        _closeButton->setVisible(on);
    }
    for (QZButton* b : _actionButtons) {
        b->setEnabled(on, true);
        // The saved visibility wins over `on`: a button the scene hid before the first entry stays
        // hidden.
        b->setVisible(on && b->getSavedVisible());
    }
    _frame->setVisible(on);
    if (_picture) _picture->setVisible(on);
}

void YQSnapshotLayer::playCameraEffect() {
    // The flash sprite is made once and reused. If it cannot be made, the controls appear at once,
    // so the viewer still works.
    if (!_flash) {
        _flash = engine::Sprite::create(kFlashFile);
        if (!_flash) {
            engine::Log::print(kTag, "%s: the flash picture could not be loaded; no flash", kFlashFile);
            setControlVisibleEnabled(true);
            return;
        }
        _flash->setScale(1000);
        addChild(_flash, kZFlash);
    }
    const Size win = engine::Director::getInstance()->getWinSize();
    // The layer may be scaled down by show, so the window's centre is converted into its own
    // coordinates.
    _flash->setPosition(convertToNodeSpace(Vec2(win.width / 2, win.height / 2)));
    setControlVisibleEnabled(false);
    _flash->stopAllActions();
    // The previous run left the sprite hidden and faded out; both are reset before it plays again.
    _flash->setVisible(true);
    _flash->setOpacity(255);
    // Controls return 0.55 s after the start: 0.25 s of fading, then 0.3 s of waiting.
    _flash->runAction(engine::Sequence::create(
        engine::FadeOut::create(0.25f), engine::Hide::create(), engine::DelayTime::create(0.3f),
        engine::CallFunc::create([this]() { onCameraEffectEnded(); })));
}

void YQSnapshotLayer::onCameraEffectEnded() {
    setControlVisibleEnabled(true);
}

void YQSnapshotLayer::onButtonClick(engine::Node* node, QZTouchEvent* event) {
    engine::RefPtr<YQSnapshotLayer> keep(this);
    // Hides without notifying, because the next line reports the same click together with its
    // event.
    if (node && node->getTag() == kTagClose) hide(false);
    if (_onClick) _onClick(node, event);
}
