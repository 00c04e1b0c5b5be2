#pragma once
// A Java side inside the process, for tests and the desktop host: it records every request and
// answers from a per-action script, exactly as the project's Java test class does over JNI.
// Scripted answers are sent through JavaBridge::receive() inside the request, after it is
// recorded, as the Java side would call its native entry point. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "java/JavaPort.h"

namespace engine {

class InProcessJavaPort : public JavaPort {
  public:
    struct Call {
        Form form;
        int action;
        int value;  // 0 for the forms without a value
        std::string text;
        bool operator==(const Call& o) const {
            return form == o.form && action == o.action && value == o.value && text == o.text;
        }
    };
    struct Answer {
        int value;
        std::string text;
        int action;
    };

    bool callVoid(int action, const std::string& text) override;
    bool callVoidCallback(int action, int value, const std::string& text) override;
    std::string callReturnString(int action, const std::string& text) override;

    // The text returned for `action` by the text form ("" unless scripted).
    void scriptReturn(int action, const std::string& text);
    // Answers sent, in order, after any request with `action`; replaces the earlier script.
    void scriptAnswers(int action, std::vector<Answer> answers);
    // Makes every request of one form fail as if the Java method were missing (still recorded).
    void setMissing(Form form, bool missing);
    void clearScript();

    const std::vector<Call>& calls() const { return _calls; }
    void clearCalls() { _calls.clear(); }
    // The Java side speaking on its own (an event, a late answer).
    void sendAnswer(int value, const std::string& text, int action);

  private:
    bool record(Form form, int action, int value, const std::string& text);

    std::vector<Call> _calls;
    std::map<int, std::string> _returns;
    std::map<int, std::vector<Answer>> _answers;
    bool _missing[3] = {false, false, false};
};

}  // namespace engine
