#pragma once
// The garland (game 9, hub room 6): the layout's garland with its leaves and the scissors that cut
// them; a swipe finishes the garland. The garland widget itself then gives the star, queues it
// and opens the wreath scene (game 10); this scene only hosts the widgets and raises the scissors
// when the intro dialogue ends. Main thread only.

#include "game/shell/PBase.h"

class GarlandLayer;
class Scissor;

class P006_Garland : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p006.json";
    static constexpr const char* kIntroSound = "P006:007";
    static constexpr float kScissorsDelay = 1.2f;
    static constexpr int kGarlandZOrder = 9999;

    static engine::Node* createSceneNode(void* parameter);
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() override { return GameP006Garland; }
    bool init() override;
    void onNpcTalkEndCallBack() override;
    void initEvent();

    GarlandLayer* getGarland() const { return _garland; }
    Scissor* getScissor() const { return _scissor; }

  private:
    GarlandLayer* _garland = nullptr;  // child, or null
    Scissor* _scissor = nullptr;       // child, or null
};
