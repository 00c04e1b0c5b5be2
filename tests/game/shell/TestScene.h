#pragma once
// A stand-in scene on the scene base for the shell's tests: any game number, the pack's fixture
// layout "fixtures/shell/scene.json" (a background, the hub's room nodes "room001" ... "room012"
// and a "craft" sprite), and a record of what its init saw.

#include "game/shell/PBase.h"

template <GameNumber N>
class TestScene : public PBase {
  public:
    static constexpr const char* kLayoutFile = "fixtures/shell/scene.json";
    static const char* s_layoutFile;
    static void* s_parameterSeenByInit;

    static engine::Node* createSceneNode(void* parameter) {
        return createWithParameter<TestScene<N>>(parameter);
    }

    GameNumber getGameNumber() override { return N; }
    bool init() override {
        if (!PBase::init()) return false;
        s_parameterSeenByInit = getSceneParameter();
        initSceneJson(s_layoutFile);
        return true;
    }
};

template <GameNumber N>
const char* TestScene<N>::s_layoutFile = TestScene<N>::kLayoutFile;
template <GameNumber N>
void* TestScene<N>::s_parameterSeenByInit = nullptr;
