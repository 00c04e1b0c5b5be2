/*
 * Stops a sound effect through one handler shared by the whole class. The handler is looked up
 * when update runs, so one installed after create still receives the id.
 */
#include "framework/actions/QZActionStopEffect.h"

#include "engine/base/Log.h"

namespace {
QZActionStopEffect::StopHandler& stopHandler() {
    // Built on first use, so setStopHandler works even from another file's static initialiser.
    static QZActionStopEffect::StopHandler handler;
    return handler;
}
}  // namespace

QZActionStopEffect* QZActionStopEffect::create(unsigned int soundId) {
    return engine::createAndInit<QZActionStopEffect>(soundId);
}

bool QZActionStopEffect::init(unsigned int soundId) {
    _soundId = soundId;
    return true;
}

void QZActionStopEffect::setStopHandler(StopHandler handler) {
    stopHandler() = std::move(handler);
}

QZActionStopEffect* QZActionStopEffect::clone() const {
    return create(_soundId);
}

void QZActionStopEffect::update(float) {
    if (stopHandler())
        stopHandler()(_soundId);
    else
        engine::Log::print("QZUtils", "QZActionStopEffect: no sound service to stop effect %u", _soundId);
}

QZActionStopEffect::~QZActionStopEffect() = default;
