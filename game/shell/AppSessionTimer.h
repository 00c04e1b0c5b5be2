#pragma once
// The session timers of the application: 2 s after a launch or after a return that starts a new
// session, the more-games data is refreshed and the start-up rating check runs (not on the
// "Vantor_Kiosk" channel). Held by value inside the application object; main thread only.

#include "engine/base/Ref.h"

class AppSessionTimer : public engine::Ref {
  public:
    AppSessionTimer() = default;
    // Drops any timer still pending, so a destroyed timer never fires.
    ~AppSessionTimer() override;

    // One run of onSessionStartTimer 2.0 s from now on the engine's scheduler.
    void sessionStart();
    // The same for onSessionResumeTimer.
    void sessionResume();

    // The timer bodies; the elapsed time is not read.
    void onSessionStartTimer(float elapsed);
    void onSessionResumeTimer(float elapsed);

    static constexpr float kSessionTimerDelay = 2.0f;

  private:
    void refreshSessionServices();
};
