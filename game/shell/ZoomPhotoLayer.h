#pragma once
// One photo of the photo wall, dragged and pinch-zoomed (0.75 ... 1.6) inside its frame: it moves
// or zooms only as far as it still covers the move area (the frame grown by 15 points on every
// side), and it takes touches only inside its clip area (set by the owner in the parent's
// space). A slot whose file is missing or damaged shows the placeholder; dragging and zooming
// still apply. Main thread only.

#include "engine/math/Rect.h"
#include "framework/nodes/QZLayer.h"

class QZSprite;

class ZoomPhotoLayer : public QZLayer {
  public:
    static constexpr float kMinZoom = 0.75f;
    static constexpr float kMaxZoom = 1.6f;

    // The photo of wall frame `slot` (GameManager's "showPhotos" + slot). Autoreleased; null only
    // when the layer cannot initialise.
    static ZoomPhotoLayer* create(int slot);
    virtual bool init(int slot);
    using QZLayer::init;

    // The rectangle (parent space) the photo must keep covered.
    void setMoveArea(const engine::Rect& area) { _moveArea = area; }
    const engine::Rect& getMoveArea() const { return _moveArea; }
    bool checkLayerInView(const engine::Vec2& position, float scale) const;
    // One zoom step for the finger distance `distance`; true when applied.
    bool scaleNodeFromZoom(double distance);
    QZSprite* getPhotoSprite() const { return _photo; }
    // True when the last proposed move was refused.
    bool isMoveRefused() const { return _moveRefused; }

    // Only inside the clip area, and not while a pinch runs.
    bool doEventTouchAble(engine::Node* node, QZTouchEvent* event) override;
    // Moves the layer itself when the move area stays covered; always false.
    bool doEventWillMoveTo(engine::Node* node, QZTouchEvent* event) override;
    // A lifted finger neither flings the photo nor calls back.
    void doEventTouchEnded(engine::Node* /*node*/, QZTouchEvent* /*event*/) override {}
    // A second finger inside the clip area starts a pinch.
    void touchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void touchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void touchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

  private:
    // Whether a parent-space point lies in the clip area (anywhere while there is none).
    bool inClipArea(const engine::Vec2& parentPoint) const;

    engine::Size _windowSize;
    QZSprite* _photo = nullptr;  // child
    bool _moveRefused = false;
    engine::Rect _moveArea;
};
