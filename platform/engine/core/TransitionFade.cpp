/*
 * Plays a scene change as a scene of its own, holding both the outgoing and the incoming scene and
 * covering them with a coloured overlay. Each update advances the elapsed time, from which both
 * the scene to show and the overlay's opacity are derived. When the time is up, the outgoing scene
 * is shut down and the Director is given the incoming one.
 */
#include "engine/core/TransitionFade.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/LayerColor.h"

namespace engine {

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    if (!scene || duration < 0) {
        Log::print("engine", "TransitionFade: needs a scene and a duration >= 0");
        return nullptr;
    }
    return createAndInit<TransitionFade>(duration, scene, color);
}

bool TransitionFade::init(float duration, Scene* scene, const Color3B& color) {
    if (!Scene::init()) return false;
    _duration = duration;
    _fadeColor = color;
    _inScene = scene;
    _inScene->retain();
    // Whatever runs at creation becomes the outgoing scene; it may be null.
    _outScene = Director::getInstance()->getRunningScene();
    safeRetain(_outScene);
    // The colour is a child of the transition, so it draws over whichever scene is shown.
    const Size visible = Director::getInstance()->getVisibleSize();
    _overlay = LayerColor::create(Color4B(color, 0), visible.width, visible.height);
    if (!_overlay) return false;
    _overlay->setPosition(Director::getInstance()->getVisibleOrigin());
    addChild(_overlay);
    return true;
}

TransitionFade::~TransitionFade() {
    safeRelease(_inScene);
    safeRelease(_outScene);
}

uint8_t TransitionFade::getOverlayOpacity() const {
    if (_duration <= 0) return 0;
    const float half = _duration / 2;
    // Rises to 1 at the midpoint and falls back: with duration 2, both 0.5 and 1.5 seconds give
    // 0.5, hence opacity 128.
    const float t = _elapsed < half ? _elapsed / half : std::max(0.0f, (_duration - _elapsed) / half);
    return static_cast<uint8_t>(std::min(1.0f, t) * 255.0f + 0.5f);
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    if (_outScene) _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
    scheduleUpdate();
}

void TransitionFade::onExit() {
    unscheduleUpdate();
    Scene::onExit();
}

void TransitionFade::update(float dt) {
    if (_finished) return;
    _elapsed += dt;
    if (_elapsed >= _duration) finish();
}

void TransitionFade::finish() {
    _finished = true;
    _elapsed = _duration;
    if (_outScene) {
        if (_outScene->isRunning()) _outScene->onExit();
        _outScene->cleanup();
        safeRelease(_outScene);
    }
    // The in scene is already running: the Director only finishes its enter transition.
    Director::getInstance()->replaceScene(_inScene);
}

void TransitionFade::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Neither scene is a child of the transition, so the shown one is visited by hand, before
    // Scene::visit() draws the overlay. A zero duration shows the incoming scene at once.
    Scene* shown = (_outScene && _elapsed < _duration / 2) ? _outScene : _inScene;
    if (shown) shown->visit(renderer, parentTransform, parentFlags | FLAGS_TRANSFORM_DIRTY);
    _overlay->setOpacity(getOverlayOpacity());
    Scene::visit(renderer, parentTransform, parentFlags);
}

}  // namespace engine
