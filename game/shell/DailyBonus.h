#pragma once
// The seven-day gift dialog of the hub. On the first hub visit of a new calendar day it shows the
// seven day tiles of "game/json/dailybonus.json" ("day001" ... "day007", each with its gift picture
// "day001_gift" ...), today's tile and gift grown, the others grey, and hands out today's gift:
// clothing on days 1, 2, 4, 6 and 7 (the wrapped present opens over the scene), 10 stars on day 3
// and 15 on day 5 (they fly into the star counter). A tap on today's tile claims it, or the dialog
// claims it by itself 4.5 s after it came in; "no" or the back key closes without the gift.
//
// The day rule is kept in the user-default store: "days" (the last awarded day) and "lastDay" (its
// local date, "%Y%m%d", on the engine clock). Any later date awards the next day, a date that is
// not later awards nothing (a clock set back waits until the stored date has passed), and after
// the seventh day nothing is awarded again. A day counts as awarded once the dialog is decided on.
// The gift flags themselves belong to GameManager. Main thread only.

#include <string>

#include "game/shell/TipDialog.h"

namespace engine {
class Node;
}
class PBase;
class QZSprite;

class DailyBonus : public TipDialog {
  public:
    static constexpr const char* kLayoutFile = "game/json/dailybonus.json";
    static constexpr const char* kPresentFile = "game/03_minigame/common/dailybonus/tavimo.png";
    static constexpr const char* kDaysKey = "days";
    static constexpr const char* kLastDayKey = "lastDay";
    static constexpr int kLastDay = 7;
    static constexpr float kAutoClaimSeconds = 4.5f;
    static constexpr float kTodayScale = 1.5f;
    // In the running engine scene while a gift is handed out.
    static constexpr int kZGiftShade = 800;
    static constexpr int kZPresent = 900;
    static constexpr int kZGift = 1000;
    static constexpr int kZPresentParticle = 1800;

    // Decides on today's award (checkDays); when there is one, adds the dialog to `scene` at
    // `zOrder`, shows it and keeps the scene's layout disabled until the gift has been handed out
    // or the dialog closed unclaimed. True when the dialog shows. A dialog that cannot be built
    // (logged) leaves the stored record as it was, so the day is offered again.
    static bool showItIfNeed(engine::Node* scene, int zOrder);
    // The day to award now, 1 ... 7, stored with today's date; 0 when nothing is due (already
    // awarded today, the clock went back, or all seven were given). A damaged record is logged: a
    // damaged day count is taken from the gifts handed out so far, a damaged date as an earlier one.
    static int checkDays();
    // The day checkDays would award now, nothing stored; 0 when nothing is due.
    static int dueDay();
    // When a day is due, has the preloader's workers load the dialog's layout with its pictures,
    // the wrapped present and the day's gift picture, so that showing the dialog later decodes
    // nothing on the frame that builds it. Call it while the opener is idle, well before
    // showItIfNeed; the pictures stay only in the texture cache until then. True when it asked.
    static bool preloadIfDue();
    // The stored day count (1 when none is stored).
    static int getDays();
    // Clothing for days 1, 2, 4, 6, 7; null for the star days and outside 1 ... 7.
    static const char* getGiftPicture(int day);
    // 10 on day 3, 15 on day 5, else 0.
    static int getGiftStars(int day);
    // "day" + the day as three digits: today's tile ("_gift" appended: its gift picture).
    static std::string getTileName(int day);

    // Autoreleased; null (logged) when the layout cannot be loaded.
    static DailyBonus* create(int day);
    virtual bool init(int day);
    using TipDialog::init;

    // Today's tile and gift picture grown and click-able, the others grey; nothing outside 1 ... 7.
    void setNodeColorAndUsedAble();
    // Starts the 4.5 s after which today's tile claims itself.
    void onEnterTransitionDidFinish() override;
    void onPlayGiftAniTimer(float elapsed);
    // The claim: once, and only for an enabled tile. The gift is saved, its picture leaves the
    // dialog for the running scene and is handed out there, and the dialog closes at once.
    void onClickDaySprite(engine::Node* tile, QZTouchEvent* event);
    // The present opens: the gift picture hides, the present takes the picture of the gift's day
    // (its user tag, since the dialog is gone by then), and the opening particles play.
    static void replaceTavimoPic(engine::Node* gift, QZSprite* present);

    bool isClaimed() const { return _claimed; }
    int getDay() const { return _day; }

  private:
    // The day rule for the local date `today` ("%Y%m%d"), nothing stored.
    static int dueDayOn(const std::string& today);
    PBase* getScene() const;
    void flyStarsToCounter(engine::Node* gift, PBase* scene);
    void openPresent(engine::Node* gift, PBase* scene);

    bool _claimed = false;
    int _day = 0;
};
