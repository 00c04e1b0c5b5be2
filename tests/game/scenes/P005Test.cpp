// The party room over the pack's layout on a headless GL ES context: the welcoming-place sweep of
// the guests (Gaussian scores, the heroine's and the guests' room, a full room), guests tapped in
// and out, the picture categories (the "none" cell, distinct categories and their stars, the
// bottle folding the list), the saved choices put back with the saved crafts, the snowman, the
// presents; and the play-through from the hub and back at both window shapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "engine/storage/UserDefault.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/scenes/P005.h"
#include "game/shell/GameManager.h"
#include "game/shell/PLoader.h"
#include "game/widgets/ModelBase.h"
#include "game/widgets/PrincessModel.h"
#include "game/widgets/ScrollDiyItem.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"

using engine::Node;
using engine::Vec2;

namespace {

// Most tests here build the room straight from its registered loader with open(), call its
// handlers directly and read the result from its getters, the layout's nodes, the recorded sounds
// and the choices kept by GameManager. Saved crafts and choices live outside the room, so a test
// that needs them writes them before open(). List cells are fetched after openMenu, which rebuilds
// the list. Only the play-through fixture at the end launches the game and enters the room by a
// tap in the hub.
class P005Test : public testing_support::PlayTest {
  protected:
    void SetUp() override {
        PlayTest::SetUp();
        // The hint state is reset through a static function and so belongs to no single room;
        // without this a test could depend on those run before it.
        P005::resetHintsForTests();
    }
    // The checks are EXPECT with an early return, because ASSERT cannot be used in a function that
    // returns a value. On failure the result is null, so each caller asserts it. Sound recording
    // starts before the room is added, so that sounds of its entry are caught too.
    P005* open() {
        PLoader* loader = PLoader::getLoader(GameP005);
        EXPECT_NE(loader, nullptr) << "the party room registers game 8";
        if (!loader) return nullptr;
        EXPECT_NE(loader->getAsyncLoadSceneSelector(), nullptr) << "the party room preloads";
        auto* room = dynamic_cast<P005*>(loader->getCreateSceneSelector()(nullptr));
        EXPECT_NE(room, nullptr);
        if (!room) return nullptr;
        play().sounds().start();
        scene()->addChild(room);
        play().step();
        return room;
    }
    // The category opened as by a tap on its menu cell, its list rebuilt.
    void openMenu(P005* room, int menu) {
        // The list is given half a second to settle before the index is checked, so cells taken
        // afterwards belong to the category asked for.
        room->getList()->initScrollLayerAgain(menu);
        stepTime(0.5f);
        ASSERT_EQ(room->getMenuIndex(), menu);
    }
    // Null comes back when the item is missing or is no ScrollItem. Indexes start at 0.
    ScrollItem* cell(P005* room, int index) {
        return dynamic_cast<ScrollItem*>(room->getList()->getItemFromIndex(index));
    }
    // A person of the room standing at `x` on the line of "left".
    static void stand(P005* room, int guestCell, float x) {
        // The guest gets a position and the flag but is not added to the layout: the sweep has to
        // count it from these two alone.
        ModelBase* guest = room->getGuest(guestCell);
        ASSERT_NE(guest, nullptr);
        guest->setPosition(Vec2(x, left(room).y));
        guest->setModelIsMoveScene(true);
    }
    static Vec2 left(P005* room) { return room->getLayerJson()->getSubNode("left")->getPosition(); }
    static Vec2 right(P005* room) { return room->getLayerJson()->getSubNode("right")->getPosition(); }
    // A stored craft picture of `kind` in `slot`.
    static std::string storeCraft(int kind, int slot) {
        const std::string name = "craft_" + std::to_string(kind) + "_" + std::to_string(slot) + "_abcdef.png";
        // Forty by thirty pixels of four bytes each, all with the same value; the tests compare
        // file names, never the picture's content.
        std::vector<unsigned char> rgba(40u * 30u * 4u, 180);
        engine::Image image;
        EXPECT_TRUE(image.initWithRawData(rgba.data(), 40, 30, false));
        EXPECT_TRUE(image.saveToFile(GameManager::getInstance()->getAtlasSavePath() + name, true));
        // GameManager is told the bare file name, while the caller gets the full path, which is
        // what cells and sprites report.
        GameManager::getInstance()->setSavedCraftFileName(kind, slot, name);
        return GameManager::getInstance()->getAtlasSavePath() + name;
    }
};

TEST(P005Rules, TheKernelIsANormalDensityScaledByTheWeightAndTen) {
    const struct {
        float distance, weight, expected;
    } cases[] = {
        {0, 500, 49.867785f},       // 5000 / (40 sqrt(2 pi))
        {40, 200, 12.098536f},      // one standard deviation: exp(-0.5)
        {-40, 200, 12.098536f},     // squared: the sign does not count
        {180, 500, 0.0019979677f},  // the heroine's nearest allowed point
        {1000, 500, 0},             // beyond a float
    };
    // The tolerance is relative, with a tiny absolute part added because the last row expects 0
    // and would otherwise allow no deviation at all.
    for (const auto& c : cases)
        EXPECT_NEAR(P005::getKerelnFromDistance(c.distance, c.weight), c.expected, c.expected * 1e-5f + 1e-9f)
            << c.distance;
}

TEST(P005Rules, StarsComeAtOneThreeAndFiveCategoriesAndTheCellsStandForTheirModels) {
    // A 0 at two and four categories does not take stars away: it stands for no new star, and the
    // room keeps the number it had. ChoicesCountDistinctCategoriesAndNoneCountsNothing shows this,
    // with one star still there at two categories.
    const int stars[] = {0, 1, 0, 2, 0, 3, 3, 3};
    for (int changed = 0; changed < 8; ++changed)
        EXPECT_EQ(P005::starsOfChangedCount(changed), stars[changed]);
    // The table is shifted by one so that it can begin with cell -1: cell 0 gives model 3, cell 6
    // gives model 8, and the cells on either side of the range, -1 and 7, give -1.
    const int models[] = {-1, 3, 2, 5, 6, 4, 7, 8, -1};
    for (int cell = -1; cell <= 7; ++cell) EXPECT_EQ(P005::modelOfCell(cell), models[cell + 1]) << cell;
}

TEST_F(P005Test, TheSweepFindsTheMostWelcomingFreePlace) {
    P005* room = open();
    ASSERT_NE(room, nullptr);
    ASSERT_NE(room->getPrincess(), nullptr);
    const float heroine = room->getPrincess()->getPositionX();
    const float y = left(room).y;

    // Alone with the heroine: the nearest point 180 away, the left one of the two equal ones.
    EXPECT_EQ(room->findEmptyMostPointFromStayModel(Vec2(left(room).x, y)), heroine - 180);

    // One person there: the pull of a guest 130 away beats the heroine's at 180.
    stand(room, 0, heroine - 180);
    // The new place is 180 + 130 = 310 left of the heroine. By the kernel, even a weight of 200
    // scores about 0.10 at distance 130, against 0.002 for a weight of 500 at 180, so closeness
    // outweighs the heroine's larger weight.
    EXPECT_EQ(room->findEmptyMostPointFromStayModel(Vec2(left(room).x, y)), heroine - 310);
    // The limit is inclusive: 129 from the guest is too near and 130 is enough. The heroine is
    // more than 300 away from both points and does not decide the answer.
    EXPECT_FALSE(room->findModelDistanceRight(Vec2(heroine - 180 - 129, y)));
    EXPECT_TRUE(room->findModelDistanceRight(Vec2(heroine - 180 - 130, y)));

    // Animals count in nobody's welcome and keep nobody away.
    room->getGuest(0)->setModelIsMoveScene(false);
    room->getGuest(5)->setPosition(Vec2(heroine - 180, y));
    room->getGuest(5)->setModelIsMoveScene(true);
    EXPECT_EQ(room->findEmptyMostPointFromStayModel(Vec2(left(room).x, y)), heroine - 180);

    // A full room: every point is near someone, and the guest stands at "left".
    const float from = room->getLayerJson()->convertToNodeSpace(Vec2(130, 0)).x;
    const float to = room->getLayerJson()->convertToNodeSpace(Vec2(room->getWindowSize().width - 170, 0)).x;
    int cellIndex = 0;
    // With people 250 apart, a point between two neighbours is at most 125 from one of them, which
    // is under the 130 limit. The first stands 120 inside the left end, and the bound lets the
    // last stand past the right end, so the ends are covered too. Only cells 0 to 4 are used,
    // since cell 5 is an animal.
    for (float x = from + 120; x < to + 130 && cellIndex < 5; x += 250, ++cellIndex)
        stand(room, cellIndex, x);
    ASSERT_EQ(cellIndex, 5) << "the layout's line takes five people 250 apart";
    EXPECT_EQ(room->findEmptyMostPointFromStayModel(Vec2(left(room).x, y)), left(room).x);
}

TEST_F(P005Test, ATapBringsAGuestInAndASecondTapAfterHalfASecondTakesItOut) {
    P005* room = open();
    ASSERT_NE(room, nullptr);
    openMenu(room, P005::kMenuPeople);
    auto* person = dynamic_cast<ScrollDiyItem*>(cell(room, 0));
    auto* animal = dynamic_cast<ScrollDiyItem*>(cell(room, 6));
    ASSERT_TRUE(person && animal);

    room->onClickModelScrollItem(person);
    ModelBase* guest = room->getGuest(0);
    // Cell 0 stands for model 3, as in the table of modelOfCell.
    EXPECT_EQ(guest->getModelNo(), 3);
    EXPECT_TRUE(guest->getModelIsMoveScene());
    EXPECT_TRUE(person->getModelIsMoveScene()) << "the cell shows its guest placed";
    EXPECT_EQ(guest->getParent(), room->getLayerJson());
    // The room is empty but for the heroine, so x is the sweep's answer for that case, 180 to her
    // left; the guest stands 40 below the line of "left".
    EXPECT_EQ(guest->getPosition(), Vec2(room->getPrincess()->getPositionX() - 180, left(room).y - 40));
    EXPECT_EQ(guest->getLocalZOrder(), P005::kFirstZ + 1);
    EXPECT_FLOAT_EQ(guest->getScale(), 0.7f);
    // The handler was called directly and no step followed, so the recorder is polled by hand
    // before it is asked.
    play().sounds().poll();
    EXPECT_TRUE(play().sounds().played("Common:013"));

    room->onClickModelScrollItem(animal);
    ModelBase* cat = room->getGuest(6);
    EXPECT_TRUE(cat->getIsAnimal());
    EXPECT_EQ(cat->getLocalZOrder(), P005::kAnimalZOrder) << "animals stand in front";
    EXPECT_EQ(cat->getPositionY(), left(room).y - 240);
    // The cat's x is held only to a range, from "left" up to but not including "right"; its height
    // is exact.
    EXPECT_GE(cat->getPositionX(), left(room).x);
    EXPECT_LT(cat->getPositionX(), right(room).x);
    room->onModelTouchEndCallBack(cat, nullptr);
    EXPECT_EQ(cat->getLocalZOrder(), P005::kAnimalZOrder) << "also after a touch";
    room->onModelTouchEndCallBack(guest, nullptr);
    // The counter runs on for animals although they keep their own fixed order: the guest's entry
    // took 1, the cat's entry 2, the cat's touch 3, and this touch takes 4.
    EXPECT_EQ(guest->getLocalZOrder(), P005::kFirstZ + 4) << "counted after the animal's entry and touch";

    room->onClickModelScrollItem(person);  // within 500 ms of the first tap
    EXPECT_TRUE(guest->getModelIsMoveScene());
    // Together with the refused tap above, the 0.6 seconds put the two second taps on either side
    // of the half-second limit.
    stepTime(0.6f);
    room->onClickModelScrollItem(person);
    EXPECT_FALSE(guest->getModelIsMoveScene());
    EXPECT_FALSE(person->getModelIsMoveScene());
    EXPECT_EQ(guest->getParent(), nullptr) << "out of the room, still held by the scene";
}

TEST_F(P005Test, AGuestDropsOnlyOntoTheManLayer) {
    P005* room = open();
    ASSERT_NE(room, nullptr);
    openMenu(room, P005::kMenuPeople);
    ModelBase* guest = room->getGuest(2);
    // The guest is added by hand, as a drag would have it in the scene. Its own position decides
    // the answer, not that of the cell passed in.
    room->getLayerJson()->addChild(guest);
    guest->setPosition(Vec2(600, 200));
    EXPECT_TRUE(room->onPeopleScrollLayerMovingCollision(cell(room, 2)));
    // Only the height differs from the accepted drop, so y alone takes the guest off the layer.
    guest->setPosition(Vec2(600, 700));
    EXPECT_FALSE(room->onPeopleScrollLayerMovingCollision(cell(room, 2)));
    guest->removeFromParent();
    EXPECT_FALSE(room->onPeopleScrollLayerMovingCollision(cell(room, 2))) << "not in the scene";
}

TEST_F(P005Test, ChoicesCountDistinctCategoriesAndNoneCountsNothing) {
    P005* room = open();
    ASSERT_NE(room, nullptr);
    QZLayerJson* layout = room->getLayerJson();
    GameManager* game = GameManager::getInstance();
    const struct {
        int menu, cell;
        const char* node;
        const char* key;
        bool shadow;
        int changed, stars;
    } steps[] = {
        {P005::kMenuCakePop, 0, "cakepop", "P005_sugar_001", false, 0, 0},  // "none"
        {P005::kMenuCakePop, 1, "cakepop", "P005_sugar_002", true, 1, 1},
        {P005::kMenuCakePop, 1, "cakepop", "P005_sugar_002", true, 1, 1},  // the same again
        {P005::kMenuWall, 2, "wall", "P005_wallpaper_003", false, 2, 1},
        {P005::kMenuTable, 3, "table", "P005_table_004", true, 3, 2},
        {P005::kMenuFloor, 1, "floor", "P005_floor_002", false, 4, 2},
        {P005::kMenuColouring, 1, "tuse", "P005_color_002", false, 5, 3},
    };
    // The key's number is the cell plus one, so cell 2 of the walls saves 003, and even "none"
    // saves its key, 001. Choosing the same cake pop again leaves the count at 1. The stars rise
    // at the first, third and fifth category and stay as they are at the second and fourth.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.key);
        openMenu(room, s.menu);
        room->onClickScrollItemCallBack(cell(room, s.cell), nullptr, nullptr);
        EXPECT_EQ(game->getP005SaveItemKey(s.node), s.key);
        // Not every category needs a shadow node; where the layout has none, the row's shadow
        // value is not checked.
        if (Node* shadow = layout->getSubNode((std::string(s.node) + "_s").c_str())) {
            EXPECT_EQ(shadow->isVisible(), s.shadow);
        }
        EXPECT_EQ(static_cast<int>(room->getChangedCategories().size()), s.changed);
        EXPECT_EQ(room->getProgressStarNum(), s.stars);
    }
    EXPECT_EQ(layout->getSubSprite("table")->getSpriteFileName(), "game/03_minigame/p005/table/004.png");
    stepTime(1.0f);
    EXPECT_TRUE(room->getNextButton()->isVisible());
}

TEST_F(P005Test, ABottleFoldsTheItemListAway) {
    P005* room = open();
    ASSERT_NE(room, nullptr);
    openMenu(room, P005::kMenuBottle);
    room->onClickScrollItemCallBack(cell(room, 1), nullptr, nullptr);
    stepTime(0.5f);
    EXPECT_FALSE(room->getList()->getFrameSprite()->isVisible());
    // Folding the list does not keep the bottle from counting as a changed category.
    EXPECT_EQ(room->getProgressStarNum(), 1);
}

TEST_F(P005Test, CraftCellsShowTheSavedCraftsAndTheOthersOfferTheirGame) {
    // The craft is stored before the room is built, so that the cells find it when the list is
    // made.
    const std::string craft = storeCraft(kDiySaveDreamCatcher, 2);
    P005* room = open();
    ASSERT_NE(room, nullptr);
    openMenu(room, P005::kMenuDreamCatcher);
    // From cell 2 on, a cell shows the craft slot one below its index: cell 3 shows slot 2, stored
    // above, and cell 2 shows the empty slot 1. Cell 1 holds the default picture.
    auto* saved = dynamic_cast<ScrollDiyItem*>(cell(room, 3));
    auto* unmade = dynamic_cast<ScrollDiyItem*>(cell(room, 2));
    auto* plain = dynamic_cast<ScrollDiyItem*>(cell(room, 1));
    ASSERT_TRUE(saved && unmade && plain);
    EXPECT_FALSE(saved->getNeedPlayGame());
    EXPECT_EQ(saved->getItemFilePath(), craft);
    EXPECT_FLOAT_EQ(saved->getItemScaleTo(), 0.5f);
    EXPECT_EQ(unmade->getFileSaveType(), kDiySaveDreamCatcher);
    EXPECT_TRUE(unmade->getNeedPlayGame()) << "slot 1 holds no craft: the cell offers the dream catcher";
    EXPECT_EQ(plain->getFileSaveType(), kDiySaveNone) << "the default picture is always there";

    room->onClickScrollItemCallBack(saved, nullptr, nullptr);
    EXPECT_EQ(room->getLayerJson()->getSubSprite("dreamcatcher")->getSpriteFileName(), craft);
    // The choice is saved by its cell, 3 + 1 = 004, and not by the craft's file name.
    EXPECT_EQ(GameManager::getInstance()->getP005SaveItemKey("dreamcatcher"), "P005_catcher_004");
    play().sounds().poll();
    EXPECT_TRUE(play().sounds().played("P005:007"));
}

TEST_F(P005Test, TheSavedChoicesComeBackAtTheNextEntry) {
    const std::string craft = storeCraft(kDiySaveDreamCatcher, 2);
    GameManager* game = GameManager::getInstance();
    const struct {
        const char* node;
        const char* key;
        std::string file;  // empty: the layout's picture stays
    } cases[] = {
        {"dreamcatcher", "P005_catcher_004", craft},
        {"garland", "P005_garland_002", "game/03_minigame/p005/garland/001.png"},
        {"bottle", "P005_bottle_005", ""},  // a craft never made
        {"cakepop", "P005_sugar_099", ""},  // no such item
        {"wall", "P005_wallpaper_004", "game/03_minigame/p005/wallpaper/004.png"},
        {"tuse", "P005_color_001", "base/none.png"},
    };
    // The choices must be saved before open(), since the room puts them back as it is entered.
    for (const auto& c : cases) game->saveP005ItemWhenChoosed(c.node, c.key);
    P005* room = open();
    ASSERT_NE(room, nullptr);
    QZLayerJson* layout = room->getLayerJson();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        // Here the picture's folder has the same name as the node, which holds for the two rows
        // that expect the layout's picture to stay.
        const std::string layoutPicture = "game/03_minigame/p005/" + std::string(c.node) + "/001.png";
        // Catcher 004 is cell 3 and so craft slot 2, which exists. Garland 002 is cell 1, the
        // default, whose file is numbered 001 because cell 0 is "none". The wall keeps its number,
        // 004 for 004, and colour 001 is the "none" cell, shown by an empty picture. A key that
        // leads to no picture changes nothing.
        EXPECT_EQ(layout->getSubSprite(c.node)->getSpriteFileName(), c.file.empty() ? layoutPicture : c.file);
    }
    EXPECT_TRUE(room->getChangedCategories().empty()) << "restoring counts nothing";
    EXPECT_EQ(room->getProgressStarNum(), 0);
}

TEST_F(P005Test, ASnowmanCellPlacesOneSnowmanAndNoneTakesItAway) {
    P005* room = open();
    ASSERT_NE(room, nullptr);
    openMenu(room, P005::kMenuSnowman);
    room->onClickScrollItemCallBack(cell(room, 1), nullptr, nullptr);
    Node* first = room->getPlacedSnowman();
    ASSERT_NE(first, nullptr) << "the default snowman";
    // The layout's node only lends its position and scale; the snowman is a node of its own beside
    // it, so hiding the one does not hide the other.
    Node* holder = room->getLayerJson()->getSubNode("snowman");
    EXPECT_EQ(first->getParent(), room->getLayerJson());
    EXPECT_EQ(first->getLocalZOrder(), P005::kFurnitureZOrder);
    EXPECT_TRUE(first->isVisible()) << "the place holder itself is hidden";
    EXPECT_EQ(first->getPosition(), holder->getPosition());
    EXPECT_FLOAT_EQ(first->getScale(), holder->getScale());
    play().sounds().poll();
    EXPECT_TRUE(play().sounds().played("P005:008"));

    // An unmade cell still takes away the default snowman placed before it, so the pointer `first`
    // is not used from here on.
    room->onClickScrollItemCallBack(cell(room, 2), nullptr, nullptr);
    EXPECT_EQ(room->getPlacedSnowman(), nullptr) << "slot 1 has no snowman: the room stays without one";
    // A snowman is placed again so that the "none" cell has something to remove; otherwise the
    // last check would pass without it.
    room->onClickScrollItemCallBack(cell(room, 1), nullptr, nullptr);
    ASSERT_NE(room->getPlacedSnowman(), nullptr);
    room->onClickScrollItemCallBack(cell(room, 0), nullptr, nullptr);
    EXPECT_EQ(room->getPlacedSnowman(), nullptr);
    EXPECT_EQ(room->getProgressStarNum(), 0) << "the snowman counts no category";
}

TEST_F(P005Test, EachTapOnThePresentsMakesTheNextOneJump) {
    P005* room = open();
    ASSERT_NE(room, nullptr);
    Node* gifts = room->getLayerJson()->getSubNode("treegiftsLayer");
    ASSERT_NE(gifts, nullptr);
    const int count = static_cast<int>(gifts->getChildrenCount());
    // With a single present, the test could not tell the next one jumping from the same one
    // jumping again.
    ASSERT_GE(count, 2);
    // One tap more than there are presents shows that the number jumping stops at their count.
    for (int tap = 1; tap <= count + 1; ++tap) {
        room->onClickgiftLayer(gifts, nullptr);
        int jumping = 0;
        // No time passes between the taps, so jumps begun earlier are still running and the number
        // adds up: 1 after the first tap, 2 after the second.
        for (Node* child : gifts->getChildren()) jumping += child->getActionByTag(P005::kTagJump) ? 1 : 0;
        EXPECT_EQ(jumping, std::min(tap, count)) << tap;
    }
}

// --- the play-through ---

// From the launch through the hub's script into room 5, the party room's script, back to the hub.
template <class Window>
class P005PlayThrough : public Window {
  protected:
    void SetUp() override {
        Window::SetUp();
        // Same reset as in P005Test, done after the window's own SetUp; hints left over from
        // another test could change what the script meets.
        P005::resetHintsForTests();
    }
    void fromTheHubAndBack() {
        // Both scripts are looked up before the launch, so a missing one ends the test at once.
        // The members of the base are reached through `this->` because the base depends on the
        // template parameter and the compiler would not find them otherwise.
        const testing_support::PlayScript* hubScript = testing_support::PlayScript::find(GameHome);
        const testing_support::PlayScript* script = testing_support::PlayScript::find(GameP005);
        ASSERT_TRUE(hubScript && script);
        this->launch();
        // The hub's script has to run to its end first, as the tap on room005 needs the hub still
        // open.
        hubScript->run(this->play());
        ASSERT_TRUE(this->play().tap("room005"));
        ASSERT_TRUE(this->play().enterScene(GameP005));
        script->run(this->play());
        // The party room's script ends by leaving the room, so the hub is only waited for here.
        // EXPECT lets the checks below run and report even if it does not come.
        EXPECT_TRUE(this->play().enterScene(GameHome));
        EXPECT_EQ(this->play().failures(), 0);
        // The choices are read after the room has been left, which shows that they are kept by
        // GameManager and not by the scene.
        GameManager* game = GameManager::getInstance();
        EXPECT_EQ(game->getP005SaveItemKey("wall"), "P005_wallpaper_002");
        EXPECT_EQ(game->getP005SaveItemKey("dreamcatcher"), "P005_catcher_002")
            << "no craft yet: the default";
        for (const char* key : {"P005:013", "P005:007", "Common:013", "P005:008", "P005:009"})
            EXPECT_TRUE(this->play().sounds().played(key)) << key;
    }
};

using P005PlayTest = P005PlayThrough<testing_support::PlayTest>;
using P005WidePlayTest = P005PlayThrough<testing_support::WidePlayTest>;

TEST_F(P005PlayTest, FromTheHubFurnishTheRoomAndBack) {
    fromTheHubAndBack();
}

// The same walk as above; only the window's base class differs, so a failure in just one of the
// two points to the window's shape.
TEST_F(P005WidePlayTest, FromTheHubFurnishTheRoomAndBack) {
    fromTheHubAndBack();
}

}  // namespace
