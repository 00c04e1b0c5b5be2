#pragma once
// Cake pops, the show (game 22). Five cake pops stand on the display panel with the sticks chosen
// in the making (replayed from the queued GameSugarShowCommand); the player dresses their balls,
// adds decorations and picks a stand from a two-level side list (balls, decorations, stands). Two
// stars at the start, the third when the five balls show five different kinds; Next from 2 s
// after the entry saves the panel as a cake-pop craft through the star dialog. Main thread only.

#include <string>
#include <vector>

#include "game/shell/PBase.h"

class DecorSprite;
class QZScrollLayer;
class QZSprite;
class ScrollDoubleLayer;

class P012_show : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p012_show.json";
    static constexpr const char* kListPrefix = "P012_left_";
    static constexpr int kPopCount = 5;
    static constexpr int kMenuCount = 3;
    static constexpr int kStackMax = 500;
    static constexpr int kZDecoration = 100;
    static constexpr int kZCarriedDecoration = 5000;
    static constexpr float kNextDelay = 2;
    // Random draws for a decoration's place before the tap is refused: an area whose rectangle the
    // drawn range misses would otherwise never yield one.
    static constexpr int kMaxPlaceDraws = 10000;
    enum MenuKind { kMenuBalls = 0, kMenuDecorations = 1, kMenuStand = 2 };

    // The parameter is not read.
    static engine::Node* createSceneNode(void* parameter);

    GameNumber getGameNumber() override { return GameP012Show; }
    bool init() override;
    // The item cells of every category, which a category tap builds, the stands' shadows and the
    // pictures of the effects the play emits from code (the scene's own and those the scene base
    // plays for it), each of which a tap decoded before.
    std::vector<std::string> getLaterPictures() override;
    void onEnterTransitionDidFinish() override;
    void onClickNextButton(engine::Node* node, QZTouchEvent* event) override;

    // The list's hooks; each dispatches on the menu kind.
    bool onScrollLayerMovingCollision(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onClickLeftScrollItemCallBack(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onClickScrollItemCallBack(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onScrollItemCollisonEnded(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);

    // Ball `slot` (1 ... 5) takes the picture `file` and the cell index as user tag.
    void dressBall(int slot, const std::string& file, int index);
    // A decoration of `file` placed at random in one pop's area; null when no place was found.
    DecorSprite* placeDecoration(const std::string& file);
    void onDecorSpriteTouchEnded(engine::Node* node, QZTouchEvent* event);
    // The area (1 ... 5) holding `world`, 0 for none.
    int checkDecorSpritePoint(const engine::Vec2& world) const;
    void changeStand(const std::string& file);
    void playBothPopsRotateAction();

    MenuKind getMenuKind() const { return _menuKind; }
    int getLastBallSlot() const { return _lastBallSlot; }
    ScrollDoubleLayer* getList() const { return _list; }
    engine::Node* getPop(int i) const;
    QZSprite* getBall(int i) const;

  private:
    void initEvent();
    void playBallParticleWhenChangeBall(QZSprite* ball);
    void playParticleWhenChangeDecor(QZSprite* sprite);
    // `sprite` into pop layer `k` at its world place, z 100, user tag k, draggable.
    void putDecorationInto(QZSprite* sprite, int k);
    static std::string numbered(const char* prefix, int i);

    ScrollDoubleLayer* _list = nullptr;
    MenuKind _menuKind = kMenuBalls;
    int _lastBallSlot = 0;
    bool _firstBall = true;
    bool _firstDecoration = true;
    bool _firstStand = true;
    bool _hints[kMenuCount + 1] = {true, true, true, true};
};
