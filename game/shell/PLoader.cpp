#include "game/shell/PLoader.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

#include "engine/render/ParticleSystem.h"
#include "framework/layout/PreloadInfo.h"
#include "framework/layout/PreloadJsonResourceInfo.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/NpcTalking.h"
#include "game/shell/ShowStar.h"
#include "game/tables/AnimeTemplate.h"
#include "game/tables/ConfigDataTemplate.h"
#include "game/tables/ModelTemplate.h"
#include "game/tables/ScrollDoubleTemplate.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollDressUpItem.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"
#include "game/widgets/ScrollMenuItem.h"

// Zero-initialised before any dynamic initialisation, so a registration from another translation
// unit that runs first still sees "no map yet" rather than garbage.
std::map<GameNumber, PLoader*>* PLoader::s_loaderMap = nullptr;

namespace {

PLoader::CreateSplashFunction g_splashCreator = nullptr;

// Made on first use, so that a registration from another translation unit's static
// initialisation finds it whatever the order.
std::map<GameNumber, PLoader::ParameterLayoutFunction>& parameterLayouts() {
    static auto* layouts = new std::map<GameNumber, PLoader::ParameterLayoutFunction>();
    return *layouts;
}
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

// The characters a scene's set-up builds in code besides the intro talk's (model numbers of the
// model table). Their atlas pages were decoded on the frame thread in the build otherwise, once
// the change before had released them (some 2-6 ms a page). The group photo's heroine is a
// skeleton request of her own: with her page in the cast's batch too, the frame that uploads the
// batch took 6-8 ms.
struct SceneModel {
    GameNumber number;
    int model;
};

const SceneModel kSceneModels[] = {
    {GameP003TakePhotoes, 1},
};

// The guests and animals of the group photo and the party room, read as the scene's cast. The
// party room's heroine is in its cast too: its own preload function reads her, so the talk's row
// does not queue her again, and her page is decoded before the cast's batch comes.
struct SceneCast {
    GameNumber number;
    std::vector<int> models;
};

const SceneCast kSceneCasts[] = {
    {GameP003TakePhotoes, {2, 3, 4, 5, 6, 7, 8}},
    {GameP005, {1, 2, 3, 4, 5, 6, 7, 8}},
};

// The item lists a scene builds in code: one family of cells each, or a two-level menu whose
// rows name the families of its second level. A scene's stages that rebuild one panel list every
// family they show, so that no stage decodes its cells in the frame that changes it.
struct ScenePanel {
    GameNumber number;
    const char* prefix;
    int count;
    bool twoLevel;
};

const ScenePanel kScenePanels[] = {
    {GameP001, "P001_left_", 6, true},       {GameP002, "P002_circle_", 8, false},
    {GameP002, "P002_color_", 3, false},     {GameP002, "P002_color1_", 3, false},
    {GameP002, "P002_color2_", 3, false},    {GameP002, "P002_color3_", 3, false},
    {GameP002, "P002_color4_", 3, false},    {GameP002, "P002_color5_", 3, false},
    {GameP002, "P002_color6_", 3, false},    {GameP002, "P002_color7_", 3, false},
    {GameP002, "P002_color8_", 3, false},    {GameP002, "P002_color9_", 3, false},
    {GameP002, "P002_drop_", 26, false},     {GameP002, "P002_deco_", 11, false},
    {GameP003, "P003_left_", 8, true},       {GameP003TakePhotoes, "P003_people_", 7, false},
    {GameP004Game, "P004_deco_", 12, false}, {GameP004Show, "P004_particle_", 4, false},
    {GameP005, "P005_left_", 10, true},      {GameP006Deco, "P006_flower_", 8, false},
    {GameP006Deco, "P006_deco_", 12, false},
};

// Single pictures a scene's play shows from code.
struct ScenePicture {
    GameNumber number;
    const char* file;
};

const ScenePicture kScenePictures[] = {
    {GameP001, ScrollDressUpItem::kLockedIconFile},  // the locked outfits' icon in the wardrobe's lists
};

// The scenes whose play ends with the star reward: its layout and pictures are read while the
// curtain is down rather than at the tap that opens it.
const GameNumber kStarDialogScenes[] = {GameP002,     GameP003TakePhotoes, GameP004Show, GameP005,
                                        GameP006Deco, GameP007MakeUp,      GameP008,     GameP009Line,
                                        GameP010Post, GameP011Show,        GameP012Show};

// The effects a scene's play emits from code (those of its layouts load with them), whose
// pictures are decoded ahead of their first emission.
struct SceneParticle {
    GameNumber number;
    const char* file;
};

const SceneParticle kSceneParticles[] = {
    {GameP001, "particles/change01.plist"},
    {GameP001, "particles/change02.plist"},
    {GameP002, "particles/background.plist"},
    {GameP002, "particles/dream.plist"},
    {GameP002, "particles/drop.plist"},
    {GameP002, "particles/magic.plist"},
    {GameP002, "particles/tapphotos.plist"},    // every second ornament lands with it
    {GameP002, "particles/starRank001.plist"},  // the progress bar's stars
    {GameP002, "particles/fangshe.plist"},      // the Next button's first show
    {GameP003, "particles/p003back.plist"},
    {GameP003, "particles/dig.plist"},
    {GameP003, "particles/twist.plist"},
    {GameP003, "particles/magic003.plist"},
    {GameP003, "particles/starRank001.plist"},
    {GameP003, "particles/magic.plist"},
    {GameP003, "particles/snowchange.plist"},
    {GameP003, "particles/snowman002.plist"},
    {GameP003, "particles/face.plist"},
    {GameP003, "particles/wand.plist"},
    {GameP003, "particles/swand001.plist"},
    {GameP003, "particles/snowmanwand001.plist"},
    {GameP003TakePhotoes, "particles/p003back.plist"},
    {GameP003TakePhotoes, "particles/character.plist"},
    {GameP004Select, "particles/magic.plist"},
    {GameP004Game, "particles/sand002.plist"},
    {GameP004Game, "particles/sandover.plist"},
    {GameP004Game, "particles/bottle.plist"},
    {GameP004Game, "particles/snowchange.plist"},
    {GameP004Game, "particles/bottlechange.plist"},
    {GameP004Game, "particles/010bitdecorate.plist"},
    {GameP004Show, "particles/fangshe.plist"},
    {GameP005, "particles/005big.plist"},
    {GameP005, "particles/005middle.plist"},
    {GameP005, "particles/005small.plist"},
    {GameP005, "particles/flower.plist"},
    {GameP005, "particles/sugar.plist"},
    {GameP005, "particles/unlock.plist"},
    {GameP005, "particles/character.plist"},
    {GameP006Garland, "particles/magic001.plist"},
    {GameP006Garland, "particles/magic003.plist"},
    {GameP006Deco, "particles/magic003.plist"},
    {GameP006Deco, "particles/garland001.plist"},
    {GameP006Deco, "particles/garland002.plist"},
    {GameP006Deco, "particles/garland003.plist"},
    {GameP006Deco, "particles/huahuan.plist"},
    {GameP006Deco, "particles/naildeco001.plist"},
    {GameP006Deco, "particles/fangshe.plist"},
    {GameP009Line, "particles/click.plist"},
    {GameP009Line, "particles/box001.plist"},
    {GameP009Line, "particles/starline001.plist"},
    {GameP009Line, "particles/starline002.plist"},
    {GameP009Line, "particles/starover.plist"},
    {GameP009Line, "particles/starover002.plist"},
    {GameP009Line, "particles/love.plist"},
};

// The scene base's own effect (the next button's hint), which every scene listed here may emit.
const char* const kHintParticle = "particles/hint.plist";

void addPictures(const std::vector<std::string>& pictures, PLoader::ScenePreloads& files) {
    for (const std::string& picture : pictures) {
        if (std::find(files.pictures.begin(), files.pictures.end(), picture) == files.pictures.end())
            files.pictures.push_back(picture);
    }
}

void addFamily(const char* prefix, int count, PLoader::ScenePreloads& files) {
    addPictures(ScrollItem::getPreloadPictures(prefix, count), files);
    for (const auto& skeleton : ScrollItem::getPreloadSkeletons(prefix, count)) {
        if (std::find(files.playSkeletons.begin(), files.playSkeletons.end(), skeleton) ==
            files.playSkeletons.end())
            files.playSkeletons.push_back(skeleton);
    }
}

// The pictures of the player's saved crafts of `kind` that a menu's cells show, those on disk.
void addSavedCrafts(int kind, int slots, PLoader::ScenePreloads& files) {
    GameManager* state = GameManager::getInstance();
    std::vector<std::string> pictures;
    for (int slot = 1; slot <= slots; ++slot) {
        std::string file = state->getFileFromUserSavedWithTypeAndIndex(kind, slot);
        if (!file.empty()) pictures.push_back(std::move(file));
    }
    addPictures(pictures, files);
}

void addPanel(const ScenePanel& panel, PLoader::ScenePreloads& files) {
    addFamily(panel.prefix, panel.count, files);
    if (!panel.twoLevel) return;
    for (int index = 1; index <= panel.count; ++index) {
        const ScrollDoubleTemplate* row =
            ConfigDataTemplate<ScrollDoubleTemplate>::Tem(QZUtils::stringAddInt(panel.prefix, index, 3));
        if (!row || row->itemPrefix.empty() || row->itemCount <= 0) continue;
        addFamily(row->itemPrefix.c_str(), row->itemCount, files);
        if (row->fileSaveType >= 0) addSavedCrafts(row->fileSaveType, row->itemCount, files);
    }
}

// The skeleton of a model-table row into `list`, once (models 2 and 3 share one, as do 4 to 6).
void addModel(int model, std::vector<std::pair<std::string, std::string>>& list) {
    const ModelTemplate* row =
        ConfigDataTemplate<ModelTemplate>::Tem(QZUtils::stringAddInt("model", model, 1));
    if (!row || row->skeletonFile.empty() || row->atlasFile.empty()) return;
    const std::pair<std::string, std::string> skeleton(row->skeletonFile, row->atlasFile);
    if (std::find(list.begin(), list.end(), skeleton) == list.end()) list.push_back(skeleton);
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
        addModel(1, files.skeletons);
        const AnimeTemplate* row =
            ConfigDataTemplate<AnimeTemplate>::Tem(std::string(NpcTalking::getDialoguePrefix(number)) + ":" +
                                                   std::to_string(NpcTalking::getNextTurn(number)));
        if (row && row->guestModel > 0) addModel(row->guestModel, files.skeletons);
    }
    for (const SceneModel& model : kSceneModels) {
        if (model.number == number) addModel(model.model, files.skeletons);
    }
    for (const SceneCast& cast : kSceneCasts) {
        if (cast.number != number) continue;
        for (int model : cast.models) addModel(model, files.cast);
    }
    // The talk's heroine and guest of a room with a cast are read with the cast: its build has
    // made them before the talk makes its own.
    files.skeletons.erase(std::remove_if(files.skeletons.begin(), files.skeletons.end(),
                                         [&files](const std::pair<std::string, std::string>& skeleton) {
                                             return std::find(files.cast.begin(), files.cast.end(),
                                                              skeleton) != files.cast.end();
                                         }),
                          files.skeletons.end());
    for (const ScenePanel& panel : kScenePanels) {
        if (panel.number == number) addPanel(panel, files);
    }
    for (const ScenePicture& picture : kScenePictures) {
        if (picture.number == number) addPictures({picture.file}, files);
    }
    for (const SceneParticle& particle : kSceneParticles) {
        if (particle.number == number) files.particles.emplace_back(particle.file);
    }
    if (std::find(std::begin(kStarDialogScenes), std::end(kStarDialogScenes), number) !=
        std::end(kStarDialogScenes)) {
        files.layouts.emplace_back(ShowStar::kLayoutFile);
        files.particles.insert(files.particles.end(), std::begin(ShowStar::kParticleFiles),
                               std::end(ShowStar::kParticleFiles));
    }
    if (!files.particles.empty()) files.particles.emplace_back(kHintParticle);
    return files;
}

bool PLoader::registerParameterLayout(GameNumber number, ParameterLayoutFunction layoutOf) {
    return layoutOf && parameterLayouts().emplace(number, layoutOf).second;
}

std::string PLoader::getParameterLayout(GameNumber number, void* parameter) {
    auto it = parameterLayouts().find(number);
    return it == parameterLayouts().end() ? std::string() : it->second(parameter);
}

bool PLoader::preload(void* parameter) const {
    if (_asyncLoad) _asyncLoad();
    ScenePreloads files = g_scenePreloadsEnabled ? getScenePreloads(_number) : ScenePreloads();
    if (g_scenePreloadsEnabled) {
        std::string layout = getParameterLayout(_number, parameter);
        if (!layout.empty()) files.layouts.push_back(std::move(layout));
    }
    if (files.layouts.empty() && files.skeletons.empty() && files.cast.empty()) return _asyncLoad != nullptr;
    QZLayerJsonPreload* preloader = QZLayerJsonPreload::getInstance();
    for (const std::string& layout : files.layouts) preloader->asyncPreload(layout.c_str(), nullptr, nullptr);
    for (const auto& skeleton : files.skeletons)
        preloader->asyncPreloadSpine(skeleton.first.c_str(), skeleton.second.c_str(), nullptr, nullptr);
    if (!files.cast.empty()) preloader->asyncPreloadImages(getAtlasPages(files.cast), nullptr, nullptr);
    return true;
}

std::vector<std::string> PLoader::getAtlasPages(
    const std::vector<std::pair<std::string, std::string>>& skeletons) {
    std::vector<std::string> pages;
    for (const auto& skeleton : skeletons) {
        auto request = std::make_unique<PreloadInfo>();
        request->file = skeleton.first;  // names the skeleton in the reader's log line
        PreloadJsonResourceInfo found(std::move(request));
        QZLayerJsonPreload::parseAtlasFile(skeleton.second.c_str(), &found);
        for (const std::string& page : found.images)
            if (std::find(pages.begin(), pages.end(), page) == pages.end()) pages.push_back(page);
    }
    return pages;
}

std::vector<std::string> PLoader::getPlayPictures(GameNumber number) {
    if (!g_scenePreloadsEnabled) return {};
    const ScenePreloads files = getScenePreloads(number);
    // A plist is small: reading it here for the name of its picture costs less than the picture,
    // which the workers then decode with the others.
    std::vector<std::string> pictures = files.pictures;
    for (const std::string& particle : files.particles) {
        const std::string picture = engine::ParticleSystem::getTextureFileOf(particle);
        if (!picture.empty() && std::find(pictures.begin(), pictures.end(), picture) == pictures.end())
            pictures.push_back(picture);
    }
    return pictures;
}

std::vector<std::string> PLoader::getSharedPictures() {
    std::vector<std::string> pictures;
    // A cell or menu shows its frame's picture with "_l" before the extension while selected.
    for (const char* frame : {ScrollLayer::kFrameFile, ScrollItem::kFrameFile, ScrollMenuItem::kMenuFrameFile,
                              ScrollDoubleLayer::kMenuFrameFile}) {
        pictures.emplace_back(frame);
        pictures.push_back(QZUtils::addFileSuffix(frame, "_", "l"));
    }
    for (const char* file :
         {ScrollLayer::kSwitchHiddenFile, ScrollItem::kCancelIconFile, NpcTalking::kSkipFile})
        pictures.emplace_back(file);
    return pictures;
}

void PLoader::preloadPlayFiles(GameNumber number,
                               const std::function<void(const std::string& skeletonFile)>& loaded) {
    if (!g_scenePreloadsEnabled) return;
    const ScenePreloads files = getScenePreloads(number);
    if (files.playSkeletons.empty()) return;
    QZLayerJsonPreload* preloader = QZLayerJsonPreload::getInstance();
    PreloadInfo::Callback done;
    if (loaded) done = [loaded](const std::string& file, void*) { loaded(file); };
    for (const auto& skeleton : files.playSkeletons)
        preloader->asyncPreloadSpine(skeleton.first.c_str(), skeleton.second.c_str(), nullptr, done);
}

void PLoader::setScenePreloadsEnabled(bool enabled) {
    g_scenePreloadsEnabled = enabled;
}

bool PLoader::isScenePreloadsEnabled() {
    return g_scenePreloadsEnabled;
}

bool PLoader::gotoSceneWithParameter(GameNumber number, void* parameter) {
    if (!parameter) return false;
    if (Loading::gotoScene(number, parameter)) return true;
    freeParameter(number, parameter);
    return false;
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
