#pragma once
// The garland of the garland scene: the layout's "ratten" skeleton with its cuttable leaves (slots
// "leaf001", "leaf003", ... and "c3", each with a touch node "touchNNN"), the scissors that cut
// them and the swipe that finishes the garland. Once the swipe is recognised the garland rolls up,
// gives its star and the scene hands over to the wreath-decoration scene with a star command.
// Main thread.

#include <string>
#include <vector>

#include "framework/nodes/QZLayer.h"

class GestureSprite;
class PBase;
class QZLayerJson;
class QZSkeletonAnimation;
class Scissor;
struct MarkLeaf;

class GarlandLayer : public QZLayer {
  public:
    static constexpr int kLeafHitGapMs = 500;

    // Null (logged) when the layout has no "ratten" skeleton.
    static GarlandLayer* create(QZLayerJson* layout, PBase* scene);
    ~GarlandLayer() override;

    virtual PBase* getPBase() const { return _scene; }
    virtual void setPBase(PBase* scene) { _scene = scene; }
    // The scene's progress stars.
    virtual int getProgressState() const;
    // Stores the stars and hands them to the scene.
    virtual void setProgressState(int stars);
    virtual QZSkeletonAnimation* getGarland() const { return _garland; }
    virtual void setGarland(QZSkeletonAnimation* garland) { _garland = garland; }
    virtual GestureSprite* getArrow() const { return _arrow; }
    virtual void setArrow(GestureSprite* arrow) { _arrow = arrow; }
    virtual Scissor* getScissor() const { return _scissor; }
    virtual void setScissor(Scissor* scissor) { _scissor = scissor; }
    virtual bool init(QZLayerJson* layout, PBase* scene);
    using QZLayer::init;
    void onEnterTransitionDidFinish() override;

    // Appends a leaf (position from the garland's slot of that name, (0, 0) for no name).
    void storeMarkLeaf(const std::string& slotName, float angle, engine::Node* node, int cuts);
    // The leaf cut now by the scissors, or null. A leaf without cuts left leaves the list; its
    // record stays valid as long as this layer.
    MarkLeaf* isCutCollidedWithGarland(engine::Node* node);
    void playGarlandBefore();
    void playGarlandFinished();
    void setGuestureVisible(bool visible);

    const std::vector<MarkLeaf*>& getLeaves() const { return _leaves; }
    QZLayerJson* getLayout() const { return _layout; }

  private:
    void initGarland();
    void initArrow();
    void rollUp();
    void handOver();
    float boneRotation(const char* bone) const;

    QZLayerJson* _layout = nullptr;  // not owned
    PBase* _scene = nullptr;         // not owned
    int _progressState = 0;
    QZSkeletonAnimation* _garland = nullptr;  // the layout's
    GestureSprite* _arrow = nullptr;          // in the layout
    Scissor* _scissor = nullptr;              // not owned
    std::vector<MarkLeaf*> _leaves;           // owned
    // Cut leaves, kept until this layer goes: the cut's reactions read them after they left the list.
    std::vector<MarkLeaf*> _cutLeaves;  // owned
};
