#pragma once
// A layout layer larger than the window that the player drags around, optionally pinch-zooms and
// flings with a short swipe, and that never lets the window show anything outside it. The hub's
// map of rooms is one, restricted to vertical movement without zoom.
//
// Idle <-> dragged (one finger) -> flinging (action 8996, 0.5 s) -> idle; a new touch stops a
// fling. Two fingers: a pinch runs from the second finger until a finger lifts (anchor back to the
// middle), and such a gesture never ends in a click or a fling. A move, fling or zoom that would
// uncover the window is dropped. Main thread only.

#include "framework/layout/QZLayerJson2x.h"

class ZoomLayer : public QZLayerJson2x {
  public:
    static constexpr int kFlingActionTag = 8996;
    static constexpr float kDefaultMinY = 80;

    // Reads the layout; null (logged) when it cannot be loaded.
    static ZoomLayer* create(const char* file);

    // The layout, then: window size and visible origin stored; dragged by relative moves,
    // pinch-zoomable, not swallowing, without press effect; anchor (0.5, 0.5) used for
    // positioning, at the window's centre.
    bool initFromJsonFile(const char* file) override;

    // Whether the layer at `position` with `scale` still covers the window: all four edges with
    // horizontal moves or while zooming; otherwise bottom and top, and position y >= minimum y.
    bool checkLayerInView(const engine::Vec2& position, float scale, bool zooming) const;
    // One zoom step for the finger distance `distance`; true when applied.
    bool scaleNodeFromZoom(double distance);
    // Bounds of the position at the current scale (the fling's clamps).
    float getMaxXFromScale() const;
    float getMinXFromScale() const;
    float getMaxYFromScale() const;
    float getMinYFromScale() const;
    // The flings at the end of a swipe shorter than 300 ms and longer than 30 points.
    void playHorMoveActionWhenTouchEnded(engine::Node* node, QZTouchEvent* event);
    void playNotHorMoveActionWhenTouchEnded(engine::Node* node, QZTouchEvent* event);

    virtual float getMinY() const { return _minY; }
    virtual void setMinY(float y) { _minY = y; }

    // --- the touch pipeline ---
    // The two-finger handlers need the all-at-once listener even while zoom is off, so that a
    // second finger still cancels the gesture's click and fling.
    void autoAddTouchEventListener() override;
    // Refused while a pinch runs; otherwise a running fling stops and the touch is taken.
    bool doEventTouchAble(engine::Node* node, QZTouchEvent* event) override;
    // Moves the layer itself when the window stays covered; always false.
    bool doEventWillMoveTo(engine::Node* node, QZTouchEvent* event) override;
    // The fling, unless the touch was a click or part of a pinch.
    void doEventTouchEnded(engine::Node* node, QZTouchEvent* event) override;
    void touchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void touchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void touchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    // The fling factor: the integer quotient 200 / t for 0 < t < 300 ms, else no fling (-1).
    static float flingFactor(int64_t elapsedMs);

  private:
    void runFling(const engine::Vec2& target);

    engine::Size _windowSize;
    float _visibleOriginX = 0;
    float _visibleOriginY = 0;
    float _minY = kDefaultMinY;
    // Set by a second finger, cleared by the next first touch: the gesture ends without a fling.
    bool _gesturePinched = false;
};
