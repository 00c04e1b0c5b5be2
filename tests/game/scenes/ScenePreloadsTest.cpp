// The curtain's preload table names each scene's layout file a second time, beside the scene's own
// constant: a scene whose layout is renamed would still come up, only with its layout read in the
// build frame instead of behind the curtain. Every scene with a fixed layout is checked here but
// P001, P005 and P008, whose own preload functions queue their layouts. The casts of the group
// photo and the party room are listed there too, beside each scene's own table of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/scenes/P002.h"
#include "game/scenes/P003.h"
#include "game/scenes/P003_TakePhotoes.h"
#include "game/scenes/P004_Game.h"
#include "game/scenes/P004_Select.h"
#include "game/scenes/P004_Show.h"
#include "game/scenes/P005.h"
#include "game/scenes/P006_Deco.h"
#include "game/scenes/P006_Garland.h"
#include "game/scenes/P007_MakeUp.h"
#include "game/scenes/P009_Choose.h"
#include "game/scenes/P010_Cover.h"
#include "game/scenes/P010_Inside.h"
#include "game/scenes/P010_Post.h"
#include "game/scenes/P011_Choose.h"
#include "game/scenes/P012.h"
#include "game/scenes/P012_show.h"
#include "game/scenes/P013.h"
#include "game/shell/GameManager.h"
#include "game/shell/PLoader.h"
#include "game/tables/ConfigDataTemplate.h"
#include "game/tables/ModelTemplate.h"
#include "support/EngineFixture.h"

namespace {

// The talk rooms' rows read the turn counter from the user defaults.
class ScenePreloadsTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        // The party room's saved-craft cells ask the game state, a singleton for the run: made
        // before the fixture counts objects.
        GameManager::getInstance();
        EngineTest::SetUp();
    }
};

TEST_F(ScenePreloadsTest, TheTableNamesEachScenesOwnLayout) {
    const struct {
        GameNumber number;
        const char* layout;
    } kScenes[] = {
        {GameP002, P002::kLayoutFile},
        {GameP003, P003::kLayoutFile},
        {GameP003TakePhotoes, P003_TakePhotoes::kLayoutFile},
        {GameP004Select, P004_Select::kLayoutFile},
        {GameP004Game, P004_Game::kLayoutFile},
        {GameP004Show, P004_Show::kLayoutFile},
        {GameP006Garland, P006_Garland::kLayoutFile},
        {GameP006Deco, P006_Deco::kLayoutFile},
        {GameP007MakeUp, P007_MakeUp::kLayoutFile},
        {GameP009Choose, P009_Choose::kLayoutFile},
        {GameP010Inside, P010_Inside::kLayoutFile},
        {GameP010Cover, P010_Cover::kLayoutFile},
        {GameP010Post, P010_Post::kLayoutFile},
        {GameP011Choose, P011_Choose::kLayoutFile},
        {GameP012, P012::kLayoutFile},
        {GameP012Show, P012_show::kLayoutFile},
        {GameP013, P013::kLayoutFile},
    };
    for (const auto& scene : kScenes) {
        const PLoader::ScenePreloads preloads = PLoader::getScenePreloads(scene.number);
        EXPECT_NE(std::find(preloads.layouts.begin(), preloads.layouts.end(), std::string(scene.layout)),
                  preloads.layouts.end())
            << "scene " << static_cast<int>(scene.number) << " reads " << scene.layout;
    }
}

TEST_F(ScenePreloadsTest, TheCastsOfTheGroupPhotoAndThePartyRoomAreReadBehindTheCurtain) {
    // Every guest and animal of each scene's cells, each a skeleton with its atlas, read as the
    // cast (its pages decoded ahead, no request of its own on the preloader); the heroine read
    // once: the group photo's as a skeleton of her own, the party room's by its own preload
    // function, so neither its table nor its talk queues her again.
    const struct {
        GameNumber number;
        int cells;
        int (*modelOfCell)(int);
        bool heroineListed;
    } kScenes[] = {
        {GameP003TakePhotoes, P003_TakePhotoes::kGuestCount, &P003_TakePhotoes::modelOfCell, true},
        {GameP005, P005::kGuestCount, &P005::modelOfCell, false},
    };
    auto skeletonOf = [](int model) {
        const ModelTemplate* row = ConfigDataTemplate<ModelTemplate>::Tem("model" + std::to_string(model));
        EXPECT_NE(row, nullptr) << model;
        return row ? std::make_pair(row->skeletonFile, row->atlasFile)
                   : std::pair<std::string, std::string>();
    };
    for (const auto& scene : kScenes) {
        const PLoader::ScenePreloads preloads = PLoader::getScenePreloads(scene.number);
        for (int cell = 0; cell < scene.cells; ++cell) {
            const auto skeleton = skeletonOf(scene.modelOfCell(cell));
            EXPECT_EQ(std::count(preloads.cast.begin(), preloads.cast.end(), skeleton), 1)
                << "scene " << static_cast<int>(scene.number) << ", cell " << cell;
            EXPECT_EQ(std::count(preloads.skeletons.begin(), preloads.skeletons.end(), skeleton), 0)
                << "scene " << static_cast<int>(scene.number) << ", cell " << cell << " queued again";
        }
        const auto heroine = skeletonOf(1);
        EXPECT_EQ(std::count(preloads.skeletons.begin(), preloads.skeletons.end(), heroine),
                  scene.heroineListed ? 1 : 0)
            << "scene " << static_cast<int>(scene.number);
    }
    // The party room's own preload function reads the heroine: the same files as her model row.
    const auto heroine = skeletonOf(1);
    EXPECT_EQ(heroine.first, P005::kPrincessSkeletonFile);
    EXPECT_EQ(heroine.second, P005::kPrincessAtlasFile);
}

}  // namespace
