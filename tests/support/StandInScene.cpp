/*
 * Lets a game number chosen at run time open a scene built from the fixture layout. The loader
 * registry holds plain create functions without a number argument, so the number is baked into a
 * template instance and creatorFor() picks the matching one. registerFor() fills only an unused
 * number, while Override swaps the registry entry and puts it back.
 */
#include "support/StandInScene.h"

#include <utility>

#include "game/shell/PLoader.h"

namespace testing_support {

template <int N>
engine::Node* StandInScene::create(void* parameter) {
    // The number is known before init, which builds the number's interface (the hub has none of
    // the game buttons).
    auto* scene = new (std::nothrow) StandInScene();
    if (!scene) return nullptr;
    scene->_number = static_cast<GameNumber>(N);
    scene->_sceneParameter = parameter;
    scene->autorelease();
    if (!scene->init()) return nullptr;
    return scene;
}

bool StandInScene::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    return true;
}

namespace {

// The fold compares `number` with every N + 1, so the sequence 0 to GameNumberLast - 1 covers the
// numbers 1 to GameNumberLast. For number 3 only N = 2 matches and create<3> is returned; a number
// outside the range leaves null.
template <int... N>
PLoader::CreateSceneFunction creatorFor(int number, std::integer_sequence<int, N...>) {
    PLoader::CreateSceneFunction found = nullptr;
    ((found = (number == N + 1) ? &StandInScene::template create<N + 1> : found), ...);
    return found;
}

}  // namespace

bool StandInScene::registerFor(GameNumber number) {
    if (PLoader::getLoader(number)) return isRegisteredFor(number);
    PLoader::CreateSceneFunction create =
        creatorFor(static_cast<int>(number), std::make_integer_sequence<int, GameNumberLast>());
    if (!create) return false;
    new PLoader(number, create, nullptr);  // the registry keeps it for the run
    return isRegisteredFor(number);
}

bool StandInScene::isRegisteredFor(GameNumber number) {
    PLoader* loader = PLoader::getLoader(number);
    return loader && loader->getCreateSceneSelector() &&
           loader->getCreateSceneSelector() ==
               creatorFor(static_cast<int>(number), std::make_integer_sequence<int, GameNumberLast>());
}

StandInScene::Override::Override(GameNumber number) : _number(number) {
    PLoader::CreateSceneFunction create =
        creatorFor(static_cast<int>(number), std::make_integer_sequence<int, GameNumberLast>());
    if (!create) return;
    _previous = PLoader::getLoader(number);
    _standIn = std::make_unique<PLoader>(number, create, nullptr);  // registers when none was
    (*PLoader::s_loaderMap)[number] = _standIn.get();
}

// Members are destroyed after this body, so the map stops pointing at _standIn before it is freed.
StandInScene::Override::~Override() {
    if (!_standIn || !PLoader::s_loaderMap) return;
    if (_previous)
        (*PLoader::s_loaderMap)[_number] = _previous;
    else
        PLoader::s_loaderMap->erase(_number);
}

}  // namespace testing_support
