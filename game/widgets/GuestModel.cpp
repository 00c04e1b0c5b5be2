/*
 * Keeps a guest or animal model in its idle loop and answers taps on its skeleton.
 * onEnterTransitionDidFinish starts the idle, a tap goes through onClickGuestModel, and
 * onCompletedListener brings track 1 back to _channel1Animation once a reaction has played. init
 * must succeed first, since the tap handler and the track calls use _skeleton.
 */
#include "game/widgets/GuestModel.h"

#include "engine/base/Log.h"
#include "engine/render/ParticleSystem.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"

using engine::Node;
using engine::Vec2;

namespace {
const int kParticleZOrder = 2000;
const long kAnimalClickMs = 2000;
}  // namespace

GuestModel* GuestModel::create(int number, bool playIdle) {
    return engine::createWith<GuestModel>([&](GuestModel* model) {
        model->_modelNo = number;
        model->_playIdle = playIdle;
        return model->init();
    });
}

bool GuestModel::init() {
    if (!ModelBase::init()) return false;
    setModelClickEvent();
    _channel1Animation = kIdleAnimation;
    _skeleton->setEventListener([](int, const skel::Event*) {});
    return true;
}

void GuestModel::onEnter() {
    ModelBase::onEnter();
}

void GuestModel::onExit() {
    ModelBase::onExit();
}

void GuestModel::onEnterTransitionDidFinish() {
    ModelBase::onEnterTransitionDidFinish();
    playGuestIdleAni();
}

void GuestModel::onCompletedListener(int track, int loopCount) {
    // The loop itself also ends a first round on track 1, so the name check below keeps it from
    // being restarted.
    if (track != 1 || loopCount != 1 || _channel1Animation.empty()) return;
    if (_channel1Animation != _skeleton->getAnimationName(1))
        _skeleton->playAnimation(_channel1Animation.c_str(), true, 1);
}

void GuestModel::playGuestIdleAni() {
    playIdleLoop();
}

void GuestModel::setModelClickEvent() {
    setSkeletonClick([this](Node* node, QZTouchEvent* event) { onClickGuestModel(node, event); });
}

void GuestModel::onClickGuestModel(Node*, QZTouchEvent*) {
    if (_isAnimal) {
        const std::string name = QZUtils::stringAddInt("clickanimal", _modelNo, 1);
        // An animal tapped again within 2000 ms, or one without click sounds, falls through to the
        // standby reaction below. The model number in the key gives each number its own time
        // window.
        if (QZUtils::canClick(name.c_str(), kAnimalClickMs) && !_clickSounds.empty()) {
            playSoundWithPlayAni(_clickSounds[0].c_str());
            return;
        }
    }
    if (_standbyAnimations.size() >= 2) startPlayClickStandbyAnimation();
}

void GuestModel::playParticleWithFace(const Vec2& point) {
    engine::ParticleSystem* particle = engine::ParticleSystem::create(kLoveParticle);
    if (!particle) {
        engine::Log::print("GuestModel", "%s cannot be read", kLoveParticle);
        return;
    }
    particle->setPositionType(engine::ParticleSystem::PositionType::RELATIVE);
    // A point of (10, 20) puts the particles at (691, 754).
    particle->setPosition(Vec2(point.x + 681, point.y + 734));
    addChild(particle, kParticleZOrder);
}

void GuestModel::playAniWithNotPlayingOther(const char* name, bool loop, int track) {
    if (_skeleton->getPlayingAnimationName(track).empty()) _skeleton->playAnimation(name, loop, track);
}
