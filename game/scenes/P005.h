#pragma once
// The party room (game 8, hub room 5). The player furnishes the room from a two-level side panel
// of ten categories: wall, floor, table, dream catcher, colouring picture, people, snowman, cake
// pop, bottle and garland. The craft categories offer, beside a "none" cell and the default
// picture, the crafts saved by the other games (cell k >= 2 stands for saved craft k - 1); a cell
// whose craft was never made offers that game instead. The eight room pictures remember their last
// choice ("P005Save" + node name) and are put back at every entry. Stars follow the number of
// distinct picture categories changed (1, 3, 5 give 1, 2, 3 stars); Next opens the star dialog.
//
// The people category invites five guests and two animals. A tapped person stands where the room
// is most welcoming: a sweep along the floor line scores each point by Gaussian kernels (standard
// deviation 40) around the heroine (weight 500) and the people already in the room (weight 200),
// skips points nearer than 180 to the heroine horizontally and keeps 130 away from every person;
// the highest score wins, the leftmost of equal ones. Animals stand at a random x in front. The
// snowman category builds a snowman from its saved description in the place holder's place.
// Main thread only.

#include <array>
#include <string>
#include <vector>

#include "engine/math/Vec2.h"
#include "game/shell/PBase.h"

namespace engine {
class Node;
}
class ModelBase;
class PrincessModel;
class QZScrollLayer;
class QZSprite;
class QZTouchEvent;
class ScrollDiyItem;
class ScrollDoubleLayer;
class ScrollItem;

class P005 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p005.json";
    static constexpr const char* kPrincessSkeletonFile = "game/skeleton/tavimo/princess.json";
    static constexpr const char* kPrincessAtlasFile = "game/skeleton/tavimo/princess.atlas";
    static constexpr const char* kMenuPrefix = "P005_left_";
    static constexpr const char* kNonePicture = "base/none.png";
    static constexpr int kMenuCount = 10;
    static constexpr int kGuestCount = 7;
    static constexpr int kFirstZ = 350;
    static constexpr int kAnimalZOrder = 9990;
    static constexpr int kFurnitureZOrder = 9899;
    static constexpr int kPanelZOrder = 9999;
    static constexpr int kDraggedZOrder = 999999;
    static constexpr float kStandbySeconds = 15;
    static constexpr float kPrincessWeight = 500;
    static constexpr float kGuestWeight = 200;
    // Nearer than this to the heroine horizontally a guest is never placed ...
    static constexpr float kPrincessRoom = 180;
    // ... nor nearer than this to a person already in the room.
    static constexpr float kGuestRoom = 130;
    // The snowman takes touches in its box less this much on the right.
    static constexpr float kSnowmanTouchCut = 150;
    // The dream catcher's wave (action tag) and the presents' jump.
    static constexpr int kTagWave = 1136;
    static constexpr int kTagJump = 1137;

    enum Menu {
        kMenuWall = 0,
        kMenuFloor = 1,
        kMenuTable = 2,
        kMenuDreamCatcher = 3,
        kMenuColouring = 4,
        kMenuPeople = 5,
        kMenuSnowman = 6,
        kMenuCakePop = 7,
        kMenuBottle = 8,
        kMenuGarland = 9,
    };

    // The parameter is stored and not read.
    static engine::Node* createSceneNode(void* parameter);
    // Queues the layout on the layout preloader and the heroine's skeleton on the skeleton data
    // cache, both without a callback.
    static void asyncLoadSceneResource();

    // --- the rules, without a scene ---
    // The guest model number of a people cell (3, 2, 5, 6, 4, 7, 8); -1 outside 0 ... 6.
    static int modelOfCell(int cell);
    // exp(-d^2 / 3200) / (40 sqrt(2 pi)) x weight x 10, in double precision, as a float.
    static float getKerelnFromDistance(float distance, float weight);
    // The stars of `changed` distinct categories: 1, 2 or 3 at 1, 3 and 5 or more; 0 for the
    // counts that change nothing.
    static int starsOfChangedCount(int changed);
    // The room picture a category changes ("wall" ... "garland"); null for people, snowman and
    // outside the ten.
    static const char* roomNodeOfMenu(int menu);
    // Every panel hint plays again, as at the start of a run of the app.
    static void resetHintsForTests();

    ~P005() override;
    GameNumber getGameNumber() override { return GameP005; }
    bool init() override;
    void onNpcTalkEndCallBack() override;
    void onExit() override;
    void onClickNextButton(engine::Node* node, QZTouchEvent* event) override;

    void initScrollLayer();
    void initEvent();
    // The heroine in the place of "tavimo" and the seven guests, retained, not yet in the room.
    void initCharas();
    // Puts back the saved room pictures.
    void resetSaveItem();
    // One saved room picture back (`kind` the craft kind of its saved crafts, 7 for none).
    void resetNodeTexture(const char* name, int kind);

    // --- panel hooks ---
    void onClickMenuScrollItemCallBack(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onClickScrollItemCallBack(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    bool onScrollLayerMovingCollision(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onScrollItemCollisonEnded(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    engine::Node* onScrollDragOutInitNodeCallBack(engine::Node* node, QZTouchEvent* event,
                                                  QZScrollLayer* list);
    void onScrollItemDragOutCallBack(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    // Every cell of the open list becomes a saved-craft cell (people: with its guest's in-room look).
    void replaceItemToDiyItem();
    // The open category's craft cells show the saved crafts.
    void clickDiyMenuItemCallBack(engine::Node* menuCell);

    // Applies a picture cell to the room sprite `name`; true for a real item, false for "none" or
    // a missing sprite.
    bool loadNodeTexture(const char* name, ScrollItem* cell, const char* particle, bool pulse,
                         const engine::Vec2& offset);
    // The snowman of a snowman cell in the room (cell 0 takes it away).
    void changeSnowMan(ScrollItem* cell);
    void setGameStarNum();

    // --- guests ---
    void onClickModelScrollItem(ScrollDiyItem* cell);
    void putModelIntoScene(ModelBase* model, ScrollDiyItem* cell);
    void removeModelFromScene(ModelBase* model, ScrollDiyItem* cell);
    // The x of the best free place on the line y = point.y (layout space; see the top).
    float findEmptyMostPointFromStayModel(const engine::Vec2& point) const;
    // False when a person in the room stands less than 130 from `point` horizontally.
    bool findModelDistanceRight(const engine::Vec2& point) const;
    bool onPeopleScrollLayerMovingCollision(ScrollItem* cell);
    void onModelTouchEndCallBack(engine::Node* node, QZTouchEvent* event);

    // --- room taps ---
    void onClickDiyItem(engine::Node* node, QZTouchEvent* event);
    void onClickDreamCatcher(engine::Node* node, QZTouchEvent* event);
    void onClickgiftLayer(engine::Node* node, QZTouchEvent* event);

    ScrollDoubleLayer* getList() const { return _list; }
    PrincessModel* getPrincess() const { return _princess; }
    ModelBase* getGuest(int cell) const;
    engine::Node* getPlacedSnowman() const { return _snowman; }
    const std::vector<int>& getChangedCategories() const { return _changed; }
    int getZCounter() const { return _zCounter; }
    // The open category, -1 before the first.
    int getMenuIndex() const;

  private:
    void pushChangeToolIndexIntoVector(int index);
    void resetItemShadowVisible(const char* name, bool visible);
    // A dragged object that reached its target stops following and goes, with its spent icon.
    void removeScrollItemMovingSprite(ScrollItem* cell);
    void releaseGuests();
    // The wave from its nail, then the squash loop again with the saved rotation.
    void waveDreamCatcher(engine::Node* node);
    int cellOfModel(const ModelBase* model) const;
    // The people cell standing for `model` in the open list, or null.
    ScrollDiyItem* cellOfGuest(const ModelBase* model) const;

    ScrollDoubleLayer* _list = nullptr;             // child of the layout, or null
    PrincessModel* _princess = nullptr;             // in the layout, or null
    std::array<ModelBase*, kGuestCount> _guests{};  // retained until the exit
    engine::Node* _snowman = nullptr;               // child of the layout, or null
    std::vector<int> _changed;
    int _zCounter = kFirstZ;
};
