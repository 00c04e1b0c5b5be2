#pragma once
// The player survey: a modal dialog over a layout that asks once for the player's gender or age
// and reports the answer as an analytics event ("genderCN,girl", "ageEN,7": CN while the engine's
// language is Chinese). Each question is asked until it is answered ("playerSurveyGender",
// "playerSurveyAge" in the user defaults).
//
// Gender layout: "girl_button", "boy_button". Age layouts: the digit buttons "number_0" ...
// "number_9", "delete_button", "ok_button" and the label "age_input_label" (up to two digits, no
// leading zero). The done callback runs once when the dialog closes, however it is closed (an
// answer or the back key). Main thread only.

#include <functional>
#include <string>

#include "framework/nodes/QZLayer.h"

namespace engine {
class Node;
}
class QZLayerJson;
class YQModalDialog;

class YQPlayerSurvey : public QZLayer {
  public:
    enum YQSurveyType {
        kSurveyGender = 1,
        kSurveyAgeGirls = 2,
        kSurveyAgeKids = 3,
    };
    using DoneCallback = std::function<void()>;

    static const char* const kGenderKey;  // "playerSurveyGender"
    static const char* const kAgeKey;     // "playerSurveyAge"

    // The done callback runs at once when the question was answered before; otherwise the survey
    // of that type is shown on `parent` (null: the running scene) at `zOrder`.
    static void showGenderDialog(const DoneCallback& done, engine::Node* parent, int zOrder);
    static void showAgeDialogGirls(const DoneCallback& done, engine::Node* parent, int zOrder);
    static void showAgeDialogKids(const DoneCallback& done, engine::Node* parent, int zOrder);
    // Creates the survey and, on success, adds it to the parent and shows it. Null (logged, the
    // half-built survey deleted, the callback not run) for another type or a layout that does not
    // load.
    static YQPlayerSurvey* showDialog(int type, const DoneCallback& done, engine::Node* parent, int zOrder);
    // Autoreleased; null on failure, as showDialog.
    static YQPlayerSurvey* create(int type, const DoneCallback& done);

    // Loads the type's layout, wires its buttons and wraps it, centred, in a removable modal
    // dialog with a mask of opacity 72.
    virtual bool init(int type, const DoneCallback& done);
    using QZLayer::init;
    // The dialog's zoom show.
    void show();
    // Plays the effect "close" and closes the dialog; the done callback follows, and the survey
    // leaves its parent with the dialog. A second call while closing does nothing.
    void closeMe();

    int getSurveyType() const { return _type; }
    QZLayerJson* getLayout() const { return _layout; }
    YQModalDialog* getDialog() const { return _dialog; }

  protected:
    void initGender();
    void initAge();
    void onGenderClicked(engine::Node* button);
    void onAgeClicked(engine::Node* button);
    // Java action 43 with "<name>CN,<value>" or "<name>EN,<value>".
    static void sendAnswer(const char* name, const std::string& value);
    void onDialogClosed();

  private:
    int _type = 0;
    DoneCallback _done;
    QZLayerJson* _layout = nullptr;    // owned by the dialog
    YQModalDialog* _dialog = nullptr;  // a child while open; removes itself after closing
    bool _closing = false;
};
