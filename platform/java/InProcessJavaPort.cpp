/*
 * Plays the Java side from a script: the three request forms share one recording step, which
 * stores the call, fails it if its form is marked missing, and otherwise sends the scripted
 * answers through JavaBridge before the request returns.
 */
#include "java/InProcessJavaPort.h"

#include <utility>

#include "engine/base/Log.h"
#include "java/JavaBridge.h"

namespace engine {

bool InProcessJavaPort::record(Form form, int action, int value, const std::string& text) {
    _calls.push_back(Call{form, action, value, text});
    // The enum value is the index, so a fourth form would need a longer _missing array.
    if (_missing[static_cast<int>(form)]) {
        Log::print("JavaBridge", "Java method for request %d missing", action);
        return false;
    }
    auto it = _answers.find(action);
    if (it != _answers.end()) {
        // A copy: an answer's receiver may send requests that change the script.
        const std::vector<Answer> answers = it->second;
        for (const Answer& a : answers) JavaBridge::receive(a.value, a.text, a.action);
    }
    return true;
}

bool InProcessJavaPort::callVoid(int action, const std::string& text) {
    return record(Form::Void, action, 0, text);
}

bool InProcessJavaPort::callVoidCallback(int action, int value, const std::string& text) {
    return record(Form::VoidCallback, action, value, text);
}

std::string InProcessJavaPort::callReturnString(int action, const std::string& text) {
    if (!record(Form::ReturnString, action, 0, text)) return std::string();
    // Looked up after the answers have gone out, so a receiver that calls scriptReturn for this
    // action changes the text returned here.
    auto it = _returns.find(action);
    return it == _returns.end() ? std::string() : it->second;
}

void InProcessJavaPort::scriptReturn(int action, const std::string& text) {
    _returns[action] = text;
}

void InProcessJavaPort::scriptAnswers(int action, std::vector<Answer> answers) {
    _answers[action] = std::move(answers);
}

void InProcessJavaPort::setMissing(Form form, bool missing) {
    _missing[static_cast<int>(form)] = missing;
}

// Resets the returns, answers and missing forms; the recorded calls stay until clearCalls.
void InProcessJavaPort::clearScript() {
    _returns.clear();
    _answers.clear();
    for (bool& m : _missing) m = false;
}

void InProcessJavaPort::sendAnswer(int value, const std::string& text, int action) {
    JavaBridge::receive(value, text, action);
}

}  // namespace engine
