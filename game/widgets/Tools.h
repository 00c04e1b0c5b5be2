#pragma once
// The snow shovel and the rubbish box of the snowman scene, companion of the Snowman layer. The
// shovel (layout skeleton "shovel") is dragged onto the drift to dig ("aniSnow01", the drift
// shrinks by 0.05) and released over the pile ("shovelLayer" meeting "snowman005") to pour
// ("aniSnow02" at "pourPoint", which then rises 80, and Snowman::makeSnowman); released anywhere
// else it spills the snow back (the drift regains its 0.05, never above 1). After the fifth pour it
// slides out and the glove gesture shows. The box ("box", its shadow "box_s" follows it) slides in
// when the snowman is finished and out when the cleaning ends; neither slide-out reads its delay.
//
//   shovel: hidden -> sliding in -> ready -> dragged -> loaded -> pouring | spilling -> ready ...
//           -> (5th pour) sliding out, removed
//
// Finger hints go to the scene (the Snowman layer's). Main thread only.

#include <functional>

#include "engine/math/Vec2.h"
#include "framework/nodes/QZLayer.h"

namespace engine {
class FiniteTimeAction;
class Node;
}  // namespace engine
class PBase;
class QZLayerJson;
class QZSkeletonAnimation;
class QZSprite;
class QZTouchEvent;
class Snowman;

class Tools : public QZLayer {
  public:
    static constexpr float kDriftStep = 0.05f;
    static constexpr float kPourRise = 80.0f;
    static constexpr float kPourTimeScale = 2.5f;

    // Autoreleased; null (logged) when the layout lacks "shovel" or "box", or without a snowman.
    static Tools* create(QZLayerJson* layout, Snowman* snowman);

    ~Tools() override;
    virtual bool init(QZLayerJson* layout, Snowman* snowman);
    void onEnterTransitionDidFinish() override;

    // Null once the shovel has left.
    virtual QZSkeletonAnimation* getShovel() const { return _shovel; }
    virtual void setShovel(QZSkeletonAnimation* shovel) { _shovel = shovel; }
    // Null once the box has left.
    virtual QZSprite* getBox() const { return _box; }
    virtual void setBox(QZSprite* box) { _box = box; }

    void setShovelVisible(bool show, float delay);
    void setBoxVisible(bool show, float delay);
    // The arrival pulse of a tool (x 1.1 twice), then floating, then `then`.
    void playAniWithCall(engine::Node* node, engine::FiniteTimeAction* then);
    bool isShovelFinished() const;

    bool isLoaded() const { return _loaded != 0; }
    bool isHeld() const { return _held; }
    bool hasDug() const { return _dug; }
    // The scale the drift is animated to.
    static float getDriftScale() { return s_driftScale; }

  private:
    void initShovel();
    void onShovelReady();
    bool onTouchAble(engine::Node* node, QZTouchEvent* event);
    bool OnWillMoveTo(engine::Node* node, QZTouchEvent* event);
    void onTouchEnded(engine::Node* node, QZTouchEvent* event);
    void onShovelComplete(int track, int loopCount);
    // The shovel back at its saved place in 0.3 s, then `then`.
    void moveShovelHome(const std::function<void()>& then);
    void floatShovel();
    engine::Node* tip() const;
    PBase* scene() const;

    QZLayerJson* _layout = nullptr;
    Snowman* _snowman = nullptr;
    bool _held = true;
    bool _dug = false;
    QZSkeletonAnimation* _shovel = nullptr;  // the layout's
    QZSprite* _box = nullptr;                // the layout's
    int _loaded = 0;

    static float s_driftScale;
};
