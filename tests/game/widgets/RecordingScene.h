#pragma once
// A scene base for widget tests that stands in for a mini-game scene: it is made without the
// scene base's own set-up (no layout, buttons, banner, advertisements or music) and records what the widgets
// ask of it, the progress stars and the Next button.

#include <vector>

#include "game/shell/PBase.h"

class RecordingScene : public PBase {
  public:
    static RecordingScene* create() {
        auto* scene = new (std::nothrow) RecordingScene();
        if (scene && scene->init()) {
            scene->autorelease();
            return scene;
        }
        delete scene;
        return nullptr;
    }

    bool init() override { return QZLayer::init(); }
    // No advertisements or music: the scene base's requests would end the app without the Java side.
    void onEnterTransitionDidFinish() override { QZLayer::onEnterTransitionDidFinish(); }
    void onExit() override { QZLayer::onExit(); }
    GameNumber getGameNumber() override { return GameP002; }
    void setProgressStarNum(int stars, bool, bool) override { starCalls.push_back(stars); }
    void showNextButton(bool, float) override { ++nextShown; }

    int lastStars() const { return starCalls.empty() ? 0 : starCalls.back(); }

    std::vector<int> starCalls;
    int nextShown = 0;
};
