// The kept layout trees: a layout built from a kept tree is the layout parsed anew, a text that
// changed since is parsed again, and the bound and the releases drop only what nobody holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "LayoutTestFixture.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayoutTreeCache.h"

namespace {

QZLayoutTreeCache* cache() {
    return QZLayoutTreeCache::getInstance();
}

// What the preloader's tick hands over for `file`.
bool keep(const std::string& file) {
    std::string path;
    uint64_t hash = 0;
    size_t size = 0;
    skel::JsonPtr tree = QZLayerJson::parseJsonFile(file.c_str(), &path, &hash, &size);
    return tree && cache()->put(path, std::move(tree), hash, size);
}

// The cache counts the text a tree was parsed from, which the tests give as they please.
skel::JsonPtr smallTree() {
    return skel::JsonPtr(skel::Json::parse("{}"));
}

// Every registered node: name, kind, place, size and look, in registration order.
std::vector<std::string> describe(QZLayerJson* layout) {
    std::vector<std::string> lines;
    for (int i = 0; i < layout->getSubNodeCount(); ++i) {
        engine::Node* node = layout->getSubNodeByIndex(i);
        char line[256];
        std::snprintf(line, sizeof line, "%s %s %.2f,%.2f %.2fx%.2f s%.3f r%.2f o%d z%d v%d",
                      layout->getSubKeyByIndex(i), typeid(*node).name(), node->getPositionX(),
                      node->getPositionY(), node->getContentSize().width, node->getContentSize().height,
                      node->getScaleX(), node->getRotation(), node->getOpacity(), node->getLocalZOrder(),
                      node->isVisible() ? 1 : 0);
        lines.emplace_back(line);
    }
    return lines;
}

using QZLayoutTreeCacheTest = LayoutTest;

TEST_F(QZLayoutTreeCacheTest, ALayoutBuiltFromAKeptTreeIsTheLayoutParsedAnew) {
    for (const char* file : {"game/json/p007.json", "game/json/savealbum.json", "game/json/loading.json"}) {
        SCOPED_TRACE(file);
        cache()->clear();
        QZLayerJson* parsed = show(QZLayerJson::create(file));
        ASSERT_NE(parsed, nullptr);
        ASSERT_TRUE(keep(file));
        const QZLayoutTreeCache::Tree kept = QZLayerJson::readSharedJson(file);
        EXPECT_EQ(kept, QZLayerJson::readSharedJson(file)) << "the kept tree is not the one read";
        const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(file);
        EXPECT_EQ(cache()->find(path, 0, 0), nullptr) << "a stamp of another text finds the tree";
        QZLayerJson* built = show(QZLayerJson::create(file));
        QZLayerJson* again = show(QZLayerJson::create(file));  // one tree serves every build
        ASSERT_NE(built, nullptr);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(describe(built), describe(parsed));
        EXPECT_EQ(describe(again), describe(parsed));
        EXPECT_GT(parsed->getSubNodeCount(), 0);
        EXPECT_EQ(cache()->getTreeCount(), 1u);
    }
}

TEST_F(QZLayoutTreeCacheTest, ATextChangedSinceItWasKeptIsParsedAgain) {
    const std::string layout = R"({"Content": {"Content": {"ObjectData": {"ctype": "GameLayerObjectData",
        "Name": "Layer", "Children": [{"ctype": "SpriteObjectData", "Name": "%s"}]}}}})";
    auto text = [&layout](const char* name) {
        std::string t = layout;
        t.replace(t.find("%s"), 2, name);
        return t;
    };
    const std::string file = writeFile("changing.json", text("before"));
    ASSERT_TRUE(keep(file));
    QZLayerJson* first = show(QZLayerJson::create(file.c_str()));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->getSubNode("before"), nullptr);

    writeFile("changing.json", text("after!"));  // the same length: the hash tells them apart
    QZLayerJson* second = show(QZLayerJson::create(file.c_str()));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getSubNode("before"), nullptr);
    EXPECT_NE(second->getSubNode("after!"), nullptr);

    writeFile("changing.json", "{ damaged");
    EXPECT_EQ(QZLayerJson::create(file.c_str()), nullptr);
}

TEST_F(QZLayoutTreeCacheTest, ReleasingDropsOnlyTheTreesNobodyUsesOrHolds) {
    ASSERT_TRUE(cache()->put("/a", smallTree(), 1, 10));
    ASSERT_TRUE(cache()->put("/b", smallTree(), 2, 20));
    ASSERT_TRUE(cache()->put("/c", smallTree(), 3, 30));
    EXPECT_EQ(cache()->getTextBytes(), 60u);
    QZLayoutTreeCache::Tree reading = cache()->find("/a", 1, 10);
    ASSERT_NE(reading, nullptr);
    {
        QZLayoutTreeCache::Hold held("/b");
        auto laterHeld = std::make_unique<QZLayoutTreeCache::Hold>("/d");  // held before it comes
        cache()->releaseUnused();
        EXPECT_TRUE(cache()->contains("/a"));
        EXPECT_TRUE(cache()->contains("/b"));
        EXPECT_FALSE(cache()->contains("/c"));
        EXPECT_EQ(cache()->getTextBytes(), 30u);

        ASSERT_TRUE(cache()->put("/d", smallTree(), 4, 40));
        cache()->releaseUnused();
        EXPECT_TRUE(cache()->contains("/d"));
        laterHeld.reset();
        cache()->releaseUnused();
        EXPECT_FALSE(cache()->contains("/d"));
    }
    reading.reset();
    cache()->releaseUnused();
    EXPECT_EQ(cache()->getTreeCount(), 0u);
    EXPECT_EQ(cache()->getTextBytes(), 0u);

    EXPECT_FALSE(cache()->put("", smallTree(), 1, 1));
    EXPECT_FALSE(cache()->put("/e", nullptr, 1, 1));

    // Switched off, the cache lets go of what it kept and keeps nothing more.
    ASSERT_TRUE(cache()->put("/f", smallTree(), 1, 1));
    cache()->setEnabled(false);
    EXPECT_EQ(cache()->getTreeCount(), 0u);
    EXPECT_FALSE(cache()->put("/f", smallTree(), 1, 1));
    cache()->setEnabled(true);
    EXPECT_TRUE(cache()->put("/f", smallTree(), 1, 1));
}

TEST_F(QZLayoutTreeCacheTest, PastTheBoundTheOldestUnheldTreesGoFirst) {
    const size_t third = QZLayoutTreeCache::kMaxTextBytes / 3;
    ASSERT_TRUE(cache()->put("/old", smallTree(), 1, third));
    ASSERT_TRUE(cache()->put("/held", smallTree(), 2, third));
    ASSERT_TRUE(cache()->put("/young", smallTree(), 3, third));
    QZLayoutTreeCache::Hold held("/held");

    ASSERT_TRUE(cache()->put("/new", smallTree(), 4, third));
    EXPECT_FALSE(cache()->contains("/old"));
    EXPECT_TRUE(cache()->contains("/held"));
    EXPECT_TRUE(cache()->contains("/young"));
    EXPECT_LE(cache()->getTextBytes(), QZLayoutTreeCache::kMaxTextBytes);

    // Kept again, a tree replaces the earlier one of its file and counts once.
    ASSERT_TRUE(cache()->put("/young", smallTree(), 5, third));
    EXPECT_EQ(cache()->find("/young", 3, third), nullptr);
    EXPECT_NE(cache()->find("/young", 5, third), nullptr);
    EXPECT_EQ(cache()->getTextBytes(), 3 * third);

    // What cannot fit beside the held and the used trees is not kept, and a text past the bound
    // never is.
    QZLayoutTreeCache::Tree reading = cache()->find("/new", 4, third);
    QZLayoutTreeCache::Tree readingToo = cache()->find("/young", 5, third);
    EXPECT_FALSE(cache()->put("/more", smallTree(), 6, third + 1));
    EXPECT_FALSE(cache()->put("/huge", smallTree(), 7, QZLayoutTreeCache::kMaxTextBytes + 1));
    EXPECT_EQ(cache()->getTreeCount(), 3u);
}

}  // namespace
