#pragma once
// The group-photo stage: a side panel of seven people ("P003_people_": guests 3, 2, 5, 6, 4 and the
// animals 7, 8) from which the player taps or drags characters onto the set around the heroine,
// who stands in the place of the layout node "tavimo". A tapped human guest stands at the least
// crowded x of the set: the crowd at a point is a Gaussian (standard deviation 40) of the distance
// to the heroine weighted 500 plus one of every human guest on the set weighted 1; with nobody on
// the set yet only points within 250 of the heroine may win. Animals stand at the random x, count
// in nobody's crowd and stay in front.
//
// Layout nodes: "manlayer" (drop area), "left" and "right" (the range of tapped-in characters),
// "tavimo". The guests are retained for the layer's life. Main thread only.

#include <array>

#include "engine/math/Vec2.h"
#include "framework/nodes/QZLayer.h"
#include "game/widgets/ScrollLayer.h"

namespace engine {
class Node;
}
class ModelBase;
class PBase;
class PrincessModel;
class QZLayerJson;
class QZScrollLayer;
class QZTouchEvent;
class ScrollDiyItem;
class ScrollLayer;

class TakePhoto : public QZLayer {
  public:
    static constexpr int kGuestCount = 7;
    static constexpr int kFirstZ = 350;
    static constexpr int kAnimalZOrder = 99990;
    static constexpr float kHeroineWeight = 500;
    static constexpr float kGuestWeight = 1;
    static constexpr float kFirstGuestReach = 250;
    static constexpr const char* kPanelPrefix = "P003_people_";

    // The model number of each panel cell.
    static int modelOfCell(int cell);

    // Autoreleased; null (logged) when the panel or a character cannot be built.
    static TakePhoto* create(QZLayerJson* layout);

    ~TakePhoto() override;
    virtual bool init(QZLayerJson* layout);
    void onEnterTransitionDidFinish() override;

    virtual PBase* getPBase() const { return _scene; }
    virtual void setPBase(PBase* scene) { _scene = scene; }
    virtual QZLayerJson* getJson() const { return _layout; }
    virtual void setJson(QZLayerJson* layout) { _layout = layout; }

    using Guests = std::array<ModelBase*, kGuestCount>;

    void putModelIntoScene(ModelBase* model, ScrollDiyItem* cell);
    // Off the set: the model leaves its parent (no clean-up) and stops its standby animations.
    static void removeModelFromScene(ModelBase* model, ScrollDiyItem* cell);
    // The start of a tap on a people cell, the same wherever the panel is: `guest` (the cell's) when
    // the tap is to bring it onto the set; null when the tap ends here: no guest, a second tap on
    // the cell within half a second, or a guest already on the set, whom the tap takes off. The
    // button sound plays for a tap that counts.
    static ModelBase* guestToPlace(ScrollDiyItem* cell, ModelBase* guest);
    // Guests on the set, animals included.
    int getModelNumIntoScene() const;
    static int countOnSet(const Guests& guests);
    // exp(-d^2 / 3200) / (40 sqrt(2 pi)) x weight x 100, in double precision, as a float.
    static float getKerelnFromDistance(float distance, float weight);
    // The x of the least crowded point on the line through `point` (see the top of this file).
    float findEmptyMostPointFromStayModel(const engine::Vec2& point) const;
    // The same for any set: `layout`'s space, its heroine (may be null) and guests.
    static float findEmptyMostPoint(const QZLayerJson* layout, const PrincessModel* princess,
                                    const Guests& guests, const engine::Vec2& point);
    void replaceItemToDiyItem();
    // Every plain cell of `list` replaced by a saved-craft cell with its events.
    static void replaceItemsToDiyItems(ScrollLayer* list);
    // The people panel as every set builds it: its hooks to the owner's onClickItem,
    // onMovingCollision, onCollisionEnded and onScrollDragOutInitNodeCallBack, the first cell
    // selected, then saved-craft cells in the place of the plain ones. Null (logged) when it cannot
    // be built; the caller places and adds it.
    template <class Owner>
    static ScrollLayer* createPeoplePanel(Owner* owner) {
        ScrollLayer* list = createPeopleList();
        if (!list) return nullptr;
        list->setClickScrollItemEvent(
            [owner](engine::Node* n, QZTouchEvent* e, QZScrollLayer* l) { owner->onClickItem(n, e, l); });
        list->setScrollItemMovingCollisionEvent([owner](engine::Node* n, QZTouchEvent* e, QZScrollLayer* l) {
            return owner->onMovingCollision(n, e, l);
        });
        list->setScrollItemCollisonEndedEvent([owner](engine::Node* n, QZTouchEvent* e, QZScrollLayer* l) {
            owner->onCollisionEnded(n, e, l);
        });
        list->setScrollDragOutInitNodeCallBack([owner](engine::Node* n, QZTouchEvent* e, QZScrollLayer* l) {
            return owner->onScrollDragOutInitNodeCallBack(n, e, l);
        });
        list->initItemSelectFromIndex(0);
        replaceItemsToDiyItems(list);
        return list;
    }
    // Whether the model's skeleton stands inside the layout's drop area "manlayer".
    static bool isOverDropArea(QZLayerJson* layout, ModelBase* model);
    // The heroine's entrance: `picture` (a QZSprite) slides down first, then the panel comes in,
    // Next shows and the heroine fades in; without a sprite at once.
    void princessEnter(engine::Node* picture, engine::Node* other);

    // Panel hooks.
    void onClickItem(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    bool onMovingCollision(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    void onCollisionEnded(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    engine::Node* onScrollDragOutInitNodeCallBack(engine::Node* cell, QZTouchEvent* event,
                                                  QZScrollLayer* list);
    void onModelTouchEndCallBack(engine::Node* node, QZTouchEvent* event);

    ScrollLayer* getList() const { return _list; }
    ModelBase* getGuest(int cell) const;
    PrincessModel* getPrincess() const { return _princess; }
    int getZCounter() const { return _zCounter; }

  private:
    // The bare panel of the seven people; null (logged) when it cannot be built.
    static ScrollLayer* createPeopleList();
    bool initScrollLayer();
    bool initInfomation();
    // The crowd at a point of the layout.
    static float crowdAt(const PrincessModel* princess, const Guests& guests, const engine::Vec2& point);
    int cellOfModel(const ModelBase* model) const;

    ScrollLayer* _list = nullptr;        // child of the layout
    Guests _guests{};                    // retained
    PrincessModel* _princess = nullptr;  // in the layout
    int _zCounter = kFirstZ;
    PBase* _scene = nullptr;
    QZLayerJson* _layout = nullptr;
};
