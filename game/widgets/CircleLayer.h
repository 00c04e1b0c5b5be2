#pragma once
// The dream catcher of the dream-catcher scene: eight hoop styles, one DecoLayer each over the
// layout's sub-layers "style_001" ... "style_008", of which one is current. Every operation goes
// to the current style; changing the hoop style shows the new style's host layer and hides the
// old one. Styles keep their state while hidden. Main thread.

#include <vector>

#include "framework/nodes/QZLayer.h"

class DecoLayer;
class PBase;
class QZLayerJson;
class QZSkeletonAnimation;
struct MarkDrop;

class CircleLayer : public QZLayer {
  public:
    static constexpr int kStyleCount = 8;

    // Null (logged) when a style's sub-layer or hoop is missing from the layout.
    static CircleLayer* create(QZLayerJson* layout, PBase* scene);
    ~CircleLayer() override;

    virtual int getCurrentIndex() const { return _currentIndex; }
    // Ignored (logged) outside 0 ... 7.
    virtual void setCurrentIndex(int index);
    virtual PBase* getPBase() const { return _scene; }
    virtual void setPBase(PBase* scene) { _scene = scene; }
    virtual bool init(QZLayerJson* layout, PBase* scene);
    using QZLayer::init;
    void onEnterTransitionDidFinish() override;

    DecoLayer* getCurrentDeco() const { return _styles[_currentIndex]; }
    // The current style frozen in its set-up pose, and its host layer (the craft picture).
    QZLayer* getCurrentLayer();
    QZSkeletonAnimation* getCurrentCircle() const;
    // Style n (0 ... 7) becomes current and takes the hoop.
    void changeCircle(int n, QZSkeletonAnimation* hoop);
    // A new colour of the current style's hoop.
    void changeColor(int n, QZSkeletonAnimation* hoop);
    void changeDrop(QZSkeletonAnimation* drop, MarkDrop* anchor, int n);
    void changeDeco(int n, engine::Node* ornament, MarkDrop* anchor);
    MarkDrop* getRandomDrop(int n);
    MarkDrop* getRandomPoint(int n);
    MarkDrop* isDropCollidedWithCircle(engine::Node* node);
    MarkDrop* isDecoCollidedWithCircle(engine::Node* node);
    void startPlayCircleAni(float delay, bool drops);
    void stopPlayCircleAni(bool drops);

    const std::vector<DecoLayer*>& getStyles() const { return _styles; }

  private:
    std::vector<DecoLayer*> _styles;  // children
    PBase* _scene = nullptr;          // not owned
    int _currentIndex = 0;
};
