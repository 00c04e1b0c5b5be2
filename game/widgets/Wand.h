#pragma once
// The snowman's magic wands, the eighth category of the decoration panel (items "P003_wand_"). A
// wand chosen by a tap or a drag rests on the layout's placeholder "wand"; waving it over the
// snowman (its box meeting the snowman's box narrowed by 200 on the left, 150 on the right and 200
// at the top) for at least 500 ms of a drag puts that wand's effect "snowmanwandNNN.plist" on the
// snowman, at most once per drag; a new effect stops the old one. The effect's file name is kept
// in the snowman store for the photo scene; the cancel cell takes the wand, the effect and that
// name away, and a new wand layer starts without one, so a later run never replays an old wand.
//
//   no wand --tap | drag--> placed --other wand--> placed ... --cancel--> no wand
//
// Main thread only.

#include <cstdint>
#include <functional>

#include "engine/math/Vec2.h"
#include "framework/nodes/QZLayer.h"

namespace engine {
class Node;
class ParticleSystem;
}  // namespace engine
class MarkDeco;
class PBase;
class QZLayerJson;
class QZTouchEvent;

class Wand : public QZLayer {
  public:
    static constexpr int kWandZOrder = 700;
    static constexpr float kWandRotation = -25.0f;
    static constexpr float kWandScale = 0.7f;
    static constexpr long long kEffectGapMs = 500;
    static constexpr long kSwishGapMs = 3200;
    static constexpr int kEffectZOrder = 50;
    static constexpr int kTagVisibility = 3312;

    // Autoreleased; null (logged) when the layout lacks "wand".
    static Wand* create(QZLayerJson* layout);

    ~Wand() override;
    // Hides the placeholder; the record "wand" at its place, empty; the store's wand effect
    // forgotten.
    virtual bool init(QZLayerJson* layout);
    void onEnterTransitionDidFinish() override;

    virtual engine::Node* getSnowman() const { return _snowman; }
    virtual void setSnowman(engine::Node* snowman) { _snowman = snowman; }
    virtual PBase* getPBase() const { return _scene; }
    virtual void setPBase(PBase* scene) { _scene = scene; }

    // The current wand fades in and shows, or fades out and hides.
    void canSee(bool show);
    void clickWand(engine::Node* node, int index);
    void onWandOut(engine::Node* node, int index);
    // Every drag step, from the panel or of the placed wand.
    void onWandMoving(engine::Node* node, int index);
    void changeWand(engine::Node* node, int index);
    void resetWand();

    // The record: its node is the current wand, its index the chosen wand, its user data the
    // effect now on the snowman. Owned.
    MarkDeco* getRecord() const { return _record; }
    engine::ParticleSystem* getTrail() const { return _trail; }
    bool isArmed() const { return _armed; }

  private:
    // Pulse (x 1.1 twice), a 0.3 s wait, then `then`.
    void playAniWithCall(engine::Node* node, const std::function<void()>& then);
    void calc(float dt);
    void wire(engine::Node* wand);
    void enableAndFloat(engine::Node* wand);
    bool onTouchWand(engine::Node* node, QZTouchEvent* event);
    bool onMoveWand(engine::Node* node, QZTouchEvent* event);
    void onTouchEnd(engine::Node* node, QZTouchEvent* event);
    void onClick(engine::Node* node, QZTouchEvent* event);
    void hintFrom(engine::Node* node);
    void placeTrail(engine::Node* wand, int index);
    void removeTrail();
    void stopEffect();
    // The wand flies back to the record's point in 0.3 s, then `then`.
    void flyHome(engine::Node* wand, const std::function<void()>& then);
    bool wandMeetsSnowman(engine::Node* wand, float widthCut) const;
    void startDrag();
    // "aniClick" once on the snowman, then back to its idle loop.
    void playSnowmanClick();
    engine::Node* snowmanLayer() const;

    MarkDeco* _record = nullptr;  // owned
    QZLayerJson* _layout = nullptr;
    engine::ParticleSystem* _trail = nullptr;  // child, or null
    long long _effectTestTime = 0;
    bool _armed = true;
    engine::Node* _snowman = nullptr;
    PBase* _scene = nullptr;
};
