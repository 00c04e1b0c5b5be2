#pragma once
// The application object the host starts: the launch sequence, the move to the background (frame
// loop stopped, sound paused, time noted) and the return (a new session after 30 s away). One
// instance for the whole run; the host calls every hook on the main thread.

#include <cstdint>

#include "engine/app/Application.h"
#include "game/shell/AppSessionTimer.h"
#include "game/shell/SharedPictures.h"

// Visible size over the design size per axis, written once at launch (1.0 on a wide screen).
extern float TO_SCALE_WIDTH;
extern float TO_SCALE_HEIGHT;

// Compiled-in switch: true turns advertisements off at every launch.
constexpr bool DEBUG_NO_ADS = false;

class AppShell : public engine::Application {
  public:
    AppShell();
    ~AppShell() override;

    // The launch sequence: view and design resolution, scale factors, language, channel switches,
    // frame interval, the splash (or a stand-in registered for it) as the running scene, the
    // talk's render targets (kept for the run by QZRenderTargetPool), bridge start, random seed,
    // session timer, shared sound groups. Always true.
    bool applicationDidFinishLaunching() override;
    // Stops the frame loop, pauses every playing sound and notes the time.
    void applicationDidEnterBackground() override;
    // Restarts the frame loop and the sound, then: at least 30000 ms away starts a new session
    // (resume interstitial, session timer); less, or a clock that went backwards, only logs.
    void applicationWillEnterForeground() override;
    // Asks for 8-bit colour and alpha, a 24-bit depth and an 8-bit stencil buffer; call before
    // the GL context exists.
    virtual void initGLContextAttrs();

    // A scene to open once the splash has ended, through the test menu's path (0: none; an
    // unregistered number is logged and the game stays where the splash left it).
    static void setStartGameNumber(int number);

    int64_t getBackgroundTime() const { return _backgroundTime; }
    AppSessionTimer& getSessionTimer() { return _sessionTimer; }
    // The pictures every scene shows, held while the application lives; null while no AppShell is
    // the engine's application (scenes built on their own, as in tests, hold nothing there).
    static SharedPictures* getSharedPictures();

    static constexpr float kDesignWidth = 1363.0f;
    static constexpr float kDesignHeight = 768.0f;
    static constexpr double kFrameInterval = 1.0 / 60.0;
    static constexpr int64_t kSessionThresholdMs = 30000;

  private:
    int64_t _backgroundTime = 0;
    AppSessionTimer _sessionTimer;
    SharedPictures _sharedPictures;
};

// What the host's native-library start calls: logs under "main" and makes the one AppShell (the
// engine's application from then on). The caller owns it and deletes it at exit.
AppShell* createAppShell();
