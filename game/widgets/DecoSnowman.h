#pragma once
// The snowman decoration layer: the two-level side panel "P003_left_" (eyes, nose, mouth, hands,
// clothes, hats, scarves, wands), the eight part records bound to the skeleton's bones and slots
// (storage order hat, eyes, nose, mouth, scarf, cloth, left hand, right hand; what the scene saves
// to snowman slot 7), and the star and Next rules. Eyes, nose and mouth are nodes bound to their
// bones; the other parts become pictures of their slots. The eighth menu belongs to the wand layer
// (Wand, a child of this one).
//
// Stars (through the Snowman parent): 2 on the first placement; Next once 3 of the 7 categories
// (hat, eyes, nose, mouth, scarf, cloth, hands) were changed; 3 stars with all 7. The cancel cell
// empties the current category's parts but takes no star or Next back. Main thread only.

#include <array>
#include <memory>

#include "engine/math/Vec2.h"
#include "framework/nodes/QZLayer.h"
#include "game/widgets/ProgressStar.h"

namespace engine {
class Node;
}
class MarkDeco;
class PBase;
class QZLayerJson;
class QZScrollLayer;
class QZSkeletonAnimation;
class QZTouchEvent;
class ScrollDoubleLayer;
class Wand;

class DecoSnowman : public QZLayer {
  public:
    static constexpr int kPartCount = 8;
    static constexpr int kMenuCount = 8;
    static constexpr int kWandCategory = 7;
    static constexpr int kHandCategory = 3;
    static constexpr const char* kPanelPrefix = "P003_left_";
    // Records stand at their bone's world position moved this far right (the skeleton walks in
    // from there).
    static constexpr float kRecordShiftX = 900.0f;

    // Tests: the panel's first-show hints (once per run) armed again, or all spent.
    static void setHintsForTests(bool armed);

    // Autoreleased; null for a null skeleton.
    static DecoSnowman* create(QZSkeletonAnimation* skeleton);

    ~DecoSnowman() override;
    // The base layer's init only.
    virtual bool init(QZSkeletonAnimation* skeleton);
    void onEnterTransitionDidFinish() override;

    // The record a dragged node lands on (see the target test in the source); null for none.
    virtual MarkDeco* isObjCollided(engine::Node* node, int index, int category);
    virtual PBase* getPBase() const { return _scene; }
    virtual void setPBase(PBase* scene) { _scene = scene; }
    virtual QZLayerJson* getJson() const { return _layout; }
    virtual void setJson(QZLayerJson* layout) { _layout = layout; }
    virtual ProgressStar getProgressState() const;
    virtual void setProgressState(ProgressStar stars);

    // The panel (in the layout, z 99999, beyond the right edge), the eight records at their bones
    // and the wand layer. Call once, after setPBase and setJson.
    void initInfomation(QZSkeletonAnimation* skeleton);
    // byStorage: positions 0 ... 7 in storage order; else by category (0 eyes, 1 nose, 2 mouth,
    // 3 the right hand linked to the left one, 4 cloth, 5 hat, 6 scarf). Null otherwise. Owned.
    MarkDeco* getMark(int position, bool byStorage) const;
    // The right-hand record with its user data pointing to the left-hand one.
    MarkDeco* getHand() const;
    void hideScrollLayer();
    // The star and Next rule, after every placement.
    void comment();

    // A face part onto its bone (see the source); slot parts go to changeSlot.
    void changeObj(engine::Node* node, MarkDeco* record, int index, int category);
    void changeObj(engine::Node* node, MarkDeco* record, int index, bool idle, const engine::Vec2& offset,
                   const char* particle, int z);
    void changeSlot(engine::Node* node, MarkDeco* record, int index, int category, int z);
    // Both hands when the record links the left one (a click), else the record's hand only.
    void changeHand(engine::Node* node, MarkDeco* record, int index);

    // Panel hooks.
    void onClickItem(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    void onDragOut(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    bool onMovingCollision(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    void onCollisionEnded(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    void onClickLeftScrollItem(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    void onCancel(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);

    ScrollDoubleLayer* getList() const { return _list; }
    Wand* getWand() const { return _wand; }
    QZSkeletonAnimation* getSnowman() const { return _snowman; }
    int getCategory() const { return _category; }

  private:
    void initScrollLayer();
    // The record's bone-bound node leaves the skeleton.
    void removeBoundNode(MarkDeco* record);
    // The node shows as the slot's picture and leaves; the record keeps no node.
    void lendPictureToSlot(engine::Node* node, const char* slot);
    static void setRecord(MarkDeco* record, engine::Node* node, int index);

    std::array<std::unique_ptr<MarkDeco>, kPartCount> _parts;
    ScrollDoubleLayer* _list = nullptr;       // child of the layout
    QZSkeletonAnimation* _snowman = nullptr;  // the Snowman layer's
    Wand* _wand = nullptr;                    // child
    int _category = 0;
    PBase* _scene = nullptr;
    QZLayerJson* _layout = nullptr;
    ProgressStar _progressState = 0;
};
