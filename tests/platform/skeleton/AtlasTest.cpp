/*
 * Builds atlases from text and from files in temporary folders, then checks the parsed page and
 * region values, the texture paths requested and the number of pages still held. A fake loader
 * stands in for real pictures: each load records its path and raises a shared counter, each unload
 * lowers it, so leaks and double releases show up as a counter that is not zero. Parsing errors
 * are checked through the null result together with the engine's log. The log settings and file
 * search paths are shared across the process, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "SkeletonFixtures.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "skeleton/Atlas.h"
#include "support/TestPaths.h"

using skel::Atlas;
using skel::AtlasPage;
using skel::AtlasTextureLoader;

namespace {

// Records the paths asked for; every page is 128 x 64 unless the name contains "missing".
AtlasTextureLoader recordingLoader(std::vector<std::string>* paths, int* live) {
    // Both lambdas keep the raw pointers, and unload runs when an atlas is destroyed, so paths and
    // live must outlive every atlas made with this loader.
    AtlasTextureLoader loader;
    loader.load = [paths, live](AtlasPage&, const std::string& path, AtlasTextureLoader::Result& out) {
        paths->push_back(path);
        // A refused page is still recorded in paths but does not raise live, so it must not be
        // unloaded later.
        if (path.find("missing") != std::string::npos) return false;
        ++*live;
        out.rendererObject = live;
        out.width = 128;
        out.height = 64;
        return true;
    };
    loader.unload = [live](void*) { --*live; };
    return loader;
}

}  // namespace

TEST(AtlasTest, ReadsPagesAndRegionsByTheTextRules) {
    // CR before LF dropped, the first page without a leading empty line, whole parts of numbers,
    // negative orig and offset, the second page without "size:".
    const std::string text =
        "first.png\r\nsize: 512.000000, 256.000000\r\nformat: RGBA4444\r\nfilter: Nearest,Linear\r\nrepeat: "
        "xy\r\n"
        "a\r\n  rotate: false\r\n  xy: 256.000000, 128.900000\r\n  size: 128.5, 64\r\n  orig: 128.000000, "
        "-64.000000\r\n"
        "  offset: 0, -64.000000\r\n  index: 3\r\n"
        "b\r\n  rotate: true\r\n  xy: 0, 0\r\n  size: 100, 50\r\n"
        "\r\n"
        "second.png\r\nformat: RGBA8888\r\nc\r\n  xy: 1, 2\r\n  size: 3, 4\r\n";
    // The loader has no callbacks, so page sizes can come only from the text.
    std::unique_ptr<Atlas> atlas = Atlas::createFromText(text, "", AtlasTextureLoader());
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->pages().size(), 2u);
    const AtlasPage& p1 = *atlas->pages()[0];
    EXPECT_EQ(p1.name, "first.png");
    EXPECT_EQ(p1.width, 512);
    EXPECT_EQ(p1.height, 256);
    EXPECT_EQ(p1.format, "RGBA4444");
    EXPECT_EQ(p1.minFilter, AtlasPage::Filter::Nearest);
    EXPECT_EQ(p1.magFilter, AtlasPage::Filter::Linear);
    EXPECT_EQ(p1.uWrap, AtlasPage::Wrap::Repeat);
    EXPECT_EQ(p1.vWrap, AtlasPage::Wrap::Repeat);
    EXPECT_EQ(atlas->pages()[1]->name, "second.png");
    EXPECT_EQ(atlas->pages()[1]->width, 0);  // no size line and no loader

    const skel::AtlasRegion* a = atlas->findRegion("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->page, &p1);
    EXPECT_EQ(a->x, 256);
    // Fractions are cut off, not rounded: 128.9 gives 128 here, and the width 128.5 gives 128
    // below.
    EXPECT_EQ(a->y, 128);
    EXPECT_EQ(a->width, 128);
    EXPECT_EQ(a->height, 64);
    EXPECT_EQ(a->originalWidth, 128);
    EXPECT_EQ(a->originalHeight, -64);
    EXPECT_EQ(a->offsetY, -64);
    EXPECT_EQ(a->index, 3);
    // Uvs are the region's edges divided by the page size: 256 / 512 = 0.5 on the left and (256 +
    // 128) / 512 = 0.75 on the right. Vertically, 128 / 256 = 0.5 and (128 + 64) / 256 = 0.75.
    EXPECT_FLOAT_EQ(a->u, 0.5f);
    EXPECT_FLOAT_EQ(a->v, 0.5f);
    EXPECT_FLOAT_EQ(a->u2, 0.75f);
    EXPECT_FLOAT_EQ(a->v2, 0.75f);

    const skel::AtlasRegion* b = atlas->findRegion("b");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->rotate);
    EXPECT_EQ(b->originalWidth, 100);  // no orig: the region's own size
    EXPECT_EQ(b->index, -1);
    // A rotated region lies height x width in its page.
    EXPECT_FLOAT_EQ(b->u2, 50.0f / 512);
    EXPECT_FLOAT_EQ(b->v2, 100.0f / 256);
    EXPECT_EQ(atlas->findRegion("c")->page, atlas->pages()[1].get());
    EXPECT_EQ(atlas->findRegion("nothing"), nullptr);
}

TEST(AtlasTest, PagesComeFromTheLoaderAndAreReleasedOnce) {
    std::string dir = testing_support::makeTempDir("skel-atlas");
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the atlas reads it.
        std::ofstream(dir + "girl.atlas")
            << skeleton_fixtures::atlasText()
            << "\nsecond.png\nformat: RGBA8888\nx\n  xy: 64, 32\n  size: 64, 32\n";
    }
    std::vector<std::string> paths;
    int live = 0;
    {
        std::unique_ptr<Atlas> atlas =
            Atlas::createFromFile(dir + "girl.atlas", recordingLoader(&paths, &live));
        ASSERT_TRUE(atlas);
        ASSERT_EQ(paths.size(), 2u);
        EXPECT_EQ(paths[0], dir + "girl.png");  // the page folder is the atlas file's folder
        EXPECT_EQ(paths[1], dir + "second.png");
        EXPECT_EQ(live, 2);
        // The picture's pixel size wins over the "size:" line; uvs follow it.
        EXPECT_EQ(atlas->pages()[0]->width, 128);
        EXPECT_EQ(atlas->pages()[0]->rendererObject, &live);
        // second.png has no size line, so these uvs depend on the loader's 128 x 64: 64 / 128 =
        // 0.5 and (32 + 32) / 64 = 1.
        EXPECT_FLOAT_EQ(atlas->findRegion("x")->u, 0.5f);
        EXPECT_FLOAT_EQ(atlas->findRegion("x")->v2, 1.0f);
    }
    // The atlas went out of scope just above. A page released twice would make this negative, a
    // forgotten one positive.
    EXPECT_EQ(live, 0);

    // Text atlases keep page names as written when the folder is "".
    paths.clear();
    std::unique_ptr<Atlas> fromText =
        Atlas::createFromText("\n_slotTextureKey_\nformat: RGBA8888\nq\n  xy: 0, 0\n  size: 2, 2\n", "",
                              recordingLoader(&paths, &live));
    ASSERT_TRUE(fromText);
    EXPECT_EQ(paths, std::vector<std::string>{"_slotTextureKey_"});
}

TEST(AtlasTest, BadInputGivesNullAndALogLine) {
    // The errors are expected, so they stay off the console. This test uses EXPECT throughout, so
    // a failed check still reaches the line that turns the echo back on.
    engine::Log::setEchoToStderr(false);
    std::vector<std::string> paths;
    int live = 0;
    struct Case {
        const char* what;
        std::string text;
        const char* log;
    };
    const Case cases[] = {
        {"missing page picture", "\nok.png\na\n  xy: 0, 0\n\nmissing.png\nb\n  xy: 0, 0\n",
         "cannot load page picture"},
        {"one number for a pair", "\nok.png\na\n  xy: 5\n", "expected two numbers"},
        {"no page", "\n\n\n", "no page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a message left by the previous case could satisfy the check.
        engine::Log::clear();
        EXPECT_EQ(Atlas::createFromText(c.text, "", recordingLoader(&paths, &live)), nullptr);
        EXPECT_TRUE(engine::Log::contains(c.log));
        EXPECT_EQ(live, 0);  // pages loaded before the failure are released
    }
    engine::Log::clear();
    EXPECT_EQ(Atlas::createFromFile("/nonexistent/dir/x.atlas", AtlasTextureLoader()), nullptr);
    EXPECT_TRUE(engine::Log::contains("/nonexistent/dir/x.atlas"));
    engine::Log::setEchoToStderr(true);
}

TEST(AtlasTest, FilesResolveThroughTheEngineAndPagesKeepTheGivenFolder) {
    std::string dir = testing_support::makeTempDir("skel-resolve");
    ASSERT_TRUE(engine::FileUtils::getInstance()->createDirectory(dir + "extra/game/skeleton"));
    std::ofstream(dir + "extra/game/skeleton/girl.atlas") << skeleton_fixtures::atlasText();
    // An asset name as the game gives it, found through a search path in another folder.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Saved here and restored before the ASSERT below, whose early return would otherwise leave
    // later tests with the changed search path.
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->setSearchPaths({dir + "extra/"});
    std::vector<std::string> paths;
    int live = 0;
    std::unique_ptr<Atlas> atlas =
        Atlas::createFromFile("game/skeleton/girl.atlas", recordingLoader(&paths, &live));
    files->setSearchPaths(searchPaths);
    ASSERT_TRUE(atlas);
    // The page path is built from the name passed in, not from the folder where the atlas was
    // actually found.
    EXPECT_EQ(paths, std::vector<std::string>{"game/skeleton/girl.png"});
}
