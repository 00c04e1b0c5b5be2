#pragma once
// The scene registry: one entry per game number with the function that creates the scene and, for
// the few scenes that have one, the function that starts preloading its resources. Each scene's
// source file owns one static PLoader; the first registration of a number wins and later ones are
// dropped. The splash, which is not a numbered scene, has a registration slot of its own.
// Registration may run during static initialisation; lookups run on the main thread.
//
// Every scene also has an entry in one table of the files its set-up reads, which the curtain
// queues on the preloader's workers while it is down, so that the frame that builds the scene
// finds the layouts' pictures decoded and the skeletons read.

#include <functional>
#include <map>
#include <string>
#include <vector>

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

    // What the set-up of the scene `number` reads besides what its own preload function queues:
    // the layouts (the preloader's walk finds their pictures, nested layouts, font pages and
    // skeletons) and the skeletons made in code, each a skeleton file with its atlas; and what
    // its play reads in code later: the pictures of its item lists (icons, frames, the pictures
    // a cell hands out), the effects it emits and, for the scenes that end with the star reward,
    // its dialog's layout and effects.
    struct ScenePreloads {
        std::vector<std::string> layouts;
        std::vector<std::pair<std::string, std::string>> skeletons;
        // The characters the set-up builds in code (the group photo's and the party room's
        // guests and animals), each a skeleton file with its atlas: their atlas pages
        // are queued as one picture batch, and the build reads their skeleton text itself (a
        // fraction of a millisecond each once the pages are decoded). A request each would keep
        // the curtain down some four frames a character, the preloader taking one result a
        // frame and one picture batch at a time. A character of the intro talk that the cast
        // lists too is read with the cast, not among the skeletons.
        std::vector<std::pair<std::string, std::string>> cast;
        std::vector<std::string> pictures;
        // Particle plists: getPlayPictures reads each for its picture.
        std::vector<std::string> particles;
        // The skeletons its item lists hand out, queued by preloadPlayFiles once the scene is
        // built: the preloader takes one result a frame, and waiting for dozens of them would
        // keep the curtain down for seconds.
        std::vector<std::pair<std::string, std::string>> playSkeletons;
    };
    // Empty for a number outside 1 ... 24. A layout whose name depends on the scene parameter
    // (the picture scenes) is not listed: see getParameterLayout.
    static ScenePreloads getScenePreloads(GameNumber number);
    // Names the layout a scene's set-up reads for its scene parameter (the picture scenes, whose
    // layout is the chosen picture's). A scene's source file registers it beside its entry, with a
    // static: `const bool r = PLoader::registerParameterLayout(number, f);`. The first
    // registration of a number wins; false when it was dropped or `layoutOf` is null. The function
    // must not free or keep the parameter.
    using ParameterLayoutFunction = std::string (*)(void* parameter);
    static bool registerParameterLayout(GameNumber number, ParameterLayoutFunction layoutOf);
    // The layout `number`'s set-up reads for `parameter`; empty when none was registered.
    static std::string getParameterLayout(GameNumber number, void* parameter);
    // Queues what the scene's build needs on the preloader: its own preload function when it has
    // one, then the layouts and skeletons of getScenePreloads, the layout of `parameter` (the
    // parameter the change hands to the create function) and the cast's atlas pages. Returns at
    // once; false when there was nothing to run or queue (the preloader is then not made). Main
    // thread.
    bool preload(void* parameter = nullptr) const;
    // The pictures of `number`'s play (its pictures and its effects' pictures), empty while scene
    // preloads are off. The curtain does not wait for them: the preloader goes through its queue
    // one request at a time, and the rooms with many lists came up past the floor. The scene base
    // has them decoded once it has come in and holds them while it runs. Main thread.
    static std::vector<std::string> getPlayPictures(GameNumber number);
    // The atlas page pictures of `skeletons` (each a skeleton file with its atlas), every page
    // once, in the order found; an atlas that cannot be read adds nothing (logged). Main thread.
    static std::vector<std::string> getAtlasPages(
        const std::vector<std::pair<std::string, std::string>>& skeletons);
    // The pictures that the set-up of many scenes shows from code besides the scene base's own
    // interface: the side panels' frames (plain and selected), their switch and cancel icons, and
    // the intro talk's skip button. The application holds those that are cached for the whole run.
    static std::vector<std::string> getSharedPictures();
    // Queues the playSkeletons of `number` on the preloader, unless scene preloads are off; the
    // scene base calls it when the curtain builds it, after the curtain's wait, and holds each
    // skeleton `loaded` names (its JSON file) as it arrives. Main thread.
    static void preloadPlayFiles(
        GameNumber number, const std::function<void(const std::string& skeletonFile)>& loaded = nullptr);
    // Whether preload() queues the files of getScenePreloads, and a scene the pictures it makes
    // later (on by default). Tests that run scene changes on the virtual clock turn it off: the
    // preloader's workers run on real time.
    static void setScenePreloadsEnabled(bool enabled);
    static bool isScenePreloadsEnabled();
    // Frees a scene parameter that the change to `number` took but never handed to the scene's
    // create function: the heap int of the sand-bottle game and show and of the posting scene, the
    // heap pair of the card's cover. Null and the values carried in the pointer itself are left.
    static void freeParameter(GameNumber number, void* parameter);
    // Starts the change to `number` with `parameter`, a heap parameter of a kind freeParameter
    // frees, or null when its allocation failed (then nothing starts). A change that does not
    // start neither uses nor frees it, so it is freed here. Whether the change started.
    static bool gotoSceneWithParameter(GameNumber number, void* parameter);

    // Allocated by the first registration and never freed, so entries registered by other
    // translation units during static initialisation always find it.
    static std::map<GameNumber, PLoader*>* s_loaderMap;

  private:
    GameNumber _number;
    CreateSceneFunction _create;
    AsyncLoadFunction _asyncLoad;
};
