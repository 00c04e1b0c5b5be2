/*
 * Holds a wardrobe cell back until its gift is earned and shown, then gives it the item's own
 * picture. An earned gift needs its day and pending flag set before startPlayClothAniTimer, which
 * arms nothing without them. The timer calls refreshItemIcon until the cell is in view; that stops
 * the timer and runs a sequence ending in turnIntoItem, which clears the flag and so makes the
 * cell usable.
 */
#include "game/widgets/ScrollDressUpItem.h"

#include "engine/actions/Actions.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/SoundTable.h"
#include "game/shell/TipDialog.h"
#include "game/tables/ScrollItemTemplate.h"

ScrollDressUpItem* ScrollDressUpItem::create(ScrollLayer* panel, const char* prefix, int index,
                                             ScrollDragDir dir, bool clickable) {
    return engine::createWith<ScrollDressUpItem>(
        [&](ScrollDressUpItem* cell) { return cell->init(panel, prefix, index, dir, clickable); });
}

bool ScrollDressUpItem::doEventScrollItemCheckUsedAble(engine::Node* node, QZTouchEvent*, QZScrollLayer*) {
    // Tested before the icon: during the effect the cell can still show the daily-bonus picture,
    // and the tips dialog would open for a gift already earned.
    if (_needPlayGiftAni) return false;
    auto* cell = dynamic_cast<ScrollItem*>(node);
    if (cell && cell->getItemIconFile() == kLockedIconFile) {
        showTipsDialog();
        return false;
    }
    return true;
}

void ScrollDressUpItem::showTipsDialog() {
    TipDialog* dialog = addDialogToRunningScene(kTipsLayout);
    if (!dialog) return;
    // The days with a picture of their own; the layout's picture stands for the others.
    if (_whichDay == 2 || _whichDay == 4 || _whichDay == 6 || _whichDay == 7) {
        if (QZSprite* word = dialog->getLayerJson()->getSubSprite("word")) {
            // Three digits: day 4 loads "game/02_main/ui/daily004.png".
            const std::string file = QZUtils::stringAddInt("game/02_main/ui/daily", _whichDay, 3) + ".png";
            word->loadSpriteTexture(file.c_str(), false, true);
        }
    }
    dialog->show(kYQModalDialogAnimationZoom);
}

void ScrollDressUpItem::startPlayClothAniTimer() {
    if (!_needPlayGiftAni || _whichDay == -1) return;
    startRefreshTimer([this] { refreshItemIcon(); });
}

void ScrollDressUpItem::refreshItemIcon() {
    if (!isInViewOfShownPanel()) return;
    // The sequence outlasts the 0.2 s timer step, so a timer left running would start it again and
    // again. The sequence has no tag and is not stopped here.
    stopActionByTag(kTimerActionTag);
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([this] {
                                           Common::playSound(kUnlockSound);
                                           playParticleAtCell(kUnlockParticle);
                                           GameManager::getInstance()->setHavedPlayGetGiftAni(_whichDay);
                                       }),
                                       engine::DelayTime::create(1.5f), engine::CallFunc::create([this] {
                                           playParticleAtCell(kUnlockEndParticle);
                                           playItemBounceEffect(_iconSprite, kTapBounceSeconds,
                                                                [this] { turnIntoItem(); });
                                       })));
}

void ScrollDressUpItem::turnIntoItem() {
    const ScrollItemTemplate* row = ConfigDataTemplate<ScrollItemTemplate>::Tem(_itemKey);
    if (row && _iconSprite) {
        _iconSprite->loadSpriteTexture(row->itemIconFile.c_str(), false, true);
        // Kept in step with the picture, since restoreItemIcon reloads this file.
        _iconFile = row->itemIconFile;
    }
    // Cleared even when the row or the icon is absent, or the cell would refuse use for good.
    _needPlayGiftAni = false;
}
