#pragma once
// Cake pops, the making (game 21). Five steps, each tool sliding in when the one before is done:
// three crumb bags dragged into the bowl, the frosting poured in, the mixer dragged to stir (it
// circles the bowl on its own, and only while the player drags), a dipper scooping five balls onto
// the ball panel, five sticks chosen from a side list. Next hands the five stick choices to the
// show (game 22) through a queued GameSugarShowCommand. Main thread only.

#include <string>
#include <vector>

#include "game/shell/PBase.h"
#include "game/widgets/EllipseConfig.h"

class QZSkeletonAnimation;
class QZSprite;
class QZScrollLayer;
class ScrollLayer;

class P012 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p012.json";
    static constexpr const char* kArrowFile = "game/03_minigame/p012/arrow.png";
    static constexpr const char* kStickList = "P012_stick_";
    static constexpr int kBagCount = 3;
    static constexpr int kBallCount = 5;
    static constexpr int kStickCells = 7;
    // Stirs started; the one after the last ends the mixing.
    static constexpr int kStirs = 5;
    static constexpr float kStirSeconds = 1.5f;
    static constexpr int kTagStir = 5566;
    static constexpr int kTagDipperReady = 5668;
    static constexpr int kTagDipperScooping = 5669;
    static constexpr int kTagTips = 1289;
    static constexpr float kOffScreenX = 1800;
    static constexpr float kPotOffScreenX = 1700;

    // The parameter is not read.
    static engine::Node* createSceneNode(void* parameter);

    GameNumber getGameNumber() override { return GameP012; }
    bool init() override;
    // The stick list's cells, which the last step builds, the mixer's stirring picture and the
    // pictures of the effects the steps emit.
    std::vector<std::string> getLaterPictures() override;
    void onNpcTalkEndCallBack() override;
    void onClickNextButton(engine::Node* node, QZTouchEvent* event) override;

    // Step 1: the crumb bags (user tags 1 ... 3).
    bool onBreadTouchAble(engine::Node* node, QZTouchEvent* event);
    bool onBreadWillMoveTo(engine::Node* node, QZTouchEvent* event);
    void onBreadTouchEnded(engine::Node* node, QZTouchEvent* event);
    // Step 2: the frosting.
    void onFrostMoveEnded();
    bool onFrostTouchAble(engine::Node* node, QZTouchEvent* event);
    bool onFrostWillMoveTo(engine::Node* node, QZTouchEvent* event);
    void onFrostTouchEnded(engine::Node* node, QZTouchEvent* event);
    void onFrostPlayAniEnded();
    // Step 3: the mixer. It never follows the finger; each drag starts or resumes a circle.
    void onMixerSpriteMoveInEnd();
    bool onMixerTouchAble(engine::Node* node, QZTouchEvent* event);
    bool onMixerWillMoveTo(engine::Node* node, QZTouchEvent* event);
    void onMixerTouchEnded(engine::Node* node, QZTouchEvent* event);
    // Step 4: the dipper, user tag kTagDipperReady or kTagDipperScooping.
    void onDipperMoveInEnded();
    bool onDipperTouchAble(engine::Node* node, QZTouchEvent* event);
    bool onDipperWillMoveTo(engine::Node* node, QZTouchEvent* event);
    void onDipperTouchEnded(engine::Node* node, QZTouchEvent* event);
    // Step 5: the stick list.
    void onBeginStick();
    void onClickStickScrollItem(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onScrollStickDragOutCallBack(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    bool onScrollStickMovingCollision(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onScrollStickCollisonEndedEvent(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onScrollStickTouchEnded(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    // Slot 1 ... 5 shows the stick picture `file`, user tag index + 1; other slots are ignored.
    void changeStickTexture(int slot, const std::string& file, int index);
    void beginPlayTipAction(float delay);
    void stopWholeTipAction();

    int getBreadCount() const { return _breadCount; }
    int getStirCount() const { return _stirCount; }
    int getBallCount() const { return _ballCount; }
    int getLastStickSlot() const { return _lastStickSlot; }
    const EllipseConfig& getStirEllipse() const { return _stirEllipse; }
    ScrollLayer* getStickList() const { return _stickList; }
    QZSprite* getArrow() const { return _arrow; }

    // The list's first-show hint plays at the first stick step of a run; tests start a new run.
    static void resetFirstShowForTests() { s_firstShow = true; }

  private:
    void initEvent();
    bool insideBowl(engine::Node* node) const;
    void playMixSound();
    void endMixing();
    void pointFinger(engine::Node* from, bool forever, float delay);
    // The world point of the saved position of `node`.
    engine::Vec2 savedWorld(engine::Node* node) const;

    QZSprite* _breadPot = nullptr;
    QZSprite* _bowl = nullptr;
    QZSprite* _bowlShadow = nullptr;
    QZSkeletonAnimation* _frostBowl = nullptr;
    QZSkeletonAnimation* _mixSpine = nullptr;
    QZSprite* _mixer = nullptr;
    QZSprite* _arrow = nullptr;
    QZLayer* _ballsPanel = nullptr;
    QZSkeletonAnimation* _dipper = nullptr;
    ScrollLayer* _stickList = nullptr;
    EllipseConfig _stirEllipse;
    int _breadCount = 0;
    int _stirCount = 0;
    int _ballCount = 0;
    int _lastStickSlot = 0;
    bool _resumeStir = false;
    static bool s_firstShow;
};
