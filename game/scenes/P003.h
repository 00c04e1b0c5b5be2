#pragma once
// The snowman scene (game 3, hub room 3): the widgets Snowman and Tools build the snowman over the
// layout "game/json/p003.json" (shovel, rub, rubbish, then the decoration panel and its wands);
// this scene creates them, plays the intro talk and, on Next, writes the finished snowman to the
// current snowman slot, queues the stars earned here and opens the snowman photo scene (game 4).
// Nothing is saved before Next. Main thread only.

#include "game/shell/PBase.h"

namespace engine {
class Node;
}
class QZTouchEvent;
class Snowman;
class Tools;

class P003 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p003.json";
    static constexpr const char* kBackParticle = "p003back.plist";
    static constexpr const char* kIntroEndSound = "P003:008";
    static constexpr int kProgressBarZOrder = 800;
    static constexpr int kBackParticleZOrder = 10;
    static constexpr float kShovelDelay = 1.2f;
    static constexpr float kNextSceneDelay = 1.0f;

    static engine::Node* createSceneNode(void* parameter);
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() override { return GameP003; }
    bool init() override;
    void onNpcTalkEndCallBack() override;
    void onClickNextButton(engine::Node* node, QZTouchEvent* event) override;

    void initEvent();

    // Null until initEvent, or when the layout lacks what they need (logged).
    Snowman* getSnowman() const { return _snowman; }
    Tools* getTools() const { return _tools; }

  private:
    Snowman* _snowman = nullptr;  // child
    Tools* _tools = nullptr;      // child
};
