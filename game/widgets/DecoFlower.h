#pragma once
// The wreath of the wreath-decoration scene: the wreath layer's base picture "base" and its
// numbered flower places. The child first puts flowers on the places (dragged onto a place's tip,
// or tapped in the list, which picks a place), then decorations anywhere on the flowers (on the
// polygon of the flower skeleton's "box01" slot); a decoration let go off the flowers and off the
// tips is flung out of the wreath. Five flowers give two stars, five different ones three, and
// the scene's Next button.
//
// The scene hands its side panel over with setScrollLayer: placed decorations go onto its current
// placed-item stack, and the panel slides in with the wreath's opening. Main thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"
#include "framework/nodes/QZLayer.h"

class MarkDeco;
class PBase;
class QZSprite;
class QZTouchEvent;
class ScrollLayer;
struct MarkFlower;

class DecoFlower : public QZLayer {
  public:
    // Engine user data of an object the scene made for a tapped cell (placed at once), and the base
    // picture's user tag while it pulses after a tap (no flower or decoration lands meanwhile).
    static constexpr intptr_t kTappedMark = 100;
    static constexpr float kBaseBusy = 100;
    // Random draws for a tapped decoration's place before the tap is given up.
    static constexpr int kMaxDecoDraws = 1000;

    // Null (logged) when the wreath layer has no "base" picture.
    static DecoFlower* create(QZLayer* wreathLayer);
    ~DecoFlower() override;

    virtual PBase* getPBase() const { return _scene; }
    virtual void setPBase(PBase* scene) { _scene = scene; }
    // The scene's progress stars.
    virtual int getProgressState() const;
    // Stores the stars and hands them to the scene.
    virtual void setProgressState(int stars);
    virtual int getDecoNum() const { return _decoNum; }
    virtual void setDecoNum(int count) { _decoNum = count; }
    virtual bool init(QZLayer* wreathLayer);
    using QZLayer::init;
    void onEnterTransitionDidFinish() override;

    // The scene's side panel (not owned; may be null).
    void setScrollLayer(ScrollLayer* panel) { _panel = panel; }
    ScrollLayer* getScrollLayer() const { return _panel; }

    // The opening: the base pulses, the panel slides in, the place hints start.
    void showFlower();
    // The place a dragged flower would take, or null.
    MarkFlower* isFlowerCutWithRect(engine::Node* node);
    // A place for a tapped flower of list index `item`; null without places.
    MarkFlower* getRandomMark(int item);
    void changeFlower(engine::Node* flower, MarkFlower* place, int item);
    // A record "box01" at the node's world position bound (user data) to the flower under it, or
    // null; the last flower hit wins.
    std::unique_ptr<MarkDeco> isDecoCollided(engine::Node* node);
    std::unique_ptr<MarkDeco> isPosCollidedWithSke(const engine::Vec2& world);
    // The first tip the node overlaps (also made the node's user object), or null.
    engine::Node* isDecoCollidedWithFlower(engine::Node* node);
    // A random point on the flowers; null after kMaxDecoDraws misses (no flower with a "box01"
    // polygon), and the tap then places nothing.
    std::unique_ptr<MarkDeco> getRandomDeco(int item);
    // False (the decoration removed, not counted) when the panel's stack refuses it. `mark` is
    // read only for a tapped decoration.
    bool changeDeco(engine::Node* decoration, const MarkDeco* mark, int item);
    void minusDeco();
    void endSchedule();
    void startplayCircleAni(float delay);
    void stopplayCircleAni();
    void comment();

    bool onTouchAbleDeco(engine::Node* node, QZTouchEvent* event);
    void onTouchEndDeco(engine::Node* node, QZTouchEvent* event);
    void onClickGarland(engine::Node* node, QZTouchEvent* event);

    QZSprite* getBase() const { return _base; }
    const std::vector<MarkFlower*>& getPlaces() const { return _places; }

  private:
    void initFlower(QZLayer* wreathLayer);
    void pulseBase(int times, float userTagAfter);
    void calc(float dt);
    bool isBaseBusy() const;

    PBase* _scene = nullptr;  // not owned
    int _progressState = 0;
    QZSprite* _base = nullptr;         // the layout's
    QZLayer* _wreathLayer = nullptr;   // the layout's
    ScrollLayer* _panel = nullptr;     // not owned
    std::vector<MarkFlower*> _places;  // owned
    std::vector<int> _freePlaces;
    int64_t _touchStartTime = 0;            // ms
    int64_t _lastSampleTime = 0;            // ms
    engine::RefPtr<engine::Node> _dragged;  // the decoration being dragged, while it is sampled
    engine::Vec2 _startPosition;            // world
    engine::Vec2 _lastPosition;             // world
    int _decoZOrder = 200;
    int _decoNum = 0;

    // Reset by every set-up.
    static bool s_firstFlowerSound;
    static bool s_firstDecoSound;
    static int s_flowerParticle;
    static int s_decoParticle;
};
