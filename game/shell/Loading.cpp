#include "game/shell/Loading.h"

#include <chrono>
#include <vector>

#include "components/YQToolbar.h"
#include "engine/3d/Camera.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventCustom.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerCustom.h"
#include "engine/render/LayerColor.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/PLoader.h"
#include "game/shell/SoundTable.h"

bool Loading::s_isLoading = false;
Loading* Loading::s_current = nullptr;
double Loading::s_soundFrameBudgetMs = Loading::kSoundFrameBudgetMs;

namespace {

const char* const kTag = "QZUtils";
const char* const kVideoLocation = "loading";

engine::Scene* runningScene() {
    return engine::Director::getInstance()->getRunningScene();
}

}  // namespace

// --- the entry points ---

Loading* Loading::gotoScene(GameNumber number, void* parameter) {
    // A refused change has no side effects: a request that arrives while the new scene's music
    // already plays must not silence it, and the caller keeps (and frees) its parameter.
    if (s_isLoading) {
        engine::Log::print(kTag, "%s: %s %d", "gotoScene",
                           "refused while a scene change runs:", static_cast<int>(number));
        return nullptr;
    }
    // An unregistered destination would leave the curtain down for good.
    if (!PLoader::getLoader(number)) {
        engine::Log::print(kTag, "%s: %s %d", "gotoScene", "no scene registered for game number",
                           static_cast<int>(number));
        return nullptr;
    }
    if (!runningScene()) {
        engine::Log::print(kTag, "%s: %s", "gotoScene", "no running engine scene");
        return nullptr;
    }
    if (QZUtils::getPlatformStoreName() == "Ardent_Wave") QZUtils::setAdsDisabled(true);
    QZUtils::stopBackgroundMusic();
    Common::sound.stopAll();
    return gotoPhase(number, parameter, kPhaseCurtainIn);
}

void Loading::showLoading() {
    if (s_isLoading || !runningScene()) return;
    Loading* curtain = addCurtain(GameHome, nullptr, true);
    if (curtain) curtain->doLoading(true);
}

Loading* Loading::gotoPhase(GameNumber number, void* parameter, int phase) {
    if (phase == kPhaseCurtainIn && s_isLoading) return nullptr;
    s_isLoading = true;
    YQToolbar::setBackKeyEnabled(false);

    switch (phase) {
        case kPhaseCurtainIn: {
            Loading* curtain = addCurtain(number, parameter, false);
            if (!curtain) {
                s_isLoading = false;
                YQToolbar::setBackKeyEnabled(true);
                return nullptr;
            }
            if (shouldDisplayVideoAds(number)) curtain->playVideoAds(false);
            return curtain;
        }
        case kPhaseLoading: {
            Loading* curtain = s_current;
            engine::Scene* scene = runningScene();
            if (!curtain || !scene) return curtain;
            // The old scene layer leaves with cleanup, so none of its timers or actions outlives it.
            std::vector<engine::RefPtr<engine::Node>> old;
            for (engine::Node* child : scene->getChildren()) {
                if (child->getTag() == kCurtainTag || dynamic_cast<engine::Camera*>(child)) continue;
                old.emplace_back(child);
            }
            for (auto& child : old) child->removeFromParentAndCleanup(true);
            curtain->_phase = kPhaseLoading;
            curtain->doLoading(false);
            return curtain;
        }
        case kPhaseCurtainOut: {
            Loading* curtain = s_current;
            if (!curtain) return nullptr;
            curtain->_phase = kPhaseCurtainOut;
            curtain->doLoading(false);
            return curtain;
        }
        default:
            engine::Log::print(kTag, "%s: %s %d", "gotoPhase", "unknown phase", phase);
            return nullptr;
    }
}

Loading* Loading::addCurtain(GameNumber number, void* parameter, bool stayOnScene) {
    Loading* curtain = engine::createWith<Loading>([&](Loading* l) {
        if (stayOnScene) l->setUserTag(kUserTagStayOnScene);
        return l->init(number, parameter, kPhaseCurtainIn);
    });
    if (!curtain) return nullptr;
    if (!stayOnScene) {
        s_current = curtain;
        curtain->_ownsParameter = true;
    }
    // Entering the scene starts the phases of a scene change.
    runningScene()->addChild(curtain, kCurtainZOrder, kCurtainTag);
    return curtain;
}

// --- set-up and lifecycle ---

Loading::~Loading() {
    if (s_current == this) s_current = nullptr;
    // Steps of a scene never shown are dropped with it.
    _pendingSteps.clear();
    engine::safeRelease(_pendingScene);
    if (_ownsParameter) PLoader::freeParameter(_gameNumber, _parameter);
}

bool Loading::init(GameNumber number, void* parameter, int phase) {
    if (!QZLayer::init()) return false;
    _gameNumber = number;
    _parameter = parameter;
    _phase = phase;
    const bool stayOnScene = getUserTag() == kUserTagStayOnScene;

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(engine::Rect(0, 0, win.width, win.height), true);

    _layout = QZLayerJson::create(kLayoutFile);
    if (_layout) {
        _layout->setAnchorPoint(engine::Vec2(0.5f, 0));
        _layout->setIgnoreAnchorPointForPosition(false);
        _layout->setPosition(engine::Vec2(win.width / 2, 0));
        if (phase == kPhaseCurtainIn) _layout->setPositionY(win.height);
        if (QZSkeletonAnimation* logo = _layout->getSubSkeleton("logo")) {
            logo->setToSetupPose();
            logo->playAnimation("aniIdle2", true);
        }
        if (stayOnScene) {
            addChild(_layout);
        } else {
            addChild(_layout, kLayoutZOrder);
        }
    } else {
        engine::Log::print(kTag, "%s: %s %s", "Loading::init", "no curtain layout", kLayoutFile);
    }

    if (!stayOnScene && Common::isWideScreenDevice()) {
        addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), win.width, win.height),
                 kWhiteLayerZOrder);
    }
    return true;
}

void Loading::onEnter() {
    QZLayer::onEnter();
    if (getUserTag() == kUserTagStayOnScene) return;
    if (!_videoClosedListener) {
        _videoClosedListener = getEventDispatcher()->addCustomEventListener(
            kVideoClosedEvent, [this](engine::EventCustom*) { showPendingScene(); });
    }
    if (_phase == kPhaseCurtainIn) doLoading(false);
}

void Loading::onExit() {
    removeListener(_preloadStartListener);
    removeListener(_preloadCompleteListener);
    removeListener(_videoClosedListener);
    QZLayer::onExit();
}

void Loading::removeListener(engine::EventListenerCustom*& listener) {
    if (!listener) return;
    getEventDispatcher()->removeEventListener(listener);
    listener = nullptr;
}

// --- the phases ---

void Loading::moveLayout(float y, bool curtainIn, const std::function<void()>& then) {
    engine::CallFunc* done = engine::CallFunc::create(then);
    if (!_layout) {
        // Without its picture the curtain still keeps its timing.
        runAction(engine::Sequence::create(engine::DelayTime::create(kMoveSeconds), done));
        return;
    }
    engine::ActionInterval* move =
        engine::MoveTo::create(kMoveSeconds, engine::Vec2(_layout->getPositionX(), y));
    engine::ActionInterval* eased =
        curtainIn ? static_cast<engine::ActionInterval*>(engine::EaseBackOut::create(move))
                  : static_cast<engine::ActionInterval*>(engine::EaseSineOut::create(move));
    _layout->runAction(engine::Sequence::create(eased, done));
}

void Loading::doLoading(bool stayOnScene) {
    switch (_phase) {
        case kPhaseCurtainIn:
            moveLayout(0, true, [this, stayOnScene] {
                if (stayOnScene) {
                    _phase = kPhaseLoading;
                    doLoading(true);
                } else {
                    gotoPhase(_gameNumber, _parameter, kPhaseLoading);
                }
            });
            break;
        case kPhaseLoading:
            _loadStartTime = QZUtils::millisecond();
            runAction(engine::Sequence::create(engine::DelayTime::create(kLoadPauseSeconds),
                                               engine::CallFunc::create([this, stayOnScene] {
                                                   if (stayOnScene) {
                                                       _phase = kPhaseCurtainOut;
                                                       doLoading(true);
                                                       return;
                                                   }
                                                   releaseResources();
                                                   loadNextSceneResources();
                                                   loadNextSceneSound();
                                               })));
            break;
        case kPhaseCurtainOut: {
            const float top = engine::Director::getInstance()->getWinSize().height;
            moveLayout(top, false, [this] { onLoadScene3StepCompleted(); });
            break;
        }
        default:
            break;
    }
}

void Loading::releaseResources() {
    GameManager::getInstance()->removeUnusedDataAndTexture();
    Common::sound.reset();
}

void Loading::loadNextSceneResources() {
    PLoader* loader = PLoader::getLoader(_gameNumber);
    if (loader) {
        _preloadCounter = 0;
        _waitingForPreload = true;
        engine::EventDispatcher* dispatcher = getEventDispatcher();
        _preloadStartListener = dispatcher->addCustomEventListener(
            QZLayerJsonPreload::kStartNotification, [this](engine::EventCustom*) { onPreloadStarted(); });
        _preloadCompleteListener =
            dispatcher->addCustomEventListener(QZLayerJsonPreload::kCompleteNotification,
                                               [this](engine::EventCustom*) { onPreloadCompleted(); });
        if (loader->preload(_parameter) && _waitingForPreload &&
            (_preloadCounter > 0 || QZLayerJsonPreload::getInstance()->getTaskCount() > 0))
            return;
        _waitingForPreload = false;
        removeListener(_preloadStartListener);
        removeListener(_preloadCompleteListener);
    }
    createAndShowNextScene();
}

void Loading::onPreloadStarted() {
    if (_waitingForPreload) ++_preloadCounter;
}

void Loading::onPreloadCompleted() {
    if (!_waitingForPreload) return;
    // A completion whose start this curtain did not count (a task queued before the change) must
    // not hold the change back for good: the counter at or below one ends the wait as well.
    const int before = _preloadCounter--;
    if (before > 1) return;
    _waitingForPreload = false;
    removeListener(_preloadStartListener);
    removeListener(_preloadCompleteListener);
    createAndShowNextScene();
}

void Loading::loadNextSceneSound() {
    // Reading every file's length in the load frame made it one of the change's longest.
    _soundKeys = Common::getCommonEffectKeys();
    if (const char* group = getSceneSoundGroup(_gameNumber)) {
        const std::vector<std::string> keys = YQAudioTable<SoundTemplate>::groupKeys(group);
        _soundKeys.insert(_soundKeys.end(), keys.begin(), keys.end());
    }
    _soundNext = 0;
    schedule(
        [this](float) {
            preloadSoundKeys(kSoundKeysPerFrame, s_soundFrameBudgetMs);
            if (_soundNext >= _soundKeys.size()) unschedule("Loading::preloadSoundKeys");
        },
        0, "Loading::preloadSoundKeys");
}

void Loading::preloadSoundKeys(size_t count, double budgetMs) {
    if (count == 0 || _soundNext >= _soundKeys.size()) return;
    _soundFrame = engine::Director::getInstance()->getTotalFrames();
    const auto start = std::chrono::steady_clock::now();
    for (; count > 0 && _soundNext < _soundKeys.size(); --count) {
        Common::sound.preloadOne(_soundKeys[_soundNext++]);
        if (budgetMs >= 0 &&
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >=
                budgetMs)
            break;
    }
}

void Loading::runBehindCurtain(engine::Ref* owner, const std::function<void()>& step) {
    if (!step) return;
    Loading* curtain = s_current;
    if (!curtain || !(curtain->_building || curtain->_pendingScene)) {
        step();
        return;
    }
    curtain->_pendingSteps.push_back(PendingStep{owner, step});
}

void Loading::createAndShowNextScene() {
    // The set-up may ask for its sounds' states, so every key is registered before it, and never
    // in its frame: registering a sound the run has not played reads its file through for its
    // length, and a room's first visit with seven such keys and its build in one frame came to
    // 15–18 ms of CPU. While the floor is well ahead the build waits for the per-frame preload to
    // get through the keys left, a budget a frame; closer to it, the keys left are registered now
    // and the build comes in the next frame.
    const bool keysLeft = _soundNext < _soundKeys.size();
    if (keysLeft || _soundFrame == engine::Director::getInstance()->getTotalFrames()) {
        if (keysLeft && QZUtils::millisecond() - _loadStartTime > kMinLoadMs - kSoundWaitBeforeFloorMs)
            preloadSoundKeys(_soundKeys.size());
        scheduleOnce([this](float) { createAndShowNextScene(); }, 0, "Loading::buildAfterSounds");
        return;
    }
    PLoader* loader = PLoader::getLoader(_gameNumber);
    engine::Node* node = nullptr;
    if (loader && loader->getCreateSceneSelector()) {
        _ownsParameter = false;  // the destination owns it from here on
        _building = true;
        node = loader->getCreateSceneSelector()(_parameter);
        _building = false;
    }
    if (!node && _gameNumber != GameHome && PLoader::getLoader(GameHome)) {
        // A scene that cannot be built would leave the player in front of an empty screen: the
        // hub is the way back.
        engine::Log::print(kTag, "%s: %s %d", "createAndShowNextScene",
                           "scene not created, back to the hub:", static_cast<int>(_gameNumber));
        _pendingSteps.clear();  // the steps of the scene that was not made
        _gameNumber = GameHome;
        _parameter = nullptr;
        _building = true;
        node = PLoader::getLoader(GameHome)->getCreateSceneSelector()(nullptr);
        _building = false;
    }
    if (!node) {
        engine::Log::print(kTag, "%s: %s %d", "createAndShowNextScene",
                           "scene not created:", static_cast<int>(_gameNumber));
        _pendingSteps.clear();
        gotoPhase(_gameNumber, _parameter, kPhaseCurtainOut);
        return;
    }
    engine::safeRelease(_pendingScene);
    _pendingScene = node;
    _pendingScene->retain();
    _warmCollected = false;

    _floorReached = false;
    _stepRanThisFrame = false;
    // Entered during this frame's update, so the first pending frame is the next one.
    schedule([this](float elapsedSeconds) { onPendingFrame(elapsedSeconds); }, 0, "Loading::onPendingFrame");
    const int64_t elapsed = QZUtils::millisecond() - _loadStartTime;
    if (elapsed > kMinLoadMs - 1) {
        onFloorReached();
        return;
    }
    const float wait = static_cast<float>(kMinLoadMs - elapsed) / 1000.0f;
    runAction(engine::Sequence::create(engine::DelayTime::create(wait),
                                       engine::CallFunc::create([this] { onFloorReached(); })));
}

void Loading::onFloorReached() {
    _floorReached = true;
    // With steps left, or one run in this frame, the next pending frame shows the scene.
    if (_pendingSteps.empty() && !_stepRanThisFrame) showPendingScene();
}

void Loading::onPendingFrame(float /*elapsed*/) {
    _stepRanThisFrame = false;
    if (!_pendingScene) {
        unschedule("Loading::onPendingFrame");
        return;
    }
    if (!_pendingSteps.empty()) {
        // Taken off the queue first: the step may queue further steps, and its owner must live
        // through it.
        PendingStep step = std::move(_pendingSteps.front());
        _pendingSteps.pop_front();
        step.run();
        _stepRanThisFrame = true;
        return;
    }
    if (_floorReached) {
        showNextScene(_pendingScene);
        return;
    }
    // The frame the floor ends in draws the scene for the first time: it warms nothing more.
    if (QZUtils::millisecond() - _loadStartTime > kMinLoadMs - 1 - kWarmStopBeforeFloorMs) return;
    if (!_warmCollected) {
        _warmCollected = true;
        _warmer.collect(_pendingScene);
    }
    _warmer.warmNext(kWarmUnitsPerFrame);
}

void Loading::runPendingSteps() {
    while (!_pendingSteps.empty()) {
        PendingStep step = std::move(_pendingSteps.front());
        _pendingSteps.pop_front();
        step.run();
    }
}

void Loading::showPendingScene() {
    if (_pendingScene) showNextScene(_pendingScene);
}

void Loading::showNextScene(engine::Node* node) {
    if (!node || node != _pendingScene) return;
    unschedule("Loading::onPendingFrame");
    _warmer.clear();
    // The scene shows complete, whatever path shows it early.
    runPendingSteps();
    preloadSoundKeys(_soundKeys.size());
    _pendingScene = nullptr;  // shown once; the reference is dropped below
    if (engine::Scene* scene = runningScene()) scene->addChild(node, 0);
    node->release();
    gotoPhase(_gameNumber, _parameter, kPhaseCurtainOut);
}

void Loading::onLoadScene3StepCompleted() {
    const bool sceneChange = s_current == this;
    if (sceneChange) s_current = nullptr;
    // A curtain shown without a change clears nothing that a change started meanwhile set.
    if (sceneChange || !s_current) {
        s_isLoading = false;
        YQToolbar::setBackKeyEnabled(true);
    }
    removeFromParentAndCleanup(true);
}

// --- tables ---

bool Loading::isRoomEntry(GameNumber number) {
    switch (number) {
        case GameP001:
        case GameP002:
        case GameP003:
        case GameP004Select:
        case GameP005:
        case GameP006Garland:
        case GameP007MakeUp:
        case GameP008:
        case GameP009Choose:
        case GameP010Inside:
        case GameP011Choose:
        case GameP012:
        case GameP013:
            return true;
        default:
            return false;
    }
}

bool Loading::shouldDisplayVideoAds(GameNumber number) {
    if (number == GameP014Main) {
        GameManager* state = GameManager::getInstance();
        if (!state->isTitleState() && state->getHubEntryCounter() <= 1) return true;
        return QZUtils::getPlatformStoreName() == "Quenda";
    }
    return isRoomEntry(number);
}

void Loading::playVideoAds(bool /*flag*/) {
    if (QZUtils::isGetFreeRewardVideoReady(kVideoLocation)) QZUtils::playGetFreeRewardVideo(kVideoLocation);
}

const char* Loading::getSceneSoundGroup(GameNumber number) {
    switch (number) {
        case GameP001:
            return "P001";
        case GameP002:
            return "P002";
        case GameP003:
        case GameP003TakePhotoes:
            return "P003";
        case GameP004Select:
        case GameP004Game:
        case GameP004Show:
            return "P004";
        case GameP005:
            return "P005";
        case GameP006Garland:
            return "P006";
        case GameP007MakeUp:
            return "P007";
        case GameP008:
            return "P008";
        case GameP009Choose:
        case GameP009Line:
            return "P009";
        case GameP010Inside:
        case GameP010Cover:
        case GameP010Post:
            return "P010";
        case GameP011Choose:
        case GameP011Draw:
        case GameP011Show:
            return "P011";
        case GameP012:
        case GameP012Show:
            return "P012";
        case GameP013:
            return "P013";
        default:
            return nullptr;
    }
}
