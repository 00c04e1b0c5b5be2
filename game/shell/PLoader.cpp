#include "game/shell/PLoader.h"

#include <utility>

#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/NpcTalking.h"
#include "game/tables/AnimeTemplate.h"
#include "game/tables/ConfigDataTemplate.h"
#include "game/tables/ModelTemplate.h"

// Zero-initialised before any dynamic initialisation, so a registration from another translation
// unit that runs first still sees "no map yet" rather than garbage.
std::map<GameNumber, PLoader*>* PLoader::s_loaderMap = nullptr;

namespace {

PLoader::CreateSplashFunction g_splashCreator = nullptr;
bool g_scenePreloadsEnabled = true;

// What each scene's set-up reads. The scenes with a preload function of their own (the wardrobe,
// the party room, the bracelets and the hub) queue their layout themselves; a scene with the
// intro talk also reads the talk's layout and builds the heroine and one guest of its room.
struct SceneFiles {
    GameNumber number;
    const char* layout;    // null: none, or queued by the scene's own preload function
    const char* skeleton;  // a skeleton made in code, without ".json"/".atlas"; may be null
    bool introTalk;
};

const char* const kSnowman = "game/skeleton/p003/snowman/snowman";

const SceneFiles kSceneFiles[] = {
    {GameP001, nullptr, nullptr, false},
    {GameP002, "game/json/p002.json", nullptr, true},
    {GameP003, "game/json/p003.json", kSnowman, true},
    {GameP003TakePhotoes, "game/json/p003_take_photoes.json", kSnowman, false},
    {GameP004Select, "game/json/p004_select.json", nullptr, true},
    {GameP004Game, "game/json/p004.json", nullptr, false},
    {GameP004Show, "game/json/p004_show.json", nullptr, false},
    {GameP005, nullptr, nullptr, true},
    {GameP006Garland, "game/json/p006.json", nullptr, true},
    {GameP006Deco, "game/json/p006_deco.json", nullptr, false},
    {GameP007MakeUp, "game/json/p007.json", nullptr, true},
    {GameP008, nullptr, nullptr, true},
    {GameP009Choose, "game/json/p009_menu.json", nullptr, true},
    {GameP009Line, nullptr, nullptr, false},
    {GameP010Inside, "game/json/p010_inside.json", nullptr, true},
    {GameP010Cover, "game/json/p010_cover.json", nullptr, false},
    {GameP010Post, "game/json/p010_post.json", nullptr, false},
    {GameP011Choose, "game/json/p011.json", nullptr, true},
    {GameP011Draw, nullptr, "game/skeleton/p011/box", false},
    {GameP011Show, nullptr, nullptr, false},
    {GameP012, "game/json/p012.json", nullptr, true},
    {GameP012Show, "game/json/p012_show.json", nullptr, false},
    {GameP013, "game/json/p013.json", nullptr, false},
    {GameP014Main, nullptr, nullptr, false},
};

void addModel(int model, PLoader::ScenePreloads& files) {
    const ModelTemplate* row =
        ConfigDataTemplate<ModelTemplate>::Tem(QZUtils::stringAddInt("model", model, 1));
    if (!row || row->skeletonFile.empty() || row->atlasFile.empty()) return;
    const std::pair<std::string, std::string> skeleton(row->skeletonFile, row->atlasFile);
    for (const auto& listed : files.skeletons) {
        if (listed == skeleton) return;
    }
    files.skeletons.push_back(skeleton);
}

}  // namespace

PLoader::PLoader(GameNumber number, CreateSceneFunction create, AsyncLoadFunction asyncLoad)
    : _number(number), _create(create), _asyncLoad(asyncLoad) {
    if (!s_loaderMap) s_loaderMap = new std::map<GameNumber, PLoader*>();
    s_loaderMap->emplace(number, this);  // keeps the first entry of a number
}

PLoader* PLoader::getLoader(GameNumber number) {
    if (!s_loaderMap) return nullptr;
    auto it = s_loaderMap->find(number);
    return it == s_loaderMap->end() ? nullptr : it->second;
}

bool PLoader::registerSplash(CreateSplashFunction create) {
    if (!create || g_splashCreator) return false;
    g_splashCreator = create;
    return true;
}

PLoader::CreateSplashFunction PLoader::getSplashCreator() {
    return g_splashCreator;
}

PLoader::ScenePreloads PLoader::getScenePreloads(GameNumber number) {
    ScenePreloads files;
    const SceneFiles* entry = nullptr;
    for (const SceneFiles& row : kSceneFiles) {
        if (row.number == number) entry = &row;
    }
    if (!entry) return files;
    if (entry->layout) files.layouts.emplace_back(entry->layout);
    if (entry->skeleton)
        files.skeletons.emplace_back(std::string(entry->skeleton) + ".json",
                                     std::string(entry->skeleton) + ".atlas");
    if (entry->introTalk) {
        files.layouts.emplace_back(NpcTalking::kDialogueFile);
        // Only the guest of the turn the build will take: all three turns' guests kept the
        // first visits of the heavier rooms past the curtain's floor.
        addModel(1, files);
        const AnimeTemplate* row =
            ConfigDataTemplate<AnimeTemplate>::Tem(std::string(NpcTalking::getDialoguePrefix(number)) + ":" +
                                                   std::to_string(NpcTalking::getNextTurn(number)));
        if (row && row->guestModel > 0) addModel(row->guestModel, files);
    }
    return files;
}

bool PLoader::preload() const {
    if (_asyncLoad) _asyncLoad();
    const ScenePreloads files = g_scenePreloadsEnabled ? getScenePreloads(_number) : ScenePreloads();
    if (files.layouts.empty() && files.skeletons.empty()) return _asyncLoad != nullptr;
    QZLayerJsonPreload* preloader = QZLayerJsonPreload::getInstance();
    for (const std::string& layout : files.layouts) preloader->asyncPreload(layout.c_str(), nullptr, nullptr);
    for (const auto& skeleton : files.skeletons)
        preloader->asyncPreloadSpine(skeleton.first.c_str(), skeleton.second.c_str(), nullptr, nullptr);
    return true;
}

void PLoader::setScenePreloadsEnabled(bool enabled) {
    g_scenePreloadsEnabled = enabled;
}

bool PLoader::isScenePreloadsEnabled() {
    return g_scenePreloadsEnabled;
}

void PLoader::freeParameter(GameNumber number, void* parameter) {
    if (!parameter) return;
    switch (number) {
        case GameP004Game:
        case GameP004Show:
        case GameP010Post:
            delete static_cast<int*>(parameter);
            break;
        case GameP010Cover:
            delete static_cast<std::pair<int, int>*>(parameter);
            break;
        default:
            break;
    }
}
