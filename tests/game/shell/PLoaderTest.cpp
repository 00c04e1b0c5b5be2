// The scene registry as the scenes fill it at load time, and the short names of the game numbers.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/base/Log.h"
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"

namespace {

// The bodies do not matter: the tests compare only the addresses, so the pointer a loader returns
// shows which registration it came from.
engine::Node* createA(void*) {
    return nullptr;
}
engine::Node* createB(void*) {
    return nullptr;
}
// Two distinct preload functions, so a replaced entry could be told from the kept one by its
// address.
void preloadA() {}
void preloadB() {}

// One static entry per scene, as each scene's source file holds; the four scenes with a preload
// step give one.
#define SCENE_ENTRY(n, preload) PLoader g_loader##n(static_cast<GameNumber>(n), createA, preload)
// These objects have static storage and are constructed before the tests run, so the tests find
// the registry already filled and need no setup.
SCENE_ENTRY(1, preloadA);
SCENE_ENTRY(2, nullptr);
SCENE_ENTRY(3, nullptr);
SCENE_ENTRY(4, nullptr);
SCENE_ENTRY(5, nullptr);
SCENE_ENTRY(6, nullptr);
SCENE_ENTRY(7, nullptr);
SCENE_ENTRY(8, preloadA);
SCENE_ENTRY(9, nullptr);
SCENE_ENTRY(10, nullptr);
SCENE_ENTRY(11, nullptr);
SCENE_ENTRY(12, preloadA);
SCENE_ENTRY(13, nullptr);
SCENE_ENTRY(14, nullptr);
SCENE_ENTRY(15, nullptr);
SCENE_ENTRY(16, nullptr);
SCENE_ENTRY(17, nullptr);
SCENE_ENTRY(18, nullptr);
SCENE_ENTRY(19, nullptr);
SCENE_ENTRY(20, nullptr);
SCENE_ENTRY(21, nullptr);
SCENE_ENTRY(22, nullptr);
SCENE_ENTRY(23, nullptr);
SCENE_ENTRY(24, preloadA);
#undef SCENE_ENTRY

TEST(PLoaderTest, EveryNumberIsRegisteredOnceWithPreloadOnlyForFourScenes) {
    const std::set<int> withPreload = {1, 8, 12, 24};
    // For each number, membership in the set must agree with having a preload function: 8 is in
    // the set and needs a non-null selector, 9 is not and needs null.
    for (int n = GameNumberFirst; n <= GameNumberLast; ++n) {
        PLoader* loader = PLoader::getLoader(static_cast<GameNumber>(n));
        ASSERT_NE(loader, nullptr) << n;
        EXPECT_EQ(loader->getGameNumber(), n);
        EXPECT_EQ(loader->getCreateSceneSelector(), &createA) << n;
        EXPECT_EQ(loader->getAsyncLoadSceneSelector() != nullptr, withPreload.count(n) == 1) << n;
    }
    // 0 and 25 lie just outside the registered range 1 to 24. An unknown number must give null
    // rather than a default loader.
    for (int n : {0, 25, -1, 1000}) EXPECT_EQ(PLoader::getLoader(static_cast<GameNumber>(n)), nullptr) << n;
}

TEST(PLoaderTest, LaterRegistrationOfANumberIsDropped) {
    PLoader* first = PLoader::getLoader(GameP002);
    // Static, like the scene entries, so the object outlives the test. Both of its functions
    // differ from those registered for this number, so an overwrite would show in the selectors
    // below as well as in the loader's address.
    static PLoader again(GameP002, createB, preloadB);
    EXPECT_EQ(PLoader::getLoader(GameP002), first);
    EXPECT_EQ(first->getCreateSceneSelector(), &createA);
    EXPECT_EQ(first->getAsyncLoadSceneSelector(), nullptr);
    EXPECT_EQ(PLoader::s_loaderMap->size(), 24u);
}

TEST(CommonGameNameTest, NamesAndFallbacks) {
    const struct {
        int number;
        const char* name;
    } cases[] = {
        {1, "P001Welcome"},  {4, "P003TakePhotoes"}, {5, "P004Sclect"},
        {11, "P007Makeup"},  {19, "P011Draw"},       {20, "P020"},
        {21, "P012cakepop"}, {22, "P012cakeshow"},   {24, "P014Main"},
        {0, "P000"},         {123, "P123"},          {1234, "P1234"},
    };
    // The fallback is P and the number padded to at least three digits: 0 gives P000, while 1234
    // keeps all four digits.
    for (const auto& c : cases)
        EXPECT_EQ(Common::getGameName(static_cast<GameNumber>(c.number)), c.name) << c.number;
    // Checked after the lookups of 0, 123 and 1234, so it also shows that asking for an unknown
    // number adds no row.
    EXPECT_EQ(Common::s_gameNamesMap.size(), 23u);
}

TEST(CommonGameNameTest, ReverseLookup) {
    const struct {
        const char* name;
        int number;
    } cases[] = {
        {"P004Sclect", 5}, {"P014Main", 24},  {"P001Welcome", 1}, {"P020", 20},
        {"Pxyz", 0},       {"P004sclect", 4}, {"X7", 7},          {"P", 0},
    };
    // A full name wins over its digits: P004Sclect gives 5. With a small s the name no longer
    // matches, and the digits 004 give 4. X7 gives 7, so the fallback does not insist on a leading
    // P, and a name without digits gives 0.
    for (const auto& c : cases) EXPECT_EQ(Common::getGameNumber(c.name), c.number) << c.name;

    // Emptied first, so the message looked for below can only come from the two calls that follow.
    engine::Log::clear();
    EXPECT_EQ(Common::getGameNumber(""), 0);
    EXPECT_EQ(Common::getGameNumber(nullptr), 0);
    EXPECT_TRUE(engine::Log::contains("empty game name"));
}

}  // namespace
