#include "game/shell/PLoader.h"

// Zero-initialised before any dynamic initialisation, so a registration from another translation
// unit that runs first still sees "no map yet" rather than garbage.
std::map<GameNumber, PLoader*>* PLoader::s_loaderMap = nullptr;

namespace {
PLoader::CreateSplashFunction g_splashCreator = nullptr;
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
