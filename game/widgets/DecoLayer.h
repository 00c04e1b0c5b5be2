#pragma once
// One hoop style of the dream catcher. It keeps the style's host layer from the scene layout and
// its hoop skeleton ("image_" + style number), the anchors read from the hoop's bones (drops on
// "001", "002", ...; ornaments on "ornament2", "ornament3", ... and "ornament"), the rings that
// pulse over free anchors, a one-step-at-a-time undo for ornaments and the star rating it reports
// to the scene.
//
// Drops are skeletons bound to their bone; ornaments are pictures that fly to their bone and then
// become the picture of the hoop's slot of that name. Anchor positions are the bones' world
// positions when the style was set up; every hoop of a style has the same bones. Main thread.

#include <functional>
#include <string>
#include <vector>

#include "engine/math/Vec2.h"
#include "framework/nodes/QZLayer.h"
#include "game/widgets/MarkDrop.h"

class PBase;
class QZLayerJson;
class QZSkeletonAnimation;
class QZSprite;
class QZTouchEvent;

class DecoLayer : public QZLayer {
  public:
    static constexpr const char* kTipFile = "game/03_minigame/p002/cicle002.png";
    // Engine user data of an object the scene made for a tapped cell (placed at once).
    static constexpr intptr_t kTappedMark = 100;

    using ClickCallback = std::function<void(engine::Node*, QZTouchEvent*)>;

    // Null (logged) when the host layer lacks its hoop skeleton.
    static DecoLayer* create(QZLayer* layer, int index);
    ~DecoLayer() override;

    virtual QZLayer* getLayer() const { return _layer; }
    virtual void setLayer(QZLayer* layer) { _layer = layer; }
    virtual QZSkeletonAnimation* getCircle() const { return _circle; }
    virtual void setCircle(QZSkeletonAnimation* circle) { _circle = circle; }
    virtual int getIndex() const { return _index; }
    virtual void setIndex(int index) { _index = index; }
    virtual const ClickCallback& getClickCircleCallBack() const { return _clickCircleCallBack; }
    virtual void setClickCircleCallBack(const ClickCallback& callback) { _clickCircleCallBack = callback; }
    virtual int getProgressState() const { return _progressState; }
    // Stores the stars and hands them to the scene.
    virtual void setProgressState(int stars);
    virtual PBase* getPBase() const { return _scene; }
    virtual void setPBase(PBase* scene) { _scene = scene; }
    virtual QZLayerJson* getJson() const { return _json; }
    virtual void setJson(QZLayerJson* json) { _json = json; }
    virtual bool init(QZLayer* layer, int index);
    using QZLayer::init;

    // The hoop's entrance: it grows in, then idles.
    void onEnterTransitionDidFinish() override;
    void playTheIntro();

    // A new hoop skeleton (a tapped one is put in place at once, a dragged one flies there).
    void changeCircle(int n, QZSkeletonAnimation* hoop);
    // A drop skeleton on the anchor, replacing the drop there; n is its list index.
    void changeDrop(QZSkeletonAnimation* drop, MarkDrop* anchor, int n);
    // An ornament picture onto the anchor's slot; n is its list index.
    void changeDeco(int n, engine::Node* ornament, MarkDrop* anchor);
    // The anchor for a tapped drop or ornament of list index n; null when the hoop has none.
    MarkDrop* getRandomDrop(int n);
    MarkDrop* getRandomPoint(int n);
    // The anchor under a dragged item, or null.
    MarkDrop* isDropCollidedWithCircle(engine::Node* node);
    MarkDrop* isDecoCollidedWithCircle(engine::Node* node);
    void startplayCircleAni(float delay, bool drops);
    void stopplayCircleAni(bool drops);
    void runCircleScaleAction(QZSprite* tip);

    // Undoes the newest ornament; nothing when none is left to undo.
    void removeMark();
    // 0.8 s later the placed drops stand still in their set-up pose (for the craft picture).
    void setPose();
    void playDropAni();
    // The rating after a drop (false) or an ornament (true).
    void comment(bool ornament);
    void seeThis(bool visible);
    void addDeco(engine::Node* ornament, MarkDrop* anchor);
    void onClickCircle(engine::Node* node, QZTouchEvent* event);
    void doEventClickCircleCallBack(engine::Node* node, QZTouchEvent* event);

    const std::vector<MarkDrop*>& getDrops() const { return _drops; }
    const std::vector<MarkDrop*>& getOrnaments() const { return _ornaments; }
    const std::vector<Mark*>& getHistory() const { return _history; }
    Mark* getLastUndone() const { return _lastUndone; }
    int getOrnamentCount() const { return _ornamentCount; }

  private:
    void initDropVec();
    void initDecoVec();
    void initCircleTips();
    void restartTips(bool drops);
    int placedDrops() const;

    QZLayer* _layer = nullptr;               // the layout's; not owned
    QZSkeletonAnimation* _circle = nullptr;  // child of the host layer
    int _index = 0;
    ClickCallback _clickCircleCallBack;
    int _progressState = 0;
    PBase* _scene = nullptr;            // not owned
    QZLayerJson* _json = nullptr;       // not owned
    std::vector<MarkDrop*> _drops;      // owned
    std::vector<MarkDrop*> _ornaments;  // owned
    std::vector<int> _freeDrops;
    std::vector<int> _freeOrnaments;
    int _ornamentCount = 0;
    Mark* _lastUndone = nullptr;
    std::vector<Mark*> _history;  // ornament anchors in placement order, each at most once

    // Shared by every style, reset by each set-up.
    static bool s_firstCompletion;
    static int s_ornamentParticle;
};
