/*
 * Asks the player for gender or age once, in a modal dialog built from a layout file. The entry
 * points check the stored answer first and either call back at once or build the survey, put it on
 * a parent and show it. A tap on an answer reports it, stores it and closes the dialog. Each close
 * of the dialog ends in onDialogClosed, which queues the survey's removal and runs the caller's
 * callback. The age being typed lives only in the layout's label.
 */
#include "components/YQPlayerSurvey.h"

#include <cstdlib>

#include "components/YQModalDialog.h"
#include "engine/actions/Actions.h"
#include "engine/app/Application.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Label.h"
#include "engine/storage/UserDefault.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/utils/QZUtils.h"

using engine::Node;

namespace {

const char* const kTag = "YQPlayerSurvey";
constexpr uint8_t kMaskOpacity = 72;
constexpr float kAgeFontSize = 40;
constexpr size_t kMaxAgeDigits = 2;

const char* layoutOf(int type) {
    switch (type) {
        case YQPlayerSurvey::kSurveyGender:
            return "survey/GenderSurvey.json";
        case YQPlayerSurvey::kSurveyAgeGirls:
            return "survey/AgeSurveyGirls.json";
        case YQPlayerSurvey::kSurveyAgeKids:
            return "survey/AgeSurveyKids.json";
        default:
            return nullptr;
    }
}

void setAnswered(const char* key) {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setBoolForKey(key, true);
    // Written by the store's worker: the answer's tap is a frame, and a write ends with fsync.
    store->flushSoon();
}

bool isAnswered(const char* key) {
    return engine::UserDefault::getInstance()->getBoolForKey(key, false);
}

}  // namespace

const char* const YQPlayerSurvey::kGenderKey = "playerSurveyGender";
const char* const YQPlayerSurvey::kAgeKey = "playerSurveyAge";

void YQPlayerSurvey::showGenderDialog(const DoneCallback& done, Node* parent, int zOrder) {
    // For an answered survey the callback runs inside this call, before it returns.
    if (isAnswered(kGenderKey)) {
        if (done) done();
        return;
    }
    showDialog(kSurveyGender, done, parent, zOrder);
}

void YQPlayerSurvey::showAgeDialogGirls(const DoneCallback& done, Node* parent, int zOrder) {
    // Both age surveys share kAgeKey, so an answer to one also suppresses the other.
    if (isAnswered(kAgeKey)) {
        if (done) done();
        return;
    }
    showDialog(kSurveyAgeGirls, done, parent, zOrder);
}

void YQPlayerSurvey::showAgeDialogKids(const DoneCallback& done, Node* parent, int zOrder) {
    if (isAnswered(kAgeKey)) {
        if (done) done();
        return;
    }
    showDialog(kSurveyAgeKids, done, parent, zOrder);
}

YQPlayerSurvey* YQPlayerSurvey::showDialog(int type, const DoneCallback& done, Node* parent, int zOrder) {
    if (!parent) parent = engine::Director::getInstance()->getRunningScene();
    if (!parent) {
        engine::Log::print(kTag, "showDialog: no parent and no running scene");
        return nullptr;
    }
    YQPlayerSurvey* survey = create(type, done);
    if (!survey) return nullptr;
    // The survey joins its parent before show, because the dialog places its mask by its world
    // transform, which includes the parent's.
    parent->addChild(survey, zOrder);
    survey->show();
    return survey;
}

YQPlayerSurvey* YQPlayerSurvey::create(int type, const DoneCallback& done) {
    return engine::createAndInit<YQPlayerSurvey>(type, done);
}

bool YQPlayerSurvey::init(int type, const DoneCallback& done) {
    if (!QZLayer::init()) return false;
    _type = type;
    _done = done;
    const char* file = layoutOf(type);
    if (!file) {
        engine::Log::print(kTag, "init: no survey of type %d", type);
        return false;
    }
    _layout = QZLayerJson::create(file);
    if (!_layout) {
        engine::Log::print(kTag, "init: %s: the survey layout could not be loaded", file);
        return false;
    }
    // layoutOf has already turned away unknown types, so the other branch covers just the two age
    // surveys.
    if (type == kSurveyGender) {
        initGender();
    } else {
        initAge();
    }
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Placed before the dialog is created, since the dialog's init saves the content's current
    // position and scale. The middle anchor puts the layout's centre on the window's centre.
    _layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _layout->setIgnoreAnchorPointForPosition(false);
    _layout->setPosition(engine::Vec2(win.width / 2, win.height / 2));
    _dialog = YQModalDialog::create(_layout, true);
    if (!_dialog) return false;
    _dialog->setMaskOpacity(kMaskOpacity);
    // Every close runs this once, also a back-key close that never passes through closeMe, so the
    // caller waiting for the survey always goes on.
    _dialog->setOnDialogClose([this](YQModalDialog*) { onDialogClosed(); });
    addChild(_dialog);
    return true;
}

void YQPlayerSurvey::show() {
    if (_dialog) _dialog->show(kYQModalDialogAnimationZoom);
}

void YQPlayerSurvey::closeMe() {
    // _closing is set by onDialogClosed, which the dialog calls from within close, so a second
    // call ends here without another sound.
    if (_closing || !_dialog) return;
    QZUtils::playEffect("close", false, 1.0f);
    _dialog->close(-1);
}

void YQPlayerSurvey::onDialogClosed() {
    // Set before the callback runs, so taps during the close animation, and a closeMe from the
    // callback, do nothing.
    if (_closing) return;
    _closing = true;
    engine::RefPtr<YQPlayerSurvey> keep(this);  // the callback may take the survey off its parent
    // The dialog leaves this layer when it has closed; the survey goes with it.
    runAction(engine::Sequence::create(engine::DelayTime::create(YQModalDialog::kRemoveDelay),
                                       engine::RemoveSelf::create(true)));
    if (_done) _done();
}

// The event name carries the language: "gender" becomes "genderCN" for Chinese and "genderEN" for
// every other language.
void YQPlayerSurvey::sendAnswer(const char* name, const std::string& value) {
    const bool chinese =
        engine::Application::getInstance()->getCurrentLanguage() == engine::LanguageType::CHINESE;
    const std::string event = std::string(name) + (chinese ? "CN" : "EN");
    QZUtils::umengEvent1(event.c_str(), value.c_str());
}

void YQPlayerSurvey::initGender() {
    const auto onClick = [this](Node* node, QZTouchEvent*) { onGenderClicked(node); };
    for (const char* name : {"girl_button", "boy_button"}) {
        // A button missing from the layout is logged and skipped; the survey still opens with the
        // rest.
        if (!_layout->setSubNodeOnClick(name, onClick, 1, 0, true))
            engine::Log::print(kTag, "%s: no button \"%s\"", _layout->getJsonFileName().c_str(), name);
    }
}

void YQPlayerSurvey::onGenderClicked(Node* button) {
    // The buttons can still be tapped while the dialog animates away; a second tap must not send a
    // second answer.
    if (_closing) return;
    const char* name = _layout->getSubKeyByNode(button);
    if (!name) return;
    sendAnswer("gender", std::string(name) == "girl_button" ? "girl" : "boy");
    // Stored before closeMe, which runs the caller's callback before it returns: a callback that
    // asks for this survey again finds it answered. Closing without an answer stores nothing, so
    // the survey comes back next time.
    setAnswered(kGenderKey);
    closeMe();
}

void YQPlayerSurvey::initAge() {
    // Hidden while there is nothing to delete; the first accepted digit shows it.
    if (Node* remove = _layout->getSubNode("delete_button")) remove->setVisible(false);
    const auto onClick = [this](Node* node, QZTouchEvent*) { onAgeClicked(node); };
    std::string names[12] = {"delete_button", "ok_button"};
    // Slots 2 to 11 take number_0 to number_9, after the two fixed names.
    for (int digit = 0; digit < 10; ++digit) names[2 + digit] = "number_" + std::to_string(digit);
    for (const std::string& name : names) {
        if (!_layout->setSubNodeOnClick(name.c_str(), onClick, 1, 0, true))
            engine::Log::print(kTag, "%s: no button \"%s\"", _layout->getJsonFileName().c_str(),
                               name.c_str());
    }
    if (engine::Label* input = _layout->getSubLabel("age_input_label")) {
        input->setSystemFontSize(kAgeFontSize);
        // onAgeClicked reads the typed age back from this label, so text left from the layout
        // would count as input.
        input->setString("");
    } else {
        engine::Log::print(kTag, "%s: no label \"age_input_label\"", _layout->getJsonFileName().c_str());
    }
}

void YQPlayerSurvey::onAgeClicked(Node* button) {
    if (_closing) return;
    const char* key = _layout->getSubKeyByNode(button);
    engine::Label* input = _layout->getSubLabel("age_input_label");
    if (!key || !input) return;
    const std::string name = key;
    Node* remove = _layout->getSubNode("delete_button");
    const std::string text = input->getString();

    if (name == "delete_button") {
        // Delete clears the whole input, not just the last digit.
        input->setString("");
        if (remove) remove->setVisible(false);
    } else if (name == "ok_button") {
        // The digit rules below let only 1 to 99 be typed, so in practice the hint answers an
        // empty input.
        if (!text.empty() && std::atoi(text.c_str()) > 0) {
            sendAnswer("age", text);
            setAnswered(kAgeKey);
            closeMe();
        } else {
            QZUtils::showMessage(QZUtils::getLocalizedString("age_survey_hint").c_str());
        }
    } else if (name.compare(0, 7, "number_") == 0 && name.size() == 8) {
        const char digit = name[7];
        // At most two digits and no leading zero: 0 on an empty input is ignored, 1 then 0 gives
        // "10", and a further 5 is dropped.
        if (text.size() < kMaxAgeDigits && (!text.empty() || digit != '0')) {
            input->setString(text + digit);
            if (remove) remove->setVisible(true);
        }
    }
}
