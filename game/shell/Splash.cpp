#include "game/shell/Splash.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/PBase.h"
#include "game/shell/PLoader.h"
#include "game/shell/Star.h"
#include "game/shell/TestGameMenu.h"
#include "game/tables/ScrollItemTemplate.h"

int Splash::s_startGameNumber = 0;

engine::Scene* Splash::createScene() {
    engine::Scene* scene = engine::Scene::create();
    Splash* splash = Splash::create();
    if (scene && splash) scene->addChild(splash);
    return scene;
}

Splash::~Splash() {
    engine::safeRelease(_preparedScene);
}

bool Splash::init() {
    if (!engine::Layer::init()) return false;
    _startTime = QZUtils::millisecond();
    // Made at the launch, before the first frame: the process's first draw happens here.
    _warmer.prepare();
    // The item table, the largest of the content tables, is built on first use: the hub's preload
    // in the first frame looks up the snowman's parts in it. Built here, at the launch, that
    // frame only queues files.
    ScrollItemTemplate::InitData();
    // The star counter every scene shows has a TrueType label in its layout (it only gives the
    // number's place): the first counter opens that face, reading and parsing the whole font file,
    // and renders its glyphs, 1-2 ms of the frame thread. One made and let go here leaves the face
    // and its glyphs cached for the hub's build.
    Star::create();
    return true;
}

void Splash::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    scheduleOnce([this](float elapsed) { onPreloadNextScene(elapsed); }, 0, "Splash::onPreloadNextScene");
}

void Splash::onPreloadNextScene(float /*elapsed*/) {
    if (_preloadAsked) return;
    _preloadAsked = true;
    PLoader* hub = PLoader::getLoader(GameHome);
    if (DEBUG_APP || !hub || !hub->getAsyncLoadSceneSelector()) {
        onCreateNextScene(0);
        return;
    }
    hub->getAsyncLoadSceneSelector()();
    schedule(
        [this](float elapsed) {
            if (!QZLayerJsonPreload::getInstance()->isIdle() &&
                QZUtils::millisecond() - _startTime < kBuildByMs)
                return;
            unschedule("Splash::waitForPreload");
            onCreateNextScene(elapsed);
        },
        0, "Splash::waitForPreload");
}

void Splash::onCreateNextScene(float /*elapsed*/) {
    if (_preparedScene) return;
    _preparedScene = engine::Scene::create();
    _preparedScene->retain();
    PLoader* hub = PLoader::getLoader(GameHome);
    engine::Node* hubScene = nullptr;
    if (!DEBUG_APP && hub && hub->getCreateSceneSelector()) hubScene = hub->getCreateSceneSelector()(nullptr);
    if (hubScene) {
        _preparedScene->addChild(hubScene);
    } else {
        engine::Log::print("QZUtils", "%s: %s", "Splash", "no hub scene: the test menu comes first");
        TestGameMenu::showIn(_preparedScene);
    }
    const int64_t remaining = _startTime + kMinShowMs - QZUtils::millisecond();
    if (remaining > 0) {
        _warmer.collect(_preparedScene);
        schedule([this](float elapsed) { onWarmPreparedScene(elapsed); }, 0, "Splash::onWarmPreparedScene");
        scheduleOnce([this](float elapsed) { onGotoNextScene(elapsed); },
                     static_cast<float>(remaining) / 1000.0f, "Splash::onGotoNextScene");
    } else {
        onGotoNextScene(0);
    }
}

void Splash::onWarmPreparedScene(float /*elapsed*/) {
    if (_switched || !_preparedScene || !_warmer.warmNext(kWarmUnitsPerFrame))
        unschedule("Splash::onWarmPreparedScene");
}

void Splash::onGotoNextScene(float /*elapsed*/) {
    if (_switched || !_preparedScene) return;
    _switched = true;
    engine::Director::getInstance()->replaceScene(_preparedScene);
    QZUtils::callaction_void(kSplashEndAction, "");
    engine::safeRelease(_preparedScene);
    _warmer.clear();
    const int number = s_startGameNumber;
    if (number > 0) {
        // Once the prepared scene runs (the replacement takes effect at the next frame).
        QZUtils::delayExecute(0, [number](float) { TestGameMenu::onMenuItemClick(nullptr, number); });
    }
}
