#pragma once
// The invitation card's signature dialog: a drawing canvas over the layout's "canvas" area that
// starts with the card's present signature, five pens ("color001" ... "color005"), "reset" to
// clear it, "close" to keep the old signature and "ok", whose picture flies spinning onto the
// card's signature place and becomes the new signature there. Opened on a P010_Inside, which it
// reaches as its parent. Main thread only.

#include "engine/base/Ref.h"
#include "game/shell/TipDialog.h"

namespace engine {
class Sprite;
}
class P010_Inside;
class QZCanvas;

class P010_Popup : public TipDialog {
  public:
    static constexpr const char* kLayoutFile = "game/json/p010_popup.json";
    static constexpr const char* kCanvasLayer = "canvas";
    static constexpr int kPenCount = 5;
    static constexpr float kPenSize = 0.25f;
    static constexpr int kZInParent = 1000;
    // Where the new signature waits in the layout, and its flying copy in the scene.
    static constexpr int kZPictureInLayout = 999;
    static constexpr int kZFlyingCopy = 1000;
    static constexpr float kFlySeconds = 0.5f;
    static constexpr float kFlyDegrees = 3600;
    static constexpr float kFlyScale = 0.1f;

    // Autoreleased, not shown; null (logged) when the layout or the canvas cannot be made.
    // `sprite` (the current signature, may be null) is drawn into the canvas once.
    static P010_Popup* creatByOldSprite(engine::Sprite* sprite);
    // creatByOldSprite, added to `parent` at z 1000 and shown with the zoom; null when it failed.
    static P010_Popup* showPopup(engine::Node* parent, engine::Sprite* sprite);

    bool init(engine::Sprite* sprite);
    using TipDialog::init;

    QZCanvas* getCanvas() const { return _canvas; }
    // The pen of number 1 ... 5 at kPenSize; another number or a missing picture keeps the pen.
    void choosePen(int number);
    void onClickReset(engine::Node* node, QZTouchEvent* event);
    void onClickCloseButton(engine::Node* node, QZTouchEvent* event);
    void onClickOk(engine::Node* node, QZTouchEvent* event);

  private:
    void initButtons();
    // The card scene that opened the dialog, or null.
    P010_Inside* inside() const;
    // A new sprite showing the canvas's picture upright, or null.
    engine::Sprite* canvasPicture() const;

    QZCanvas* _canvas = nullptr;  // child of the layout
    engine::RefPtr<engine::Sprite> _oldSprite;
};
