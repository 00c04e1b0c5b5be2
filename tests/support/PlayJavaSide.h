#pragma once
// The app's Java side as a play-through sees it: scripted answers per action and the record of
// every request, whichever side runs — the in-process port (unit tests, the host's tour) or the
// project's Java test class in the embedded JVM (PlayJvmSide, in its own library because it needs
// the JVM). The side is installed as the bridge's port for as long as it is current.

#include <memory>
#include <string>
#include <vector>

#include "java/InProcessJavaPort.h"

namespace testing_support {

class PlayJavaSide {
  public:
    struct Call {
        int form;  // 0 void, 1 void with a later answer, 2 returns a text
        int action;
        int value;
        std::string text;
    };

    virtual ~PlayJavaSide() = default;

    // The port to install in the bridge.
    virtual engine::JavaPort* port() = 0;
    // The text the text form returns for `action` from now on.
    virtual void scriptReturn(int action, const std::string& text) = 0;
    // After every request with `action` the side answers (value, text, answerAction) through its
    // native entry point.
    virtual void scriptAnswer(int action, int value, const std::string& text, int answerAction) = 0;
    // The Java side speaking on its own (a late picker answer, an event).
    virtual void sendAnswer(int value, const std::string& text, int action) = 0;
    // Every request since the last clearCalls(), in order.
    virtual std::vector<Call> calls() const = 0;
    virtual void clearCalls() = 0;
    // Back to no script and no calls.
    virtual void reset() = 0;

    // The requests with `action`, in order.
    std::vector<Call> callsOf(int action) const;
    // The texts of the requests with `action`, in order.
    std::vector<std::string> textsOf(int action) const;

    // The answers every play-through starts with: store channel "Google", more games on, a banner
    // of 1363 x 60, the colouring box question (action 26) answered "".
    void scriptDefaults();

    static constexpr int kStoreChannelAction = 78;
    static constexpr int kMoreGamesAction = 79;
    static constexpr int kBannerSizeAction = 102;
    static constexpr int kBoxStageAction = 26;
};

// The in-process port with the play-through's script interface.
class InProcessPlayJavaSide : public PlayJavaSide {
  public:
    engine::JavaPort* port() override { return &_port; }
    void scriptReturn(int action, const std::string& text) override { _port.scriptReturn(action, text); }
    void scriptAnswer(int action, int value, const std::string& text, int answerAction) override {
        _port.scriptAnswers(action, {{value, text, answerAction}});
    }
    void sendAnswer(int value, const std::string& text, int action) override {
        _port.sendAnswer(value, text, action);
    }
    std::vector<Call> calls() const override;
    void clearCalls() override { _port.clearCalls(); }
    void reset() override {
        _port.clearScript();
        _port.clearCalls();
    }

    engine::InProcessJavaPort& inProcessPort() { return _port; }

  private:
    engine::InProcessJavaPort _port;
};

// The project's Java test class in the embedded JVM; null when the JVM cannot start (the reason
// is printed). Only in executables that link qz_play_jvm.
std::unique_ptr<PlayJavaSide> makeJvmPlayJavaSide();

}  // namespace testing_support
