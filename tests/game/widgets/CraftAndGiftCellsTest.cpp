// The saved-craft and gift cells put in the place of plain cells, as the scenes do: the locked
// craft's dialog and its way to the craft's game, the kinds without a game, the placed look of a
// guest, the unlock effect waiting for the cell to come into view of a shown panel, and the gift
// cell's tips dialog by day and its effect that turns it into its item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListPanelFixture.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/lists/QZScrollLayer.h"
#include "framework/nodes/QZSprite.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/TipDialog.h"
#include "game/widgets/ScrollDiyItem.h"
#include "game/widgets/ScrollDressUpItem.h"
#include "game/widgets/ScrollLayer.h"

using engine::Node;
using engine::Vec2;

namespace {

// Adds to the list panel fixture what special cells need: a way to swap one in for a plain cell,
// searches for the dialog and the particles it brings up, and a record of the scene changes it
// asks for.
class CraftAndGiftCellsTest : public ListPanelFixture {
  protected:
    void SetUp() override {
        ListPanelFixture::SetUp();
        // Takes the place of a real scene change and only notes the game asked for. The function
        // is shared by all craft cells and captures this fixture, so TearDown has to clear it
        // before the fixture goes away.
        ScrollDiyItem::setSceneChanger([this](GameNumber number, void* parameter) {
            scenesAsked.push_back(number);
            EXPECT_EQ(parameter, nullptr);
        });
    }
    void TearDown() override {
        ScrollDiyItem::setSceneChanger(nullptr);
        ListPanelFixture::TearDown();
    }

    // Puts a cell of type T in the place of the panel's cell `index`, as the scenes do.
    template <class T>
    T* replaceCell(ScrollLayer* panel, int index) {
        ScrollItem* old = cellOf(panel, index);
        // The new cell takes over key, index, drag direction and click setting, so the panel can
        // treat it as the one it replaces.
        T* cell = T::create(panel, old->getPrimievalKey().c_str(), index, old->getDragDir(),
                            old->getItemClickAble());
        EXPECT_NE(cell, nullptr);
        // The old cell supplies its events and its parent, so it is removed only as the last step,
        // once the new cell is in the tree and known to the panel. It must not be used after that.
        old->cloneEventTo(cell);
        old->getParent()->addChild(cell);
        panel->replaceScrollItem(old, cell);
        old->removeFromParent();
        return cell;
    }
    // Looks only at the scene's direct children and returns the first dialog there, or null. A
    // test that opens several has to remove each one before it searches for the next.
    TipDialog* openDialog() const {
        for (Node* child : scene()->getChildren())
            if (auto* dialog = dynamic_cast<TipDialog*>(child)) return dialog;
        return nullptr;
    }
    // Counts the particle systems that are siblings of the cell, so an effect of another cell
    // under the same parent would be counted too.
    int particlesBeside(ScrollItem* cell) const {
        int n = 0;
        for (Node* child : cell->getParent()->getChildren())
            if (dynamic_cast<engine::ParticleSystem*>(child)) ++n;
        return n;
    }

    // Game numbers in the order they were asked for; empty means that no scene change was
    // requested.
    std::vector<int> scenesAsked;
};

}  // namespace

// Only "touchAble" is recorded for the tap, since the locked cell opens its dialog and ends the
// handling before select and click.
TEST_F(CraftAndGiftCellsTest, LockedCraftOffersItsGame) {
    ScrollLayer* panel = addPanel("P005_bottle_", 8);
    recordHooks(panel);
    ScrollDiyItem* cell = replaceCell<ScrollDiyItem>(panel, 2);
    cell->setFileSaveType(kDiySaveBottle);
    QZSprite* icon = cell->getItemIconSprite();

    tap(1, iconPoint(panel, 2));
    EXPECT_EQ(calls, (std::vector<std::string>{"touchAble"}))
        << "the scene is not asked whether it is usable";
    EXPECT_TRUE(sounding(ScrollDiyItem::kPopupSound));
    TipDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), ScrollDiyItem::kDialogZOrder);
    EXPECT_EQ(soundingCount(ScrollDiyItem::kPopupSound), 1) << "one pop-up sound";
    stepTime(0.15f);
    // At 0.15 seconds the scale is above its saved value, so the refused tap still gets its
    // visible answer.
    EXPECT_GT(icon->getScale(), icon->getSavedScale()) << "the cell still bounces";

    stepTime(0.6f);
    // The dialog is answered 0.75 seconds after the first tap, with a touch number of its own.
    tap(2, worldOf(dialog->getLayerJson()->getSubSprite("yes")));
    EXPECT_EQ(scenesAsked, (std::vector<int>{GameP004Select}));
    stepTime(1);
    EXPECT_EQ(openDialog(), nullptr) << "the dialog closed and left";

    // A drag brings the dialog again and creates nothing.
    startDragOut(panel, 2);
    // The drag was started, yet the locked cell made no object to carry; it is refused in the same
    // way as a tap.
    EXPECT_EQ(cell->getDragObject(), nullptr);
    EXPECT_NE(openDialog(), nullptr);
    touchEnd(1, iconPoint(panel, 2));
}

// Covers the mapping from craft kind to game, where 0 means no game, and then the two conditions
// for offering one: the kind must have a game and the cell must still need it played. Kind 9
// stands for a value outside the known kinds.
TEST_F(CraftAndGiftCellsTest, CraftKindsNameTheirGames) {
    const struct {
        int kind;
        int game;
    } cases[] = {{kDiySaveDreamCatcher, 2}, {kDiySaveSnowman, 3},  {kDiySaveBottle, 5}, {kDiySaveGarland, 9},
                 {kDiySaveColouring, 18},   {kDiySaveCakePop, 21}, {kDiySaveNone, 0},   {9, 0}};
    for (const auto& c : cases) EXPECT_EQ(ScrollDiyItem::gameNumberOfCraft(c.kind), c.game) << c.kind;

    ScrollLayer* panel = addPanel("P005_bottle_", 8);
    ScrollDiyItem* unknown = replaceCell<ScrollDiyItem>(panel, 3);
    unknown->setFileSaveType(9);
    // A direct call to the check has the same effect as a tap: it returns false and opens the
    // dialog used by the next lines.
    EXPECT_FALSE(unknown->checkItemUsedAbleBeforeUse(unknown, nullptr, nullptr));
    ASSERT_NE(openDialog(), nullptr);
    unknown->onClickShowDiyPopOkButton(openDialog());
    EXPECT_TRUE(scenesAsked.empty()) << "an unknown kind changes no scene";
    // Once no game is needed the cell is usable, even with a kind that is unknown.
    unknown->setNeedPlayGame(false);
    EXPECT_TRUE(unknown->checkItemUsedAbleBeforeUse(unknown, nullptr, nullptr));
    unknown->setNeedPlayGame(true);
    unknown->setFileSaveType(kDiySaveBottle);
    unknown->setNeedPlayGame(false);
    // This kind does have a game, number 5, so only the cleared flag can hold the change back.
    // Calling the handler directly leaves the dialog on the scene.
    unknown->onClickShowDiyPopOkButton(openDialog());
    EXPECT_TRUE(scenesAsked.empty()) << "a game already played is not offered";
    openDialog()->removeFromParent();  // the modal dialog would take the next tap

    ScrollLayer* none = addPanel("P005_people_", 7);
    recordHooks(none);
    ScrollDiyItem* guest = replaceCell<ScrollDiyItem>(none, 1);
    // Confirms the starting state: the cell still says that a game is needed, so it is the missing
    // kind alone that lets the tap through all three hooks.
    ASSERT_EQ(guest->getFileSaveType(), kDiySaveNone);
    ASSERT_TRUE(guest->getNeedPlayGame());
    tap(1, iconPoint(none, 1));
    EXPECT_EQ(calls, (std::vector<std::string>{"touchAble", "select", "click"})) << "kind 7 is always usable";
}

// Placing swaps the icon file for the one ending in "_s" and blocks dragging; taking the guest
// back undoes both.
TEST_F(CraftAndGiftCellsTest, PlacedGuestShowsItsPlacedLookAndStays) {
    ScrollLayer* panel = addPanel("P005_people_", 7);
    ScrollDiyItem* guest = replaceCell<ScrollDiyItem>(panel, 0);
    guest->setModelIntoMoveScene(true);
    EXPECT_EQ(guest->getItemIconSprite()->getSpriteFileName(),
              "game/03_minigame/p005/icon/character/002_s.png");
    EXPECT_TRUE(guest->getModelIsMoveScene());
    const Vec2 at = iconPoint(panel, 0);
    startDragOut(panel, 0);
    // Moves 80 points to the side, so a cell that could still be dragged would show it by an
    // object or a shifted icon.
    touchMove(1, at + Vec2(-80, 0));
    EXPECT_EQ(guest->getDragObject(), nullptr);
    EXPECT_EQ(worldOf(guest->getItemIconSprite()), at) << "the icon does not move";
    touchEnd(1, at + Vec2(-80, 0));
    stepTime(0.2f);

    guest->setModelIntoMoveScene(false);
    EXPECT_EQ(guest->getItemIconSprite()->getSpriteFileName(),
              "game/03_minigame/p005/icon/character/002.png");
    startDragOut(panel, 0, 2);
    EXPECT_NE(guest->getDragObject(), nullptr) << "it drags again";
    touchEnd(2, at + Vec2(-11, 0));
}

// The effect is armed by a timer that keeps checking whether the cell can be seen. Starting it
// clears the saved flag in GameManager at once, before the particles appear, so a later visit does
// not start it again.
TEST_F(CraftAndGiftCellsTest, UnlockEffectWaitsForAShownPanelAndPlaysOnce) {
    ScrollLayer* panel = addPanel("P005_catcher_", 8);
    ScrollDiyItem* cell = replaceCell<ScrollDiyItem>(panel, 2);
    cell->setFileSaveType(kDiySaveDreamCatcher);
    cell->setNeedPlayGame(false);
    cell->setNeedPlayParticle(true);
    // The saved flags count from one place earlier than the panel: the cell at index 2 belongs to
    // record 1.
    GameManager::getInstance()->setDiyFileIsNeedPlayParticleWithIndex(kDiySaveDreamCatcher, 1, true);
    cell->startPlayClothAniTimer();
    stepTime(1);
    // The timer action is found by its tag; its presence means waiting, its absence that the
    // effect has begun or was never armed.
    EXPECT_NE(cell->getActionByTag(ScrollItem::kTimerActionTag), nullptr)
        << "the hidden panel: still waiting";
    EXPECT_TRUE(GameManager::getInstance()->getDiyFileIsNeedPlayParticleWithIndex(kDiySaveDreamCatcher, 1));

    showPanel(panel);
    stepTime(0.25f);
    EXPECT_EQ(cell->getActionByTag(ScrollItem::kTimerActionTag), nullptr);
    EXPECT_FALSE(GameManager::getInstance()->getDiyFileIsNeedPlayParticleWithIndex(kDiySaveDreamCatcher, 1))
        << "recorded when it starts, so it never plays twice";
    EXPECT_EQ(particlesBeside(cell), 0);
    // Times add up from the moment the panel is shown: no particles at 0.25 seconds, one system at
    // 1.75, at least one at 3.25 and none at 5.25.
    stepTime(1.5f);
    EXPECT_EQ(particlesBeside(cell), 1);
    EXPECT_TRUE(sounding(ScrollDiyItem::kUnlockSound));
    stepTime(1.5f);
    EXPECT_GE(particlesBeside(cell), 1) << "the end particles";
    stepTime(2);
    EXPECT_EQ(particlesBeside(cell), 0) << "gone when finished";

    // This panel is shown from the start, so only the cell's place outside the viewport can keep
    // the effect waiting.
    ScrollLayer* far = addPanel("P005_color_", 8);
    showPanel(far);
    ScrollDiyItem* below = replaceCell<ScrollDiyItem>(far, 7);  // scrolled out of the viewport
    below->setFileSaveType(kDiySaveColouring);
    below->setNeedPlayParticle(true);
    below->startPlayClothAniTimer();
    stepTime(1);
    EXPECT_NE(below->getActionByTag(ScrollItem::kTimerActionTag), nullptr) << "out of view: waiting";
    // Index 1 stands in view and wants the effect, so only its lack of a craft kind explains that
    // no timer runs.
    ScrollDiyItem* none = replaceCell<ScrollDiyItem>(far, 1);
    none->setNeedPlayParticle(true);
    none->startPlayClothAniTimer();
    EXPECT_EQ(none->getActionByTag(ScrollItem::kTimerActionTag), nullptr) << "kind 7 arms nothing";
}

// A locked gift cell refuses the tap and explains itself in a dialog. Of the days tried, 6 and 7
// have pictures of their own, while 1 and 3 show the one for day 1.
TEST_F(CraftAndGiftCellsTest, GiftCellExplainsItsDay) {
    struct Case {
        int day;
        const char* word;
    } cases[] = {
        {1, "game/02_main/ui/daily001.png"},  // the layout's own picture
        {6, "game/02_main/ui/daily006.png"},
        {3, "game/02_main/ui/daily001.png"},
        {7, "game/02_main/ui/daily007.png"},
    };
    // Each round taps with a fresh touch number.
    int id = 1;
    for (const Case& c : cases) {
        ScrollLayer* panel = addPanel("P001_dress_", 11);
        recordHooks(panel);
        ScrollDressUpItem* gift = replaceCell<ScrollDressUpItem>(panel, 10);
        gift->setWhichDays(c.day);
        // The file name is stored and the picture is changed by separate calls, so both are needed
        // to make the cell look locked and know that it is.
        gift->setItemIconFile(ScrollDressUpItem::kLockedIconFile);
        gift->changeItemIcon(ScrollDressUpItem::kLockedIconFile);
        // Bring the last cell into view.
        auto* list = dynamic_cast<QZScrollLayer*>(gift->getParent());
        // Cell 10 is the last of 11, so the list is moved to its far end before the tap can reach
        // it.
        list->setPosition(Vec2(list->getPositionX(), list->getMaxPosition()));
        calls.clear();
        tap(id++, iconPoint(panel, 10));
        EXPECT_EQ(calls, (std::vector<std::string>{"touchAble"})) << c.day;
        TipDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr) << c.day;
        EXPECT_EQ(dialog->getLayerJson()->getSubSprite("word")->getSpriteFileName(), c.word) << c.day;
        // Dialog and panel go before the next round, or openDialog would find the old dialog first
        // and the old panel would stay on the scene.
        dialog->removeFromParent();
        panel->removeFromParent();
        stepTime(0.2f);
    }
}

// Follows one gift from locked to plain cell. The effect starts when the panel is shown, refuses
// taps while it runs, records the day as played, and finally gives the cell the icon that belongs
// to its key and index.
TEST_F(CraftAndGiftCellsTest, GiftEffectTurnsTheCellIntoItsItem) {
    ScrollLayer* panel = addPanel("P001_hair_", 10);
    recordHooks(panel);
    ScrollDressUpItem* gift = replaceCell<ScrollDressUpItem>(panel, 1);
    gift->setWhichDays(4);
    gift->setNeedPlayGetGiftAni(true);
    gift->setItemIconFile(ScrollDressUpItem::kLockedIconFile);
    gift->changeItemIcon(ScrollDressUpItem::kLockedIconFile);
    gift->startPlayClothAniTimer();
    showPanel(panel);
    stepTime(0.25f);
    EXPECT_EQ(gift->getActionByTag(ScrollItem::kTimerActionTag), nullptr) << "started";

    calls.clear();
    tap(1, iconPoint(panel, 1));
    EXPECT_EQ(calls, (std::vector<std::string>{"touchAble"})) << "refused during the effect";
    // Tells this refusal apart from that of a waiting gift, which would open the tips dialog.
    EXPECT_EQ(openDialog(), nullptr) << "without the tips";
    stepTime(0.5f);
    // Already recorded 0.75 seconds after the panel is shown, well before the cell changes.
    EXPECT_TRUE(GameManager::getInstance()->getDailBonusHavedPlayedGetAni(4));
    stepTime(1.5f + 0.8f);
    EXPECT_FALSE(gift->getNeedPlayGetGiftAni());
    // The icon numbers start one above the cell index, so index 1 in the hair panel gets 002.png.
    EXPECT_EQ(gift->getItemIconFile(), "game/03_minigame/p001/ui/icon/hair/002.png");
    EXPECT_EQ(gift->getItemIconSprite()->getSpriteFileName(), gift->getItemIconFile());

    calls.clear();
    tap(2, iconPoint(panel, 1));
    EXPECT_EQ(calls, (std::vector<std::string>{"touchAble", "select", "click"})) << "a plain cell now";
}

// Without a changer the request goes to the loading curtain. The test sees this by the curtain's
// refusal in the log, which ends with 9, the game number of the garland craft.
TEST_F(CraftAndGiftCellsTest, WithoutAChangerTheCraftsGameOpensBehindTheCurtain) {
    ScrollDiyItem::setSceneChanger(nullptr);
    ScrollLayer* panel = addPanel("P005_garland_", 8);
    ScrollDiyItem* cell = replaceCell<ScrollDiyItem>(panel, 2);
    cell->setFileSaveType(kDiySaveGarland);
    // A change already running makes the curtain refuse the request, so nothing else starts here.
    Loading::s_isLoading = true;
    cell->onClickShowDiyPopOkButton(nullptr);
    // The flag is static and shared with other tests, so it is reset right after the call.
    Loading::s_isLoading = false;
    EXPECT_TRUE(scenesAsked.empty());
    EXPECT_TRUE(engine::Log::contains("refused while a scene change runs: 9"));
}
