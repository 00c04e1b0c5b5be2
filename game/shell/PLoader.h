#pragma once
// The scene registry: one entry per game number with the function that creates the scene and, for
// the few scenes that have one, the function that starts preloading its resources. Each scene's
// source file owns one static PLoader; the first registration of a number wins and later ones are
// dropped. The splash, which is not a numbered scene, has a registration slot of its own.
// Registration may run during static initialisation; lookups run on the main thread.

#include <map>

#include "game/shell/GameNumber.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

class PLoader {
  public:
    // Builds the scene node (a layer the curtain adds to the running engine scene) for a scene
    // parameter that may be null; the node comes back autoreleased, or null when the scene failed.
    using CreateSceneFunction = engine::Node* (*)(void* parameter);
    // Queues the scene's resources on the asynchronous loaders; returns at once.
    using AsyncLoadFunction = void (*)();
    // Builds the first engine scene of a launch (autoreleased).
    using CreateSplashFunction = engine::Scene* (*)();

    // Registers this entry under `number` unless the number already has one. The entry must live
    // as long as the registry uses it (a static object, or one that is never freed).
    PLoader(GameNumber number, CreateSceneFunction create, AsyncLoadFunction asyncLoad);
    PLoader(const PLoader&) = delete;
    PLoader& operator=(const PLoader&) = delete;

    // The entry registered under `number`, or null when nobody registered it.
    static PLoader* getLoader(GameNumber number);

    GameNumber getGameNumber() const { return _number; }
    CreateSceneFunction getCreateSceneSelector() const { return _create; }
    // Null for the scenes without a preload step.
    AsyncLoadFunction getAsyncLoadSceneSelector() const { return _asyncLoad; }

    // The splash slot: the first non-null registration wins; false when it was dropped. The
    // splash's source file registers with a static: `const bool r = PLoader::registerSplash(f);`.
    static bool registerSplash(CreateSplashFunction create);
    // Null until a splash was registered.
    static CreateSplashFunction getSplashCreator();

    // Allocated by the first registration and never freed, so entries registered by other
    // translation units during static initialisation always find it.
    static std::map<GameNumber, PLoader*>* s_loaderMap;

  private:
    GameNumber _number;
    CreateSceneFunction _create;
    AsyncLoadFunction _asyncLoad;
};
