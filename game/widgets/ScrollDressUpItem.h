#pragma once
// A wardrobe cell that can hold a daily-bonus gift. While the gift is not earned the scene gives
// the cell the daily-bonus icon, and a tap explains on which day the gift comes; once it has just
// been earned, the cell plays an unlock effect the first time it is in view of a shown panel and
// turns into its item (refusing use meanwhile). Main thread only.

#include "game/widgets/ScrollItem.h"

class ScrollDressUpItem : public ScrollItem {
  public:
    static constexpr const char* kLockedIconFile = "game/03_minigame/p001/ui/icon/dailybonus.png";
    static constexpr const char* kTipsLayout = "game/json/dailytips.json";
    static constexpr const char* kUnlockSound = "Common:019";
    static constexpr const char* kUnlockParticle = "particles/unlock.plist";
    static constexpr const char* kUnlockEndParticle = "particles/unlockend.plist";

    // Autoreleased; null (logged) as for a plain cell.
    static ScrollDressUpItem* create(ScrollLayer* panel, const char* prefix, int index, ScrollDragDir dir,
                                     bool clickable);

    virtual bool getNeedPlayGetGiftAni() const { return _needPlayGiftAni; }
    virtual void setNeedPlayGetGiftAni(bool pending) { _needPlayGiftAni = pending; }
    virtual int getWhichDays() const { return _whichDay; }
    virtual void setWhichDays(int day) { _whichDay = day; }
    // Not while the gift effect is pending; a cell still showing the daily-bonus icon opens the
    // tips dialog instead; any other cell is usable. The scene's hook is not asked.
    bool doEventScrollItemCheckUsedAble(engine::Node* node, QZTouchEvent* event,
                                        QZScrollLayer* list) override;

    // Arms the gift effect of an earned gift: checked every 0.2 s until the cell is in view.
    void startPlayClothAniTimer();
    // One check of the armed effect: in view of a shown panel it plays it (0.5 s, "Common:019",
    // the unlock particles and the record that it has played, 1.5 s, the end particles and a
    // bounce whose end turns the cell into its item).
    void refreshItemIcon();

  private:
    void showTipsDialog();
    void turnIntoItem();

    bool _needPlayGiftAni = false;
    int _whichDay = -1;
};
