// The bridge to the app's Java side: requests through engine::JavaBridge, answers turned into
// immediate effects, engine custom events and the delivery to the one pending callback.
#include <cstring>
#include <string>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/UserDefault.h"
#include "framework/utils/QZStringsInternal.h"
#include "framework/utils/QZUtils.h"
#include "framework/utils/QZUtilsTimer.h"
#include "java/JavaBridge.h"

using qz::orEmpty;

namespace {

constexpr const char* kTag = "QZUtils";
constexpr const char* kDeliverKey = "_javaAnswer";
constexpr float kEventDelay = 0.1f;

// Answer value that the Java side sends as the memory warning, whatever the action.
constexpr int kMemoryWarningValue = 15;

struct BridgeState {
    std::function<void(int, const char*)> callback;
    int lastCallbackAction = -1;
    // The one answer waiting for the next frame's delivery to the pending callback.
    bool answerWaiting = false;
    int answerValue = 0;
    int answerAction = 0;
    std::string answerText;
    bool started = false;
};

BridgeState& bridge() {
    static BridgeState s;
    return s;
}

engine::EventDispatcher* dispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}

// Deferred events: an answer must not change game state in the middle of the Java call, so the
// events it raises are posted a little later through the deferred-call timer.
void postText(const char* name, const char* text) {
    std::string eventName = name;
    std::string payload = orEmpty(text);
    QZUtilsTimer::delayExecute(kEventDelay, [eventName, payload](float) {
        engine::Value data(payload);
        dispatcher()->dispatchCustomEvent(eventName, &data);
    });
}

void postInt(const char* name, int value) {
    std::string eventName = name;
    QZUtilsTimer::delayExecute(kEventDelay, [eventName, value](float) {
        engine::Value data(value);
        dispatcher()->dispatchCustomEvent(eventName, &data);
    });
}

void postConstant(const char* name, const char* constant) {
    std::string eventName = name;
    QZUtilsTimer::delayExecute(kEventDelay, [eventName, constant](float) {
        dispatcher()->dispatchCustomEvent(eventName, const_cast<char*>(constant));
    });
}

// A full-screen advertisement starts: sound silenced, the touch of every framework node ended and
// the start announced (one deferred call, the internal event first), then the frame loop stopped.
void advertisementStarted(const char* startedEvent, const char* text) {
    QZUtils::pauseGameSound();
    std::string eventName = startedEvent;
    std::string payload = orEmpty(text);
    QZUtilsTimer::delayExecute(kEventDelay, [eventName, payload](float) {
        dispatcher()->dispatchCustomEvent("_yqGetFreeStartedQZBase");
        engine::Value data(payload);
        dispatcher()->dispatchCustomEvent(eventName, &data);
    });
    engine::Director::getInstance()->stopAnimation();
}

void advertisementClosed(const char* closedEvent, const char* text) {
    engine::Director::getInstance()->startAnimation();
    QZUtils::resumeGameSound();
    postText(closedEvent, text);
}

// "name,payload": the custom event `name` with the payload as a string value, dispatched at once.
void dispatchNamedEvent(const char* text) {
    const char* comma = std::strchr(text, ',');
    if (!comma || comma == text) {
        engine::Log::print(kTag, "%s: %s", "onJavaAnswer", "event answer without \"name,payload\" ignored");
        return;
    }
    const std::string name(text, static_cast<size_t>(comma - text));
    engine::Value data(std::string(comma + 1));
    dispatcher()->dispatchCustomEvent(name, &data);
}

}  // namespace

// ---------------------------------------------------------------- requests

void QZUtils::attachJavaBridge() {
    engine::JavaBridge::setReceiver([](int value, const std::string& text, int action) {
        QZUtils::onJavaAnswer(value, text.c_str(), action);
    });
}

void QZUtils::callaction_void(int action, const char* text) {
    attachJavaBridge();
    engine::JavaBridge::callVoid(action, orEmpty(text));
}

void QZUtils::callaction_void_callback(int action, int value, const char* text,
                                       const std::function<void(int, const char*)>& callback) {
    // The callback is pending before the request leaves: the Java side may answer inside the call.
    BridgeState& b = bridge();
    b.lastCallbackAction = action;
    b.callback = callback;
    attachJavaBridge();
    engine::JavaBridge::callVoidCallback(action, value, orEmpty(text));
}

std::string QZUtils::callaction_retstr(int action, const char* text) {
    attachJavaBridge();
    return engine::JavaBridge::callReturnString(action, orEmpty(text));
}

void QZUtils::clearActionCallback() {
    bridge().callback = nullptr;
}

int QZUtils::getLastActionCallbackType() {
    return bridge().lastCallbackAction;
}

// ---------------------------------------------------------------- answers

void QZUtils::onJavaAnswer(int value, const char* text, int action) {
    text = orEmpty(text);
    if (value == kMemoryWarningValue) {
        engine::TextureCache::getInstance()->removeUnusedTextures();
        return;
    }
    if (action == 56) {
        dispatchNamedEvent(text);
        return;
    }
    // Handled answers never touch the slot, so an answer already waiting for the callback is
    // neither overwritten nor freed by an event that arrives in the same frame.
    if (handleActionCallback(value, text, action)) return;

    BridgeState& b = bridge();
    if (!b.callback) return;  // nobody waits: the answer is dropped
    b.answerWaiting = true;
    b.answerValue = value;
    b.answerAction = action;
    b.answerText = text;
    QZUtilsTimer::getInstance()->start();
}

bool QZUtils::handleActionCallback(int value, const char* text, int action) {
    text = orEmpty(text);
    switch (action) {
        case 16:
            engine::Director::getInstance()->end();
            return true;
        case 53:
            postInt("yqGetFreeRewardNotif", value);
            return true;
        case 54:
            advertisementStarted("yqGetFreeStartedNotif", text);
            return true;
        case 55:
            advertisementClosed("yqGetFreeClosedNotif", text);
            return true;
        case 68:
            postConstant("yqMoreGameEvent", "show");
            return true;
        case 69:
            postConstant("yqMoreGameEvent", "close");
            return true;
        case 70:
            postConstant("yqMoreGameEvent", "selected");
            return true;
        case 76:
        case 95:
            resumeGameSound();
            return true;
        case 91:
            postInt("yqOfferwallNotifi", value);
            return true;
        case 94:
            pauseGameSound();
            return true;
        case 119:
            advertisementStarted("yqInterstitialStartedNotif", text);
            return true;
        case 120:
            advertisementClosed("yqInterstitialClosedNotif", text);
            return true;
        case 121:
            postText("yqInterstitialFailNotif", text);
            return true;
        case 122:
            postText("yqAdsClick", text);
            return true;
        default:
            return false;
    }
}

void QZUtilsTimer::start() {
    engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { onTimer(dt); }, this, 0.0f,
                                                              0, 0.0f, false, kDeliverKey);
}

void QZUtilsTimer::onTimer(float) {
    BridgeState& b = bridge();
    if (!b.answerWaiting) return;
    b.answerWaiting = false;
    const int value = b.answerValue;
    const std::string text = std::move(b.answerText);
    b.answerText.clear();
    // A copy: the callback may replace or clear the pending callback (another message box) while
    // it runs, which would otherwise destroy the function being executed.
    const std::function<void(int, const char*)> callback = b.callback;
    if (callback) callback(value, text.c_str());
}

// ---------------------------------------------------------------- lifecycle

void QZUtils::start() {
    BridgeState& b = bridge();
    if (b.started) return;
    b.started = true;
    QZUtilsTimer::getInstance();
    attachJavaBridge();
    engine::UserDefault* store = engine::UserDefault::getInstance();
    if (store->getBoolForKey("isFirstRunAfterInstall2", true)) {
        store->setBoolForKey("isFirstRunAfterInstall2", false);
    } else {
        store->setBoolForKey("isFirstRunAfterInstall", false);
    }
    // Written by the store's worker: the launch does not wait for the file's fsync. A flag lost to
    // a crash within those milliseconds only makes the next launch count as the same run again.
    store->flushSoon();
}

bool QZUtils::isStarted() {
    return bridge().started;
}

bool QZUtils::isFirstRunAfterInstall() {
    return engine::UserDefault::getInstance()->getBoolForKey("isFirstRunAfterInstall", true);
}

bool QZUtils::isInstallRun() {
    return engine::UserDefault::getInstance()->getBoolForKey("isFirstRunAfterInstall2", true);
}

void QZUtils::onAppResume(bool) {}

void QZUtils::resetBridgeForTests() {
    bridge() = BridgeState();
}
