#pragma once
// The snowman scene's building layer: five pours of the shovel grow a snow pile in stages, the
// two-glove rub gesture shapes it into the snowman picture, four pieces of rubbish are dragged
// into the box, and then the picture hops off to the left while the snowman skeleton hops in to
// the middle of "snowmanLayer", where the decoration layer (DecoSnowman, a child of this layer)
// works on it. The shovel and the box belong to the companion layer Tools (setTools). Stars go to
// the scene through PBase::setProgressStarNum: 1 when the snowman is finished.
//
//   heap --pour x5--> growing --shovel leaves--> rubbing --count > 5--> cleaning (1 star)
//        --4th rubbish--> walking --skeleton arrives--> decorating (the panel slides in)
//
// Layout nodes: sprites "snowman" (the finished picture), "snowman001" ... (the stages, walked
// until a name is missing), "drift", "shadow", "garbage001" ... (walked likewise), "gloveL",
// "gloveR", "bg002" (the squirrel); sub-layer "snowmanLayer" (holds the skeleton, takes its
// clicks). Main thread only; the layer expects to outlive none of the layout's nodes it drives.

#include <map>
#include <vector>

#include "engine/math/Vec2.h"
#include "framework/nodes/QZLayer.h"
#include "game/widgets/ProgressStar.h"

namespace engine {
class FiniteTimeAction;
class Node;
}  // namespace engine
class DecoSnowman;
class MarkDeco;
class MulGestureSprite;
class PBase;
class QZLayerJson;
class QZSkeletonAnimation;
class QZSprite;
class QZTouchEvent;
class Tools;

class Snowman : public QZLayer {
  public:
    // The argument of dealWithSnow.
    enum SnowState { kSnowFadeOutAndRemove = 0, kSnowHide = 1, kSnowRubStep = 2 };

    static constexpr int kRubbishZOrder = 200;
    // The engine user data of a rubbish piece dropped on the box.
    static constexpr intptr_t kThrownMark = 101;
    static constexpr int kSkeletonZOrder = 100;
    static constexpr int kRubOpacityStep = 45;
    // The rubbish piece that ends the cleaning.
    static constexpr int kRubbishToClean = 4;

    // Autoreleased; null (logged) when the layout lacks "snowman" or "snowmanLayer" or the
    // skeleton cannot be loaded.
    static Snowman* create(QZLayerJson* layout, PBase* scene);

    ~Snowman() override;
    virtual bool init(QZLayerJson* layout, PBase* scene);
    void onEnterTransitionDidFinish() override;

    virtual PBase* getPBase() const { return _scene; }
    virtual void setPBase(PBase* scene) { _scene = scene; }
    // The scene's progress-star count.
    virtual ProgressStar getProgressState() const;
    // Stores the count and hands it to the scene (with sound and particle).
    virtual void setProgressState(ProgressStar stars);
    virtual Tools* getTools() const { return _tools; }
    virtual void setTools(Tools* tools) { _tools = tools; }
    virtual QZSkeletonAnimation* getSnowman() const { return _snowman; }
    virtual void setSnowman(QZSkeletonAnimation* snowman) { _snowman = snowman; }
    virtual QZSprite* getStaticSnowman() const { return _staticSnowman; }
    virtual void setStaticSnowman(QZSprite* sprite) { _staticSnowman = sprite; }
    // Pours received so far, 0 ... 5.
    virtual int getEnterTimes() const { return _enterTimes; }
    virtual void setEnterTimes(int times) { _enterTimes = times; }
    // Rubbish pieces thrown into the box so far.
    virtual int getGarbage() const { return _garbage; }
    virtual void setGarbage(int count) { _garbage = count; }
    // The snow heap; null once the fifth pour has removed it.
    virtual QZSprite* getDrift() const { return _drift; }
    virtual void setDrift(QZSprite* drift) { _drift = drift; }

    // A pour of the shovel: the next stage fades in (with a "dig.plist" puff that rises 100 per
    // pour); the fifth removes the drift.
    void makeSnowman(Tools* tools);
    void setGuestureVisible(bool visible);
    // The decoration layer's record (DecoSnowman::getMark).
    MarkDeco* getMark(int position, bool byStorage) const;
    void hideScrollLayer();
    // The x of the middle of the snowman picture's box (its parent's space).
    float getSnowmanBottomPos() const;
    void dealWithSnow(SnowState state);
    // prepare: every rubbish piece at z 200 with its place saved, disabled; else: each pulses
    // once and can be dragged into the box.
    void dealWithLeaf(bool prepare);
    // The rub count passed 5: the box slides in and the picture shows whole (1 star).
    void playMakeFinished(float dt);
    // The box's pulse (tag 1012); count > 3 ends the cleaning.
    void playAni(engine::Node* node, int count);
    // The picture leaves, the skeleton walks in and the decoration panel slides in.
    void switchToDeco();
    void onClickSnowman(engine::Node* node, QZTouchEvent* event);
    void onClickSquirrel(engine::Node* node, QZTouchEvent* event);

    // An instant action that takes `node` out of the scene and out of the layout's name registry
    // (which does not hold its nodes), so that no later lookup by name meets a freed node.
    static engine::FiniteTimeAction* removeFromLayout(QZLayerJson* layout, engine::Node* node);

    DecoSnowman* getDecoration() const { return _decoration; }
    MulGestureSprite* getGesture() const { return _gesture; }
    QZSprite* getSquirrel() const { return _squirrel; }
    engine::Node* getShadow() const { return _shadow; }
    bool isSwitched() const { return _switched; }
    // The stage pictures found in the layout, in order.
    const std::vector<QZSprite*>& getStages() const { return _stages; }
    const std::vector<QZSprite*>& getRubbish() const { return _rubbish; }

  private:
    void initSnowman();
    void initGlove();
    void initSquirrel();
    void changePos(float dt);
    void playSquirrelBreath();
    bool onTouchLeaf(engine::Node* node, QZTouchEvent* event);
    bool onMoveLeaf(engine::Node* node, QZTouchEvent* event);
    void onTouchEnd(engine::Node* node, QZTouchEvent* event);
    // The rock, hop and move of the walk, 2 s in all.
    static engine::FiniteTimeAction* walkAction(engine::FiniteTimeAction* move);
    engine::Node* snowmanLayer() const;
    // Fades a node by `delta` from where its last rub fade ends (a fade may still run when the
    // next rub comes).
    void rubFade(engine::Node* node, int delta);

    QZLayerJson* _layout = nullptr;  // the scene's
    PBase* _scene = nullptr;
    ProgressStar _progressState = 0;
    Tools* _tools = nullptr;
    QZSkeletonAnimation* _snowman = nullptr;  // child of "snowmanLayer"
    QZSprite* _staticSnowman = nullptr;       // the layout's
    int _enterTimes = 0;
    int _garbage = 0;
    QZSprite* _drift = nullptr;
    MulGestureSprite* _gesture = nullptr;  // child of the layout
    DecoSnowman* _decoration = nullptr;    // child
    QZSprite* _squirrel = nullptr;
    engine::Node* _shadow = nullptr;
    bool _switched = false;
    int _rubbishZ = kRubbishZOrder;
    std::vector<QZSprite*> _stages;
    std::vector<QZSprite*> _rubbish;
    std::map<engine::Node*, int> _fadeTargets;
};
