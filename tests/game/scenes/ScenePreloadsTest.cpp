// The curtain's preload table names each scene's layout file a second time, beside the scene's own
// constant: a scene whose layout is renamed would still come up, only with its layout read in the
// build frame instead of behind the curtain. Every scene with a fixed layout is checked here but
// P001, P005 and P008, whose own preload functions queue their layouts. The group photo's cast is
// listed there too, beside the scene's own table of it.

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
#include "game/shell/PLoader.h"
#include "game/tables/ConfigDataTemplate.h"
#include "game/tables/ModelTemplate.h"
#include "support/EngineFixture.h"

namespace {

// The talk rooms' rows read the turn counter from the user defaults.
class ScenePreloadsTest : public testing_support::EngineTest {};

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

TEST_F(ScenePreloadsTest, TheGroupPhotosCastIsReadBehindTheCurtain) {
    // The heroine and every guest and animal of the cast, each a skeleton with its atlas.
    const PLoader::ScenePreloads preloads = PLoader::getScenePreloads(GameP003TakePhotoes);
    std::vector<int> models{1};
    for (int cell = 0; cell < P003_TakePhotoes::kGuestCount; ++cell)
        models.push_back(P003_TakePhotoes::modelOfCell(cell));
    for (int model : models) {
        const ModelTemplate* row = ConfigDataTemplate<ModelTemplate>::Tem("model" + std::to_string(model));
        ASSERT_NE(row, nullptr) << model;
        const std::pair<std::string, std::string> skeleton(row->skeletonFile, row->atlasFile);
        EXPECT_NE(std::find(preloads.skeletons.begin(), preloads.skeletons.end(), skeleton),
                  preloads.skeletons.end())
            << "model " << model << " reads " << row->skeletonFile;
    }
}

}  // namespace
