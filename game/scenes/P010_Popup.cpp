/*
 * Lets the player draw on a canvas laid over a layout area and hands the drawing back to the card
 * scene. init() builds the canvas, draws the present signature into it, picks pen 1 and wires the
 * buttons, so showPopup() only has to add and show a finished dialog. On ok the canvas's picture
 * becomes two sprites, one waiting in the scene's layout and one flying, and the scene takes the
 * first when the flight ends. The scene is found through getParent(), so the dialog must be a
 * child of a P010_Inside for its result to arrive.
 */
#include "game/scenes/P010_Popup.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/painting/QZCanvas.h"
#include "framework/painting/QZPen.h"
#include "framework/utils/QZUtils.h"
#include "game/scenes/P010_Inside.h"
#include "game/shell/Common.h"

using engine::Node;
using engine::Vec2;

namespace {

const char* const kTag = "P010_Popup";

}  // namespace

P010_Popup* P010_Popup::creatByOldSprite(engine::Sprite* sprite) {
    return engine::createAndInit<P010_Popup>(sprite);
}

P010_Popup* P010_Popup::showPopup(Node* parent, engine::Sprite* sprite) {
    if (!parent) return nullptr;
    P010_Popup* dialog = creatByOldSprite(sprite);
    if (!dialog) return nullptr;
    parent->addChild(dialog, kZInParent);
    dialog->show(kYQModalDialogAnimationZoom);
    return dialog;
}

bool P010_Popup::init(engine::Sprite* sprite) {
    if (!TipDialog::init(kLayoutFile)) return false;
    Node* area = _layout->getSubNode(kCanvasLayer);
    if (!area || !area->getParent()) {
        engine::Log::print(kTag, "no \"%s\" in %s", kCanvasLayer, kLayoutFile);
        return false;
    }
    // The layout node only marks a place, a size and a z order: the canvas takes all three and the
    // node stays hidden.
    area->setVisible(false);
    const engine::Size size = area->getContentSize();
    _canvas = QZCanvas::create(size.width, size.height);
    if (!_canvas) return false;
    // The area may sit inside a nested node, so its position goes through world space before it is
    // used in the layout, the canvas's parent.
    _canvas->setPosition(
        _layout->convertToNodeSpace(area->getParent()->convertToWorldSpace(area->getPosition())));
    _canvas->setTouchDrawEnabled(true);
    _canvas->setOnTouchDrawing([](QZCanvas*, engine::Touch*) { Common::playSound("P010:013"); });
    _layout->addChild(_canvas, area->getLocalZOrder());

    _oldSprite = sprite;
    if (sprite) {
        // Drawn at its own size, centred; a node visited into the canvas takes only its own
        // transform, and an upright picture lands upright in the canvas's picture.
        const Vec2 position = sprite->getPosition();
        const float scaleX = sprite->getScaleX();
        const float scaleY = sprite->getScaleY();
        // The node drawn here is the signature shown on the card, so its position and both scales
        // are put back afterwards. Without the scale of 1, a signature shown at 0.1 would land in
        // the canvas at a tenth of its size.
        sprite->setScale(1);
        _canvas->drawSprite(sprite, Vec2(size.width / 2, size.height / 2));
        sprite->setPosition(position);
        sprite->setScaleX(scaleX);
        sprite->setScaleY(scaleY);
    }
    choosePen(1);
    initButtons();
    return true;
}

void P010_Popup::initButtons() {
    for (int number = 1; number <= kPenCount; ++number) {
        const std::string name = QZUtils::stringAddInt("color", number, 3);
        if (QZBase* button = _layout->getSubBase(name.c_str()))
            button->setOnClick([this, number](Node*, QZTouchEvent*) {
                Common::playSound("Common:button");
                choosePen(number);
            });
    }
    if (QZBase* reset = _layout->getSubBase("reset"))
        reset->setOnClick([this](Node* n, QZTouchEvent* e) { onClickReset(n, e); });
    if (QZBase* close = _layout->getSubBase("close")) {
        // The back key and a tap beside the dialog press it too.
        close->nodeInstance()->setTag(kTagClose);
        close->setOnClick([this](Node* n, QZTouchEvent* e) { onClickCloseButton(n, e); });
    }
    if (QZBase* ok = _layout->getSubBase("ok"))
        ok->setOnClick([this](Node* n, QZTouchEvent* e) { onClickOk(n, e); });
}

void P010_Popup::choosePen(int number) {
    if (!_canvas || number < 1 || number > kPenCount) return;
    QZPen* pen = QZPen::create(P010_Inside::penPicture(number));
    if (!pen) return;
    pen->setPenSize(kPenSize);
    _canvas->setPen(pen);
}

P010_Inside* P010_Popup::inside() const {
    // The cast gives null without a parent or under another kind of node; close and ok then only
    // shut the dialog.
    return dynamic_cast<P010_Inside*>(getParent());
}

// Each call makes a separate sprite over the same render texture. onClickOk needs two, because a
// node can have only one parent.
engine::Sprite* P010_Popup::canvasPicture() const {
    engine::RenderTexture* render = _canvas ? _canvas->getRender() : nullptr;
    engine::Sprite* picture = render ? engine::Sprite::createWithTexture(render->getTexture()) : nullptr;
    if (!picture) return nullptr;
    // As the render texture shows it: its rows run bottom-up.
    picture->setFlippedY(true);
    // Colours in the canvas are already multiplied by their alpha; plain alpha blending would
    // multiply them again and darken soft stroke edges.
    picture->setBlendFunc(engine::BlendFunc::alphaPremultiplied());
    return picture;
}

void P010_Popup::onClickReset(Node*, QZTouchEvent*) {
    Common::playSound("P010:015");
    // Zero alpha leaves the canvas transparent. _oldSprite is not touched, so close still keeps
    // the earlier signature after a reset.
    if (_canvas) _canvas->clear(0, 0, 0, 0);
}

void P010_Popup::onClickCloseButton(Node* node, QZTouchEvent* event) {
    if (!_content || !_content->isEnabled()) return;
    Common::playSound("Common:button");
    // Runs before onClickClose, while getParent() still leads to the scene.
    if (P010_Inside* scene = inside()) scene->changeSignature(_oldSprite.get());
    onClickClose(node, event);
}

void P010_Popup::onClickOk(Node* node, QZTouchEvent* event) {
    if (!_content || !_content->isEnabled()) return;
    Common::playSound("Common:button");
    P010_Inside* scene = inside();
    QZLayerJson* layout = scene ? scene->getLayerJson() : nullptr;
    engine::Sprite* picture = layout ? canvasPicture() : nullptr;
    engine::Sprite* copy = picture ? canvasPicture() : nullptr;
    if (picture && copy) {
        // The picture waits unseen in the card's layout while its copy flies to its place.
        picture->setVisible(false);
        layout->addChild(picture, kZPictureInLayout);
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        copy->setPosition(scene->convertToNodeSpace(Vec2(window.width / 2, window.height / 2)));
        scene->addChild(copy, kZFlyingCopy);
        Common::playSound("P010:024");
        // Hidden at once, so that the drawing is not seen both in the canvas and in the flying
        // copy.
        _canvas->setVisible(false);
        const Vec2 place = scene->convertToNodeSpace(scene->getSignaturePosition());
        // Turn, shrink and move run side by side for 0.5 s, slow at first and fast at the end;
        // 3600 degrees are ten full turns. The actions run on the copy, a child of the scene, so
        // they do not depend on the closing dialog. The signature is handed over before the copy
        // removes itself, which leaves no gap between the two.
        copy->runAction(engine::Sequence::create(
            engine::EaseExponentialIn::create(
                engine::Spawn::create({engine::RotateTo::create(kFlySeconds, kFlyDegrees),
                                       engine::ScaleTo::create(kFlySeconds, kFlyScale),
                                       engine::MoveTo::create(kFlySeconds, place)})),
            engine::CallFunc::create([scene, picture] { scene->changeSignature(picture); }),
            engine::RemoveSelf::create(true)));
    }
    onClickClose(node, event);
}
