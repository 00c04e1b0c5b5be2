#pragma once
// The choice of a sand bottle (game 5), opened from hub room 4: seven bottles idle out of step;
// a tap on one plays its magic and click animation, then opens the sand-bottle game (6) with the
// bottle's number (1 ... 7) as a heap int. The scene takes no further touch after the first tap.
// Main thread only.

#include "game/shell/PBase.h"

namespace engine {
class Node;
}
class QZSkeletonAnimation;

class P004_Select : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p004_select.json";
    static constexpr int kBottleCount = 7;

    static engine::Node* createSceneNode(void* parameter);

    // The layout name of bottle n ("YQSpine_" + one digit).
    static std::string bottleName(int n);
    // Opens the sand-bottle game with bottle n as a heap int; the int is freed when the change is
    // refused. Returns whether the change started.
    static bool gotoGame(int bottle);

    GameNumber getGameNumber() override { return GameP004Select; }
    bool init() override;
    void onNpcTalkEndCallBack() override;

    void onClickBottle(engine::Node* node, QZTouchEvent* event);
    QZSkeletonAnimation* getBottle(int n) const;
};
