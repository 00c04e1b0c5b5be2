#pragma once
// A list cell standing for one of the player's saved crafts (or a guest) in the party room and the
// photo scenes. While the game that makes its kind of craft has not been played the cell cannot be
// used: a tap or a drag opens a dialog offering that game. A new craft plays an unlock effect the
// first time its cell is in view of a shown panel. A model already in the scene gives its cell the
// placed look ("_s" icon) and cannot be dragged out again. Main thread only.

#include <functional>

#include "game/shell/DiySaveType.h"
#include "game/shell/GameNumber.h"
#include "game/widgets/ScrollItem.h"

class TipDialog;

class ScrollDiyItem : public ScrollItem {
  public:
    static constexpr const char* kPopLayout = "game/json/diypop.json";
    static constexpr const char* kPopupSound = "Common:popup";
    static constexpr const char* kUnlockSound = "Common:019";
    static constexpr const char* kUnlockParticle = "particles/unlock.plist";
    static constexpr const char* kUnlockEndParticle = "particles/unlockend.plist";

    // How the cell changes scenes: the loading curtain (Loading::gotoScene) unless replaced, as
    // tests do; an empty changer puts the curtain back.
    using SceneChanger = std::function<void(GameNumber, void*)>;
    static void setSceneChanger(const SceneChanger& changer);
    // The game that makes a craft kind (dream catcher 2, snowman photo 3, sand bottle 5, garland 9,
    // colouring 18, cake pop 21); 0 for any other kind.
    static int gameNumberOfCraft(int saveType);

    // Autoreleased; null (logged) as for a plain cell.
    static ScrollDiyItem* create(ScrollLayer* panel, const char* prefix, int index, ScrollDragDir dir,
                                 bool clickable);

    virtual bool getNeedPlayGame() const { return _needPlayGame; }
    virtual void setNeedPlayGame(bool need) { _needPlayGame = need; }
    virtual int getFileSaveType() const { return _fileSaveType; }
    virtual void setFileSaveType(int type) { _fileSaveType = type; }
    virtual bool getModelIsMoveScene() const { return _modelInScene; }
    virtual void setModelIsMoveScene(bool placed) { _modelInScene = placed; }
    virtual bool getNeedPlayParticle() const { return _needPlayParticle; }
    virtual void setNeedPlayParticle(bool need) { _needPlayParticle = need; }
    // The placed look ("_s" before the icon's extension) and flag, or back.
    virtual void setModelIntoMoveScene(bool placed);
    // The dialog offering the craft's game, over the running scene.
    virtual void showDiyPopDialog();
    // Goes to the craft's game while it still has to be played.
    virtual void onClickShowDiyPopOkButton(TipDialog* dialog);

    // Usable once the craft's game was played, or for the kind "none"; otherwise the dialog.
    bool checkItemUsedAbleBeforeUse(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list) override;
    // A model in the scene is not dragged out again.
    bool checkItemMovingAbleWhenMoving(engine::Node* node, QZTouchEvent* event) override;

    // Arms the unlock effect for a new craft: checked every 0.2 s until the cell is in view.
    void startPlayClothAniTimer();
    // One check of the armed effect: in view of a shown panel it records that the effect has
    // played and plays it (1.5 s, "Common:019" and the unlock particles, 1.5 s, the end particles
    // and a bounce).
    void refreshItemIcon();

  private:
    static SceneChanger& sceneChanger();

    bool _needPlayGame = true;
    int _fileSaveType = kDiySaveNone;
    bool _modelInScene = false;
    bool _needPlayParticle = false;
};
