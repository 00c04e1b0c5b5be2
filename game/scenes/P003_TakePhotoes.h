#pragma once
// The snowman photo scene (game 4, reached from the snowman scene): the snowman of the current
// slot stands on a snowy set ("game/json/p003_take_photoes.json") with its shadow, the heroine in
// the place of "tavimo", and a side panel of seven people ("P003_people_": guests 3, 2, 5, 6, 4
// and the animals 7, 8) that taps or drags each one on or off the set. A tapped-in guest stands at
// the least crowded x of its row: the crowd at a point is a Gaussian (standard deviation 40) of
// the distance to the heroine weighted 500 plus one of every human guest on the set weighted 1;
// with nobody on the set only points within 250 of the heroine may win. Animals stand at the
// random x and stay in front. Next opens the star dialog, which saves "snowmanLayer" as a snowman
// photo; the save hook then copies the snowman's description into the snowman slot of the
// photo's number. Main thread only.

#include <array>

#include "engine/math/Vec2.h"
#include "game/shell/PBase.h"

namespace engine {
class Node;
class ParticleSystem;
}  // namespace engine
class ModelBase;
class PrincessModel;
class QZLayer;
class QZScrollLayer;
class QZSkeletonAnimation;
class QZSprite;
class QZTouchEvent;
class ScrollDiyItem;
class ScrollLayer;

class P003_TakePhotoes : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p003_take_photoes.json";
    static constexpr const char* kPanelPrefix = "P003_people_";
    static constexpr int kGuestCount = 7;
    static constexpr int kFirstZ = 350;
    static constexpr int kFrontZOrder = 9000;
    static constexpr int kPanelZOrder = 9999;
    static constexpr int kWandEffectZOrder = 50;
    static constexpr float kStandbySeconds = 15;
    static constexpr float kHeroineWeight = 500;
    static constexpr float kGuestWeight = 1;
    static constexpr float kFirstGuestReach = 250;
    static constexpr float kSnowmanScale = 0.8f;
    // The shadow shrinks by this much per point the snowman is lifted.
    static constexpr float kShadowShrink = 512;

    static engine::Node* createSceneNode(void* parameter);
    static void asyncLoadSceneResource();

    // The model number of each panel cell, and the scale it stands at; -1 and 0 outside 0 ... 6.
    static int modelOfCell(int cell);
    static float scaleOfCell(int cell);
    // exp(-d^2 / 3200) / (40 sqrt(2 pi)) x weight x 100, in double precision, as a float.
    static float getKerelnFromDistance(float distance, float weight);

    ~P003_TakePhotoes() override;
    GameNumber getGameNumber() override { return GameP003TakePhotoes; }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onClickNextButton(engine::Node* node, QZTouchEvent* event) override;
    void onSaveDiyItemCallBack(DiySaveType kind, int slot) override;

    void initInfomation();
    void initSquirrel();
    void initScrollLayer();
    void replaceItemToDiyItem();
    void putModelIntoScene(ModelBase* model, ScrollDiyItem* cell);
    void removeModelFromScene(ModelBase* model, ScrollDiyItem* cell);
    // Characters on the set, animals included.
    int getModelNumIntoScene() const;
    // The x of the least crowded point on the line through `point` (layout space; see the top).
    float findEmptyMostPointFromStayModel(const engine::Vec2& point) const;

    // Panel, character, snowman and squirrel hooks.
    void onClickItem(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    bool onMovingCollision(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    void onCollisionEnded(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    engine::Node* onScrollDragOutInitNodeCallBack(engine::Node* cell, QZTouchEvent* event,
                                                  QZScrollLayer* list);
    void onModelTouchEndCallBack(engine::Node* node, QZTouchEvent* event);
    bool onMoveSnowman(engine::Node* node, QZTouchEvent* event);
    void onClickSquirrel(engine::Node* node, QZTouchEvent* event);

    ScrollLayer* getList() const { return _list; }
    ModelBase* getGuest(int cell) const;
    PrincessModel* getPrincess() const { return _princess; }
    QZSkeletonAnimation* getSnowman() const { return _snowman; }
    engine::ParticleSystem* getWandEffect() const { return _wandEffect; }
    QZSprite* getSquirrel() const { return _squirrel; }
    QZLayer* getSnowmanLayer() const { return _snowmanLayer; }
    const engine::Vec2& getSnowmanStart() const { return _snowmanStart; }
    int getZCounter() const { return _zCounter; }

  private:
    void initSnowman();
    int cellOfModel(const ModelBase* model) const;
    void breathe();
    // The snowman's world position + (0, 15) in the layout's space.
    engine::Vec2 shadowPlace() const;

    ScrollLayer* _list = nullptr;                   // child of the layout
    std::array<ModelBase*, kGuestCount> _guests{};  // retained
    PrincessModel* _princess = nullptr;             // in the layout
    int _zCounter = kFirstZ;
    QZSkeletonAnimation* _snowman = nullptr;        // child of the snowman layer, or null
    engine::ParticleSystem* _wandEffect = nullptr;  // child of the snowman layer, or null
    QZSprite* _squirrel = nullptr;                  // the layout's
    QZLayer* _snowmanLayer = nullptr;               // the layout's
    engine::Vec2 _snowmanStart;
};
