/*
 * Arms one-shot timers on the director's scheduler, one for a launch and one for a return, and
 * both lead to the same refresh of the more-games data and the rating check. The object itself is
 * the scheduler target, so one call in the destructor drops whichever is still pending.
 */
#include "game/shell/AppSessionTimer.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"

namespace {

// Two keys, so that a start and a resume timer can be pending on the same target side by side.
const char* const kStartKey = "onSessionStartTimer";
const char* const kResumeKey = "onSessionResumeTimer";

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

}  // namespace

AppSessionTimer::~AppSessionTimer() {
    // The scheduled lambdas hold a bare `this`, so none may outlive the object.
    if (engine::Scheduler* s = scheduler()) s->unscheduleAllForTarget(this);
}

void AppSessionTimer::sessionStart() {
    // Interval 0 and repeat 0 give a single run once the delay has passed.
    scheduler()->schedule([this](float elapsed) { onSessionStartTimer(elapsed); }, this, 0, 0,
                          kSessionTimerDelay, false, kStartKey);
}

void AppSessionTimer::sessionResume() {
    scheduler()->schedule([this](float elapsed) { onSessionResumeTimer(elapsed); }, this, 0, 0,
                          kSessionTimerDelay, false, kResumeKey);
}

void AppSessionTimer::onSessionStartTimer(float) {
    refreshSessionServices();
}

void AppSessionTimer::onSessionResumeTimer(float) {
    refreshSessionServices();
}

void AppSessionTimer::refreshSessionServices() {
    if (QZUtils::getPlatformStoreName() == "Vantor_Kiosk") return;
    QZUtils::updateMoreGameData("", true, Common::getSetting("Google:THIS_APP_ID").c_str());
    QZUtils::checkRatingOnStartup(nullptr,
                                  "If you like this game please rate it to keep free updates coming. Thanks!",
                                  Common::getSetting("Google:THIS_APP_STORE_URL").c_str(), false);
}
