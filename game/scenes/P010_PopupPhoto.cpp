/*
 * Asks where a photo for the card cover should come from and passes the request on to the device.
 * The album and camera handlers close the dialog and then start the picker with the scene's own
 * answer callback, so the result bypasses this dialog. The close button reports to the scene
 * itself, with no picture. Each handler first checks isOpen(), so one dialog gives one answer.
 */
#include "game/scenes/P010_PopupPhoto.h"

#include "framework/layout/QZLayerJson.h"
#include "framework/utils/QZUtils.h"
#include "game/scenes/P010_Cover.h"
#include "game/shell/Common.h"

using engine::Node;

P010_PopupPhoto* P010_PopupPhoto::creat(P010_Cover* scene) {
    return engine::createAndInit<P010_PopupPhoto>(scene);
}

P010_PopupPhoto* P010_PopupPhoto::showPopup(P010_Cover* scene) {
    if (!scene) return nullptr;
    P010_PopupPhoto* dialog = creat(scene);
    if (!dialog) return nullptr;
    scene->addChild(dialog, 1000);
    dialog->show(kYQModalDialogAnimationZoom);
    return dialog;
}

bool P010_PopupPhoto::init(P010_Cover* scene) {
    _scene = scene;
    if (!TipDialog::init(kLayoutFile)) return false;
    if (QZBase* photo = _layout->getSubBase("photo"))
        photo->setOnClick([this](Node* n, QZTouchEvent* e) { onClickPhoto(n, e); });
    if (QZBase* camera = _layout->getSubBase("camera"))
        camera->setOnClick([this](Node* n, QZTouchEvent* e) { onClickCamera(n, e); });
    if (QZBase* close = _layout->getSubBase("close")) {
        close->nodeInstance()->setTag(kTagClose);
        close->setOnClick([this](Node* n, QZTouchEvent* e) { onClickCloseButton(n, e); });
    }
    return true;
}

// A closing dialog has its content disabled: a second tap asks nothing more.
bool P010_PopupPhoto::isOpen() const {
    return _content && _content->isEnabled();
}

void P010_PopupPhoto::onClickPhoto(Node* node, QZTouchEvent* event) {
    if (!isOpen()) return;
    Common::sound.play("Common:button");
    // Copied to a local so that nothing after onClickClose has to read a member of the closing
    // dialog.
    P010_Cover* scene = _scene;
    onClickClose(node, event);
    if (scene) QZUtils::selectPhotoFromDeviceAlbum(kAlbumTag, scene->pictureAnswer(), false);
}

void P010_PopupPhoto::onClickCamera(Node* node, QZTouchEvent* event) {
    if (!isOpen()) return;
    Common::sound.play("Common:button");
    P010_Cover* scene = _scene;
    onClickClose(node, event);
    if (scene) QZUtils::selectPhotoFromDeviceCamera(kCameraTag, scene->pictureAnswer(), false);
}

void P010_PopupPhoto::onClickCloseButton(Node* node, QZTouchEvent* event) {
    if (!isOpen()) return;
    Common::sound.play("Common:button");
    // The scene hears of the refusal here because no picker is started that could answer it.
    if (_scene) _scene->showCameraCallBack(0, nullptr);
    onClickClose(node, event);
}
