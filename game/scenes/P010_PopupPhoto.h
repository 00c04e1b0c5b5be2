#pragma once
// The photo source dialog of the card cover (game 16): "photo" asks the device album, "camera"
// the device camera, each closing the dialog first; the picker's answer goes to the cover scene
// that opened it. "close" tells the scene that no picture comes. Main thread only.

#include "game/shell/TipDialog.h"

class P010_Cover;

class P010_PopupPhoto : public TipDialog {
  public:
    static constexpr const char* kLayoutFile = "game/json/p010_shoot.json";
    static constexpr int kAlbumTag = 1;
    static constexpr int kCameraTag = 2;

    // Autoreleased; null (logged) when the layout cannot be loaded. `scene` must outlive the
    // dialog (it is the dialog's parent).
    static P010_PopupPhoto* creat(P010_Cover* scene);
    // Creates the dialog, adds it to `scene` at z 1000 and shows it zooming in; null when it could
    // not be made.
    static P010_PopupPhoto* showPopup(P010_Cover* scene);

    bool init(P010_Cover* scene);
    using TipDialog::init;

    void onClickPhoto(engine::Node* node, QZTouchEvent* event);
    void onClickCamera(engine::Node* node, QZTouchEvent* event);
    void onClickCloseButton(engine::Node* node, QZTouchEvent* event);

  private:
    bool isOpen() const;
    P010_Cover* _scene = nullptr;  // the parent
};
