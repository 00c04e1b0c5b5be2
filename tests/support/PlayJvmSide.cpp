// The play-through's Java side over real JNI: the project's Java test class in the embedded JVM
// answers and records, exactly as the app's side would on a device.
#include <memory>

#include "EmbeddedJvm.h"
#include "java/JniPort.h"
#include "support/PlayJavaSide.h"

namespace testing_support {

namespace {

class JvmPlayJavaSide : public PlayJavaSide {
  public:
    explicit JvmPlayJavaSide(JavaVM* vm) : _port(vm) { JavaTestApp::reset(); }

    engine::JavaPort* port() override { return &_port; }
    void scriptReturn(int action, const std::string& text) override {
        JavaTestApp::scriptReturn(action, text.c_str());
    }
    void scriptAnswer(int action, int value, const std::string& text, int answerAction) override {
        JavaTestApp::scriptAnswer(action, value, text.c_str(), answerAction);
    }
    void sendAnswer(int value, const std::string& text, int action) override {
        JavaTestApp::answer(value, text.c_str(), action);
    }
    std::vector<Call> calls() const override {
        std::vector<Call> out;
        const std::vector<JavaTestApp::Call> all = JavaTestApp::calls();
        // The Java class keeps its whole record; clearCalls() only moves the start.
        for (size_t i = _firstCall; i < all.size(); ++i)
            out.push_back({all[i].form, all[i].action, all[i].value, all[i].text});
        return out;
    }
    void clearCalls() override { _firstCall = JavaTestApp::calls().size(); }
    void reset() override {
        JavaTestApp::reset();
        _firstCall = 0;
    }

  private:
    engine::JniPort _port;
    size_t _firstCall = 0;
};

}  // namespace

std::unique_ptr<PlayJavaSide> makeJvmPlayJavaSide() {
    JavaVM* vm = embeddedJvm();
    if (!vm) return nullptr;
    return std::make_unique<JvmPlayJavaSide>(vm);
}

}  // namespace testing_support
