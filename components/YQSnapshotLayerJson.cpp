/*
 * Shows a picture inside a layout loaded from a file, as a modal dialog. init puts the texture
 * into the node "pic", lets fitToPicture reshape "mainLayer" to the picture's proportions, and
 * hands the layout to YQModalDialog. Appearing and closing are driven by the layout's own
 * timelines "aniFlash", "aniShow" and "aniClose", chained by playThen, with the mask timed to
 * match. Button clicks and the closing of the dialog are both reported to the callback given to
 * setOnButtonClick, which needs the layout from a successful init.
 */
#include "components/YQSnapshotLayerJson.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Label.h"
#include "engine/render/Texture2D.h"
#include "framework/layout/QZActionTimeline.h"
#include "framework/layout/QZLayerJson2x.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kTag = "YQSnapshotLayerJson";
constexpr const char* kButtonPrefix = "button";

// Plays `name` once and runs `then` at its last frame; a timeline the layout lacks (or of no
// length) goes straight on, so a bare layout still shows and closes.
void playThen(QZLayerJson2x* layout, const char* name, const std::function<void()>& then) {
    if (layout->getAnimationDuration(name) > 0) {
        if (QZActionTimeline* timeline = layout->playAnimation(name, true, false, nullptr, nullptr)) {
            timeline->setLastFrameCallFunc(then);
            return;
        }
    }
    then();
}

}  // namespace

YQSnapshotLayerJson* YQSnapshotLayerJson::create(const char* layoutFile, engine::Texture2D* texture) {
    return engine::createAndInit<YQSnapshotLayerJson>(layoutFile, texture);
}

// Creates the viewer, adds it to `parent` (null: the running scene) and shows it. Returns null
// when the viewer cannot be made or no scene is running.
YQSnapshotLayerJson* YQSnapshotLayerJson::snapShow(const char* layoutFile, engine::Texture2D* texture,
                                                   Node* parent, int zOrder) {
    YQSnapshotLayerJson* viewer = create(layoutFile, texture);
    if (!viewer) return nullptr;
    if (!parent) parent = engine::Director::getInstance()->getRunningScene();
    if (!parent) {
        engine::Log::print(kTag, "snapShow: no scene to show the viewer on");
        return nullptr;
    }
    parent->addChild(viewer, zOrder);
    // The zoom type has no effect on the animation, since doShowAnimation ignores its argument and
    // plays the layout's timelines.
    viewer->show(kYQModalDialogAnimationZoom);
    return viewer;
}

YQSnapshotLayerJson* YQSnapshotLayerJson::snapShow(const char* layoutFile, const char* imageFile) {
    // A file that yields no texture needs no check here: init logs the missing picture and fails.
    return snapShow(layoutFile, QZUtils::captureScreenFromFile(imageFile), nullptr, 0);
}

bool YQSnapshotLayerJson::init(const char* layoutFile, engine::Texture2D* texture) {
    const char* file = layoutFile ? layoutFile : "(null)";
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) {
        engine::Log::print(kTag, "%s: no picture to show", file);
        return false;
    }
    _layout = QZLayerJson2x::create(layoutFile);
    if (!_layout) return false;  // the reader logged why
    Node* pic = _layout->getSubNode("pic");
    if (!pic) {
        engine::Log::print(kTag, "%s: the layout has no node \"pic\"", file);
        _layout = nullptr;
        return false;
    }
    const Size win = engine::Director::getInstance()->getWinSize();
    _layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    _layout->setIgnoreAnchorPointForPosition(false);
    _layout->setPosition(Vec2(win.width / 2, win.height / 2));

    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    _picture = QZSprite::createWithTexture(texture);
    _picture->setAnchorPoint(Vec2(0, 0));
    // The capture is opaque: drawn as it is, without blending into what lies below.
    _picture->setBlendFunc(engine::BlendFunc::disable());
    _picture->setOpacityModifyRGB(true);
    const Size picSize = pic->getContentSize();
    // Fills "pic" exactly, even if that distorts the picture for now: 1600 x 900 pixels in a 400 x
    // 300 node give scales of 0.25 and 0.333. fitToPicture evens this out by stretching the main
    // layer.
    _picture->setScaleX(picSize.width / tw);
    _picture->setScaleY(picSize.height / th);
    pic->addChild(_picture);

    fitToPicture(tw, th);

    // The close node is optional; a layout without it still loads. Its click only closes the
    // dialog, and doEventClosed does the reporting.
    if (QZBase* closeNode = _layout->getSubBase("close")) {
        closeNode->nodeInstance()->setTag(kTagClose);
        closeNode->setOnClick([this](Node*, QZTouchEvent*) { close(-1); });
    }
    return YQModalDialog::init(_layout, true);
}

void YQSnapshotLayerJson::fitToPicture(float tw, float th) {
    Node* main = _layout->getSubNode("mainLayer");
    Node* pic = _layout->getSubNode("pic");
    if (main && pic && pic->getContentSize().width > 0 && pic->getContentSize().height > 0) {
        const Size p = pic->getContentSize();
        // > 1: the picture is wider than the "pic" area; the layout widens, else it grows taller.
        const float stretch = (tw / th) / (p.width / p.height);
        const bool wide = stretch >= 1;
        if (wide)
            main->setScaleX(main->getScaleX() * stretch);
        else
            main->setScaleY(main->getScaleY() / stretch);
        for (int i = 0; i < _layout->getSubNodeCount(); ++i) {
            const std::string name = _layout->getSubKeyByIndex(i);
            // The close node and the buttons get the inverse scale, so they keep their shape
            // inside the stretched layer: with a stretch of 0.5 the layer doubles in height and a
            // button's scaleY is halved.
            if (name != "close" && !QZUtils::startWith(name, kButtonPrefix)) continue;
            Node* node = _layout->getSubNodeByIndex(i);
            if (!node) continue;
            if (wide)
                node->setScaleX(node->getScaleX() / stretch);
            else
                node->setScaleY(node->getScaleY() * stretch);
        }
    }
    Node* bg = _layout->getSubNode("bg");
    if (!main || !bg) return;
    // Measured after the stretching, which may have pushed the background past the visible area.
    // Both axes then shrink by one factor, keeping the proportions: 1200 points in a visible width
    // of 960 give 0.8.
    const Rect box = QZUtils::calculateAABBInWorld(bg);
    const Size visible = engine::Director::getInstance()->getVisibleSize();
    if (box.size.width > visible.width)
        main->setScale(main->getScaleX() * visible.width / box.size.width,
                       main->getScaleY() * visible.width / box.size.width);
    else if (box.size.height > visible.height)
        main->setScale(main->getScaleX() * visible.height / box.size.height,
                       main->getScaleY() * visible.height / box.size.height);
}

// Gives the callback to the nodes whose name starts with "button" and keeps it for doEventClosed.
// The "close" node does not match the prefix, so it keeps its handler from init.
void YQSnapshotLayerJson::setOnButtonClick(const ClickCallback& callback) {
    _onClick = callback;
    for (int i = 0; i < _layout->getSubNodeCount(); ++i) {
        if (!QZUtils::startWith(_layout->getSubKeyByIndex(i), kButtonPrefix)) continue;
        Node* node = _layout->getSubNodeByIndex(i);
        QZBase* button = QZBase::convertToQZBase(node);
        if (!button) continue;
        button->setEffectOpacity(128);
        button->setOnClick(callback);
        if (node->getChildrenCount() == 0) continue;
        // The touch area covers the button and its first child: a button spanning 0 to 100 with a
        // child reaching 140 reacts up to 140. It is computed once, from the positions at this
        // call.
        const Rect own = QZUtils::calculateAABBInWorld(node);
        const Rect first = QZUtils::calculateAABBInWorld(node->getChildren().front());
        button->setCustomizeTouchRect(own.unionWithRect(first), false);
    }
}

void YQSnapshotLayerJson::setButtonLabelString(const char* labelName, const char* text) {
    engine::Label* label = _layout->getSubLabel(labelName);
    if (!label) {
        engine::Log::print(kTag, "no label \"%s\" in the viewer", labelName ? labelName : "(null)");
        return;
    }
    label->setString(text ? text : "");
}

// Reports the closing as a click on the close node, with a null event. The node is null too when
// the layout has no "close", so the callback must allow for that.
void YQSnapshotLayerJson::doEventClosed() {
    YQModalDialog::doEventClosed();
    if (_onClick) _onClick(_layout->getSubNode("close"), nullptr);
}

// Runs in three steps: the flash without a mask, then the mask together with "aniShow", then
// onDialogShown. A missing timeline passes straight to the next step.
void YQSnapshotLayerJson::doShowAnimation(int /*type*/) {
    _layout->setVisible(true);
    playThen(_layout, "aniFlash", [this]() {
        // Set before the mask starts, so that it fades in over the length of "aniShow".
        setMaskDuration(_layout->getAnimationDuration("aniShow"));
        YQModalDialog::doShowMaskLayer();
        playThen(_layout, "aniShow", [this]() { onDialogShown(); });
    });
}

void YQSnapshotLayerJson::doCloseAnimation(int /*type*/) {
    setMaskDuration(_layout->getAnimationDuration("aniClose"));
    YQModalDialog::doHideMaskLayer();
    playThen(_layout, "aniClose", [this]() {
        // Removal waits another 0.1 s in an action, so the viewer is not taken down from within
        // its own timeline's callback. Without removal it is only hidden and stays with its
        // parent.
        if (_removeOnClose)
            runAction(
                engine::Sequence::create(engine::DelayTime::create(0.1f), engine::RemoveSelf::create(true)));
        else
            setVisible(false);
    });
}
