/*
 * Holds a craft cell back until the game that makes its craft has been played. The use check
 * refuses and opens a dialog, whose OK button turns the save type into a game number and hands
 * that to the scene changer. Separately, a repeating check waits until the cell is in view and
 * then runs the unlock effect. The save type and the particle flag must be set before
 * startPlayClothAniTimer, which reads them once and arms nothing without them.
 */
#include "game/widgets/ScrollDiyItem.h"

#include "engine/actions/Actions.h"
#include "framework/nodes/QZSprite.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/TipDialog.h"

namespace {
// The curtain refuses (and logs) a change while another runs; the parameter is always null here.
void changeBehindTheCurtain(GameNumber number, void* parameter) {
    Loading::gotoScene(number, parameter);
}
}  // namespace

ScrollDiyItem::SceneChanger& ScrollDiyItem::sceneChanger() {
    static SceneChanger changer = changeBehindTheCurtain;
    return changer;
}

void ScrollDiyItem::setSceneChanger(const SceneChanger& changer) {
    sceneChanger() = changer ? changer : SceneChanger(changeBehindTheCurtain);
}

int ScrollDiyItem::gameNumberOfCraft(int saveType) {
    switch (saveType) {
        case kDiySaveDreamCatcher:
            return GameP002;
        case kDiySaveSnowman:
            return GameP003;
        case kDiySaveBottle:
            return GameP004Select;
        case kDiySaveGarland:
            return GameP006Garland;
        case kDiySaveColouring:
            return GameP011Choose;
        case kDiySaveCakePop:
            return GameP012;
        default:
            return 0;
    }
}

ScrollDiyItem* ScrollDiyItem::create(ScrollLayer* panel, const char* prefix, int index, ScrollDragDir dir,
                                     bool clickable) {
    return engine::createWith<ScrollDiyItem>(
        [&](ScrollDiyItem* cell) { return cell->init(panel, prefix, index, dir, clickable); });
}

void ScrollDiyItem::setModelIntoMoveScene(bool placed) {
    // This flag is what blocks a second drag, through checkItemMovingAbleWhenMoving; the icon
    // suffix only shows it.
    _modelInScene = placed;
    showSuffixLook(_iconSprite, "s", placed);
}

bool ScrollDiyItem::checkItemUsedAbleBeforeUse(engine::Node*, QZTouchEvent*, QZScrollLayer*) {
    // A new cell starts with the game still needed but the kind "none", so it is usable until a
    // save type is set.
    if (!_needPlayGame || _fileSaveType == kDiySaveNone) return true;
    showDiyPopDialog();
    return false;
}

bool ScrollDiyItem::checkItemMovingAbleWhenMoving(engine::Node*, QZTouchEvent*) {
    return !_modelInScene;
}

void ScrollDiyItem::showDiyPopDialog() {
    TipDialog* dialog = addDialogToRunningScene(kPopLayout);
    if (!dialog) return;
    // The dialog may outlive the list (a scene change); the cell stays until the dialog goes.
    const engine::RefPtr<ScrollDiyItem> cell(this);
    dialog->setOnOkCallBack([cell](TipDialog* d) { cell->onClickShowDiyPopOkButton(d); });
    Common::sound.play(kPopupSound);
    // The plain show: the pop-up sound has played already.
    dialog->show(static_cast<int>(kYQModalDialogAnimationZoom));
}

void ScrollDiyItem::onClickShowDiyPopOkButton(TipDialog*) {
    // Read again at the tap, because the flag may have been cleared while the dialog stood open.
    if (!_needPlayGame) return;
    const int number = gameNumberOfCraft(_fileSaveType);
    if (number != 0) sceneChanger()(static_cast<GameNumber>(number), nullptr);
}

void ScrollDiyItem::startPlayClothAniTimer() {
    if (!_needPlayParticle || _fileSaveType == kDiySaveNone) return;
    startRefreshTimer([this] { refreshItemIcon(); });
}

void ScrollDiyItem::refreshItemIcon() {
    if (!isInViewOfShownPanel()) return;
    // Ends the repeating check first; otherwise the next one would start the effect over.
    stopActionByTag(kTimerActionTag);
    // The save index is one below the item index: cell 3 clears the mark of craft 2. Clearing it
    // before the effect means that an effect cut short is not repeated.
    GameManager::getInstance()->setDiyFileIsNeedPlayParticleWithIndex(_fileSaveType, _itemIndex - 1, false);
    // The sound and first particles come at 1.5 s, the end particles and the bounce at 3 s.
    runAction(engine::Sequence::create(engine::DelayTime::create(1.5f), engine::CallFunc::create([this] {
                                           Common::sound.play(kUnlockSound);
                                           playParticleAtCell(kUnlockParticle);
                                       }),
                                       engine::DelayTime::create(1.5f), engine::CallFunc::create([this] {
                                           playParticleAtCell(kUnlockEndParticle);
                                           playItemBounceEffect(_iconSprite, kTapBounceSeconds, nullptr);
                                       })));
}
