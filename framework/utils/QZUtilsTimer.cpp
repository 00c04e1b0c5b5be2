/*
 * Turns a callback into a one-shot entry of the director's scheduler, with this object as the
 * target. The static delayExecute() goes through the singleton to execute(), which draws the key
 * from a counter shared by the whole file.
 */
#include "framework/utils/QZUtilsTimer.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "framework/utils/QZUtils.h"

namespace {
unsigned int s_counter = 0;
}

QZUtilsTimer* QZUtilsTimer::getInstance() {
    static QZUtilsTimer* instance = new QZUtilsTimer();
    return instance;
}

std::string QZUtilsTimer::delayExecute(float seconds, const std::function<void(float)>& function) {
    return getInstance()->execute(seconds, function);
}

std::string QZUtilsTimer::execute(float seconds, const std::function<void(float)>& function) {
    if (!function) return std::string();
    // Counted only after the empty check, so refused calls do not move getCounter().
    ++s_counter;
    std::string key = QZUtils::stringAddInt("_utilsTimer", static_cast<int>(s_counter), 1);
    engine::Director::getInstance()->getScheduler()->schedule(function, this, 0.0f, 0, seconds, false, key);
    return key;
}

unsigned int QZUtilsTimer::getCounter() {
    return s_counter;
}

QZUtilsTimer::~QZUtilsTimer() = default;
