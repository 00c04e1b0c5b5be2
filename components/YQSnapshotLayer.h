#pragma once
// The screenshot viewer: a captured picture of the running scene inside the frame
// "snapshotBg.png", a close button (tag 3104), a row of action buttons under the picture and a
// camera flash ("snapshotEffect.png") when the picture appears. While shown it swallows every
// touch of the window and answers the back key as its close button would.
//
// Created hidden and disabled; snapShow shows it (controls hidden during the flash, then visible
// and enabled); hide hides it again, ready for the next snapShow, which replaces the picture. It
// stays in its scene for the scene's life. Main thread only.

#include <functional>
#include <vector>

#include "engine/math/Rect.h"
#include "framework/nodes/QZLayer.h"

namespace engine {
class Sprite;
class Texture2D;
}  // namespace engine
class QZButton;

class YQSnapshotLayer : public QZLayer {
  public:
    static constexpr int kTagClose = 3104;
    static constexpr int kZFrame = 0;
    static constexpr int kZPicture = 1;
    static constexpr int kZButtons = 2;
    static constexpr int kZFlash = 10010;
    static constexpr const char* kFrameFile = "snapshotBg.png";
    static constexpr const char* kFlashFile = "snapshotEffect.png";

    using ClickCallback = std::function<void(engine::Node*, QZTouchEvent*)>;

    // Autoreleased; null (logged) when the layer or the frame picture cannot be made.
    static YQSnapshotLayer* create(const ClickCallback& callback);
    bool init(const ClickCallback& callback);
    using QZLayer::init;

    // A button (child at z-order 2, the layer's global z-order) whose click goes to onButtonClick;
    // tag 3104 makes it the close button, any other tag appends it to the action row. A non-zero
    // x or y places it; the row layout of show() places the others. The suffixes are kept as
    // pointers (use literals). Disabled until the viewer shows. Null (logged) on failure.
    QZButton* addButton(const char* file, int tag, float scale, float x, float y, const char* suffix,
                        const char* suffix2, int touchPriority);

    // Captures `node` within `rect` (design units; empty: the whole visible area) with
    // QZUtils::captureScreen and shows the picture.
    void snapShow(engine::Node* node, const engine::Rect& rect, bool flash, bool nativeSize);
    void snapShow(engine::Node* node, bool flash, bool nativeSize);
    // Shows the picture of an image file.
    void snapShow(const char* file, bool flash);
    // Lays the viewer out around `texture` (pixels) and shows it. A null texture is logged and
    // nothing is shown.
    void show(engine::Texture2D* texture, bool flash);
    // Hides the layer and its controls; with notify, the click callback receives the close button
    // (when there is one) and no event, as a click on it would.
    void hide(bool notify);
    void setControlVisibleEnabled(bool on);

    void setScaleToWidth(float scale) { _scaleToWidth = scale; }
    void setScaleToHeight(float scale) { _scaleToHeight = scale; }
    float getScaleToWidth() const { return _scaleToWidth; }
    float getScaleToHeight() const { return _scaleToHeight; }
    engine::Sprite* getSnapshotSprite() const { return _picture; }
    engine::Sprite* getFrameSprite() const { return _frame; }
    engine::Sprite* getFlashSprite() const { return _flash; }
    QZButton* getCloseButton() const { return _closeButton; }
    const std::vector<QZButton*>& getActionButtons() const { return _actionButtons; }
    void setOnButtonClick(const ClickCallback& callback) { _onClick = callback; }

    void playCameraEffect();
    void onCameraEffectEnded();
    void onButtonClick(engine::Node* node, QZTouchEvent* event);

    // On the first entry each action button's visibility becomes its saved visibility, so a
    // button the scene hid before then stays hidden whenever the controls show.
    void onEnter() override;

  protected:
    // Places the close button and the action row around the frame box B and the picture box P.
    void layoutButtons(const engine::Rect& frameBox, const engine::Rect& pictureBox, bool portrait);

    float _scaleToWidth = 1;
    float _scaleToHeight = 1;
    bool _firstEntry = false;
    engine::Sprite* _picture = nullptr;     // child, or null
    engine::Sprite* _flash = nullptr;       // child once made
    engine::Sprite* _frame = nullptr;       // child
    QZButton* _closeButton = nullptr;       // child, or null
    std::vector<QZButton*> _actionButtons;  // children, in the order added
    ClickCallback _onClick;
};
