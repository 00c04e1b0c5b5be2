#pragma once
// The sand-bottle game (game 6): the chosen bottle's own layout ("game/json/Layer_bottle%d.json")
// in place of the scene layout's "layer_bottle", and two stages. Pouring: three sand bags, taken
// in order and dragged onto the bottle's mouth, each pour for the length of its animation and
// fill the bottle's picture from the bottom to 34, 67 and 100 %; the cap opens with the first
// bag and closes for good after the third. Decorating: pieces from the side panel "P004_deco_",
// kept only inside the bottle skeleton's "box01" outline and bound to its bone "bottle". Next
// hands the finished bottle ("layer_sk") to the show (7) through a P004BottleCommand and the star
// count as a heap int. Main thread only.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"
#include "game/shell/PBase.h"

namespace engine {
class Node;
class ProgressTimer;
}  // namespace engine
class DecorSprite;
class QZLayerJson;
class QZScrollLayer;
class QZSkeletonAnimation;
class QZSprite;
class ScrollLayer;

class P004_Game : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p004.json";
    static constexpr const char* kBottleLayoutFormat = "game/json/Layer_bottle%d.json";
    static constexpr const char* kPourUserString = "sand_over";
    static constexpr const char* kSandNodeName = "node_sand";
    static constexpr const char* kBoxSlot = "box01";
    static constexpr const char* kBottleBone = "bottle";
    static constexpr int kBottleFirst = 1;
    static constexpr int kBottleLast = 7;
    static constexpr int kBagCount = 3;
    static constexpr int kDecoCells = 12;
    static constexpr int kRandomPlaceDraws = 10000;
    // The cap's user tag: closed, open, closed for good.
    static constexpr float kCapClosed = 0;
    static constexpr float kCapOpen = 1;
    static constexpr float kCapSealed = -1;

    static engine::Node* createSceneNode(void* parameter);

    // --- the rules, without a scene ---
    // The bottle a scene parameter names: 1 for none, else the int clamped to 1 ... 7.
    static int bottleFromParameter(const int* parameter);
    // The percentage the fill reaches with the pour of bag `colourIndex` (0, 1, 2): 34, 67, 100.
    static float fillPercentAfterPour(int colourIndex) {
        return static_cast<float>((colourIndex + 1) * 33 + 1);
    }
    // Records a decoration kind (at most three distinct are kept) and answers the star count it
    // earns: 2 with the first kind, 3 with the third, 0 for none.
    static int recordKind(std::vector<int>& kinds, int kind);
    // Whether the point (skeleton space) lies inside the skeleton's "box01" polygon.
    static bool isContainsPoint(QZSkeletonAnimation* skeleton, const engine::Vec2& point);

    GameNumber getGameNumber() override { return GameP004Game; }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onClickNextButton(engine::Node* node, QZTouchEvent* event) override;
    void update(float dt) override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    void initBottle(int bottle);
    void resetColorState();
    void endColor();
    void moveCap(bool close);
    void backColor(QZSkeletonAnimation* bag);
    void initDeco();
    void initSrcoll();
    // A point inside "box01" in the skeleton's space; false after kRandomPlaceDraws misses.
    bool getRandPosition(engine::Vec2* point);
    bool addDeco(DecorSprite* sprite, bool random);
    void ereaseDeco(QZSprite* sprite, bool throwAway);
    void refreshStar(int kind);

    bool onColorTouchAble(engine::Node* node, QZTouchEvent* event);
    void onColorTouchMove(engine::Node* node, QZTouchEvent* event);
    void onColorTouchEnd(engine::Node* node, QZTouchEvent* event);
    void onScrollItemTouchEnd(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onScrollItemClick(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onClickCancelItem(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    bool onDecoTouchAble(engine::Node* node, QZTouchEvent* event);
    void onDecoTouchEnd(engine::Node* node, QZTouchEvent* event);
    void onClickBottle(engine::Node* node, QZTouchEvent* event);

    int getBottleNumber() const { return _bottleNumber; }
    int getColorIndex() const { return _colorIndex; }
    QZSkeletonAnimation* getBag(int i) const { return i >= 1 && i <= kBagCount ? _bags[i - 1] : nullptr; }
    QZLayerJson* getBottleLayout() const { return _bottleLayout; }
    engine::Node* getFinishedBottle() const { return _finishedBottle; }
    QZSkeletonAnimation* getBottleSkeleton() const { return _bottleSkeleton; }
    engine::ProgressTimer* getFill() const { return _fill; }
    QZSprite* getCap() const;
    ScrollLayer* getPanel() const { return _panel; }
    const std::vector<int>& getKinds() const { return _kinds; }

  private:
    void startBagHint();
    void onPourStart(QZSkeletonAnimation* bag, float seconds);
    void onPourEnd(QZSkeletonAnimation* bag);
    // Binds a placed decoration to the bone at its present offset and wiggles it.
    void bindDeco(QZSprite* sprite);

    int _bottleNumber = 1;
    QZSprite* _bottle = nullptr;                     // in the bottle layout
    QZSprite* _picture = nullptr;                    // in the bottle layout, hidden
    int _colorIndex = 0;                             // next bag; -1 once pouring is over
    QZSkeletonAnimation* _bags[kBagCount] = {};      // in the bottle layout
    engine::ProgressTimer* _fill = nullptr;          // child of the picture's parent
    QZLayerJson* _bottleLayout = nullptr;            // child of the scene layout
    engine::Node* _finishedBottle = nullptr;         // "layer_sk", in the bottle layout
    QZSkeletonAnimation* _bottleSkeleton = nullptr;  // child of the finished bottle
    engine::Vec2 _pourPoint;
    ScrollLayer* _panel = nullptr;  // child of the scene layout
    bool _panelPreloaded = false;   // its cells' pictures asked for at the first pour
    std::vector<int> _kinds;
    int _zCounter = 0;
    // The finished bottle once handed to the show: it leaves this scene before its clean-up.
    engine::RefPtr<engine::Node> _handedOver;
};
