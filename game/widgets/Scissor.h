#pragma once
// The garland's scissors: the layout's "cut" skeleton, dragged by the finger. While it moves, each
// leaf whose touch node meets the layout's "cutLayer" is snipped (one per cut animation) and falls.
// It rises into view after the intro, floats while free, and sinks away once the last leaf is cut
// and the finger lets go; then the swipe takes over. The scissors' parent is the garland scene,
// whose finger hint they start and stop. Main thread.

#include <functional>

#include "framework/nodes/QZLayer.h"

class GarlandLayer;
class PBase;
class QZLayerJson;
class QZSkeletonAnimation;
class QZTouchEvent;
struct MarkLeaf;

class Scissor : public QZLayer {
  public:
    // Null (logged) when the layout has no "cut" skeleton.
    static Scissor* create(QZLayerJson* layout, GarlandLayer* garland);
    virtual bool init(QZLayerJson* layout, GarlandLayer* garland);
    using QZLayer::init;
    void onEnterTransitionDidFinish() override;

    // Rises in after `delay` (true) or sinks away and hands over to the swipe (false).
    void setStaticCutVisible(bool visible, float delay);
    // True when the cut animation on track 0 has come to its end (or none plays).
    bool isCutFinished() const;
    // The cut leaf's picture falls, swinging, and its slot on the garland fades out.
    void runActionTip(MarkLeaf* leaf);
    // Pulses the node's saved scale twice, then floats it and runs `call`.
    void playAniWithCall(engine::Node* node, const std::function<void()>& call);

    bool onTouchAble(engine::Node* node, QZTouchEvent* event);
    bool OnWillMoveTo(engine::Node* node, QZTouchEvent* event);
    void onTouchEnded(engine::Node* node, QZTouchEvent* event);

    QZSkeletonAnimation* getCut() const { return _cut; }

  private:
    void initCut();
    void floatForever();
    void startFingerHint();
    PBase* scene() const;

    QZSkeletonAnimation* _cut = nullptr;  // the layout's
    GarlandLayer* _garland = nullptr;     // not owned
    QZLayerJson* _layout = nullptr;       // not owned
};
