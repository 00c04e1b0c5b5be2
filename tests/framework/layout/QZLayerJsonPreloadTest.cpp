// The layout preloader with its two real worker threads, driven frame by frame: what the walkers
// of both dialects collect from the pack's layouts, atlas pages, the order of callback and
// notifications, pictures asked for alone, nested layouts, the skeleton phase, the task count,
// batches one at a time, releases while requests run, and damaged input that still completes with
// a log line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LayoutTestFixture.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/input/EventCustom.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/FileUtilsDelegate.h"
#include "framework/layout/PreloadJsonResourceInfo.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/layout/QZLayoutTreeCache.h"
#include "framework/skeleton/QZSkeletonData.h"

namespace {

QZLayerJsonPreload* preloader() {
    return QZLayerJsonPreload::getInstance();
}

engine::TextureCache* textures() {
    return engine::TextureCache::getInstance();
}

// Records the thread of every whole-file read, by the file's name (thread-safe).
class ReadThreads : public engine::FileUtilsDelegate {
  public:
    // Shared between the delegate and the test: the delegate itself is handed over to FileUtils,
    // so the test keeps its own reference to the log and reads the entries from there. Whoever
    // touches `reads` must hold the mutex, because worker threads append to it while the test
    // runs.
    struct Log {
        std::mutex mutex;
        std::vector<std::pair<std::string, std::thread::id>> reads;
    };
    explicit ReadThreads(std::shared_ptr<Log> log) : _log(std::move(log)) {}
    bool readFile(const std::string& fullPath, std::vector<unsigned char>& out) override {
        {
            // The lock covers just the append and is dropped before the disk read below, so two
            // workers reading at the same time are not forced to take turns.
            std::lock_guard<std::mutex> guard(_log->mutex);
            // Keeps the part after the last slash: "fixtures/skeleton/girl.json" is logged as
            // "girl.json". A path without a slash is logged whole, since npos + 1 wraps round to
            // 0.
            _log->reads.emplace_back(fullPath.substr(fullPath.rfind('/') + 1), std::this_thread::get_id());
        }
        return engine::FileUtils::readFileFromDisk(fullPath, out);
    }

  private:
    std::shared_ptr<Log> _log;
};

// Fixture for the preloader tests. Two listeners write down each start and completion
// notification, and the tests assert on these records after stepping frames. The recorded members
// have no lock, so they rely on notifications and callbacks arriving on the thread that steps the
// frames.
class QZLayerJsonPreloadTest : public LayoutTest {
  protected:
    void SetUp() override {
        // Made once for the process (it is never freed), before the leak check counts objects.
        preloader();
        LayoutTest::SetUp();
        // The listeners capture `this` but are registered with the Director's dispatcher, so
        // TearDown has to take them out before the fixture object is destroyed.
        engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        dispatcher->addCustomEventListener(QZLayerJsonPreload::kStartNotification,
                                           [this](engine::EventCustom* e) {
                                               events.push_back("start");
                                               starts.push_back(e->getUserData());
                                               ++counter;
                                           });
        dispatcher->addCustomEventListener(QZLayerJsonPreload::kCompleteNotification,
                                           [this](engine::EventCustom* e) {
                                               events.push_back("complete");
                                               completions.push_back(e->getUserData());
                                               // Fires whenever starts and completions balance.
                                               // With a nested layout the counter goes 1 (outer
                                               // starts), 2 (nested starts), 1, 0, so the hook runs
                                               // at the second completion, not the first. Requests
                                               // that do not overlap reach 0 after each one. An
                                               // unset hook is skipped.
                                               if (--counter == 0 && onAllComplete) onAllComplete();
                                           });
    }

    void TearDown() override {
        // Nothing may be left for the next test: the workers and the singleton outlive it.
        EXPECT_TRUE(stepUntil([] { return preloader()->isIdle(); }));
        EXPECT_EQ(counter, 0) << "a request started and never completed";
        // Has to come after the wait for idle: until then a worker may still be inside the
        // delegate's readFile.
        engine::FileUtils::setDelegate(nullptr);
        engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        dispatcher->removeCustomEventListeners(QZLayerJsonPreload::kStartNotification);
        dispatcher->removeCustomEventListeners(QZLayerJsonPreload::kCompleteNotification);
        LayoutTest::TearDown();
    }

    // Steps frames until `done` holds, at most `maxFrames`; the workers get a millisecond of real
    // time per frame.
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 5000) {
        // The condition is tested before the first frame, so one that already holds costs no
        // frame. `done` runs once per frame, and some tests rely on that by measuring or releasing
        // things inside it. With the default limit the wait lasts at least five seconds of real
        // time before it gives up.
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (done()) return true;
            stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Looks once more, so that a condition made true by the very last frame still counts.
        return done();
    }
    // `count` is the total since the test began, not the number still to come: after one finished
    // request, the wait for the next one passes 2.
    bool stepUntilCompleted(size_t count) {
        return stepUntil([this, count] { return completions.size() >= count; });
    }

    // Builds the result object that the static parse functions fill, with a request that carries
    // nothing but a file name. The result takes ownership of the request.
    static std::unique_ptr<PreloadJsonResourceInfo> resultFor(const std::string& file) {
        auto request = std::make_unique<PreloadInfo>();
        request->file = file;
        return std::make_unique<PreloadJsonResourceInfo>(std::move(request));
    }
    // What the walk of `file` (either dialect) collects, walked here on the test's thread.
    static std::unique_ptr<PreloadJsonResourceInfo> walk(const std::string& file) {
        auto info = resultFor(file);
        // Calls the walk directly, without queue or worker, so these tests need no frames and post
        // no notifications.
        QZLayerJsonPreload::parseJson(info.get());
        return info;
    }

    // A second-dialect layout around the node objects `children` of a plain root.
    std::string layout2(const std::string& name, const std::string& children,
                        const std::string& timelines = "") {
        // The pieces are pasted together as text. `children` is a comma-separated list of node
        // objects, and an empty string gives a root without children. The four closing braces at
        // the end match ObjectData, the inner Content, the outer Content and the document.
        std::string text = R"({"Content": {"Content": {)";
        // Without timelines the "Animation" member is left out altogether instead of being written
        // with an empty list.
        if (!timelines.empty())
            text += R"("Animation": {"Duration": 10, "Timelines": [)" + timelines + "]}, ";
        text += R"("ObjectData": {"ctype": "GameLayerObjectData", "Name": "Layer", "Children": [)" +
                children + "]}}}}";
        return writeFile(name, text);
    }
    // `more` holds further members without a leading comma, for example `"LayoutOnly": true`.
    // Paths go into the JSON unescaped, so they must not contain quotes or backslashes.
    static std::string sprite(const std::string& file, const std::string& more = "") {
        return R"({"ctype": "SpriteObjectData", "Name": "s", "FileData": {"Path": ")" + file + "\"}" +
               (more.empty() ? "" : ", " + more) + "}";
    }
    static std::string nested(const std::string& file) {
        return R"({"ctype": "ProjectNodeObjectData", "Name": "n", "FileData": {"Path": ")" + file + "\"}}";
    }

    // Writes a real 2 by 2 picture, four opaque red pixels of four bytes each, which gives the 16
    // bytes below. The returned full path goes into the layouts and is also the key under which
    // the tests look the texture up.
    std::string picture(const std::string& name) {
        auto* image = new engine::Image();
        const unsigned char px[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
        image->initWithRawData(px, 2, 2, false);
        EXPECT_TRUE(image->saveToFile(dir + name, false));
        // Gives up the reference that `new` created; the fixture's leak check counts engine
        // objects.
        image->release();
        return dir + name;
    }

    std::vector<std::string> events;  // "start", "callback", "complete" in arrival order
    // The user data pointer of each notification, in order of arrival. Requests made without user
    // data show up as nullptr, which is how the tests tell a nested request from the one they made
    // themselves.
    std::vector<void*> starts, completions;
    int counter = 0;  // what a scene changer counts: starts minus completions
    std::function<void()> onAllComplete;
};

using Images = std::set<std::string>;

// Compares complete sets, so a picture too many fails just as a missing one does. Pictures named
// by a layout are collected under the path the layout gives, while the one found through a
// particle plist comes back as a full path.
TEST_F(QZLayerJsonPreloadTest, WalksThePackLayoutsOfBothDialects) {
    const std::string girlJson = "fixtures/skeleton/girl.json", girlAtlas = "fixtures/skeleton/girl.atlas";
    {
        SCOPED_TRACE("second dialect, every node kind");
        auto info = walk("fixtures/layouts/kinds2.json");
        // The particle system's picture is named by its plist, beside it.
        const std::string snow =
            engine::FileUtils::getInstance()->fullPathForFilename("fixtures/particles/endless.png");
        EXPECT_EQ(
            info->images,
            (Images{"fixtures/layouts/btn.png", "fixtures/layouts/btn_d.png", "fixtures/layouts/btn_p.png",
                    "fixtures/layouts/cell.png", "fixtures/layouts/panel.png", "fixtures/layouts/pic.png",
                    "fixtures/layouts/pic9.png", "fixtures/skeleton/girl.png", "fonts/numbers.png", snow}));
        // Maps each skeleton's JSON file to its atlas. The atlas page's picture, girl.png, is in
        // the image set above as well, so the walk reads the atlas to find it.
        EXPECT_EQ(info->skeletons, (std::map<std::string, std::string>{{girlJson, girlAtlas}}));
        // A nested layout is listed by its path in a set of its own, apart from the pictures; the
        // preloader turns it into a request of its own.
        EXPECT_EQ(info->layouts, (Images{"fixtures/layouts/inner2.json"}));
    }
    {
        SCOPED_TRACE("second dialect, texture key frames");
        auto info = walk("fixtures/layouts/timeline2.json");
        EXPECT_EQ(info->images, (Images{"fixtures/layouts/pic.png", "fixtures/layouts/pic_b.png"}));
        EXPECT_EQ(info->layouts, (Images{"fixtures/layouts/inner2.json"}));
    }
    {
        SCOPED_TRACE("first dialect");
        auto info = walk("fixtures/layouts/kinds1.json");
        EXPECT_EQ(info->images,
                  (Images{"fixtures/layouts/btn.png", "fixtures/layouts/btn_d.png",
                          "fixtures/layouts/btn_p.png", "fixtures/layouts/cell.png",
                          "fixtures/layouts/pic.png", "fixtures/skeleton/girl.png", "fonts/numbers.png"}));
        EXPECT_EQ(info->skeletons, (std::map<std::string, std::string>{{girlJson, girlAtlas}}));
        EXPECT_TRUE(info->layouts.empty());
    }
    {
        SCOPED_TRACE("first dialect in sprite-frame mode: the sheet's picture, not the frame names");
        auto info = walk("fixtures/dialog/layout1.json");
        // The sheet contributes one picture however many of its frames the nodes use.
        EXPECT_EQ(info->images, (Images{"fixtures/dialog/sheet1.png", "fixtures/skeleton/girl.png"}));
        EXPECT_EQ(info->skeletons.size(), 1u);
    }
}

TEST_F(QZLayerJsonPreloadTest, PassesOverEditorOnlyNodesAndKindsThatLoadLater) {
    const std::string a = picture("a.png"), b = picture("b.png"), c = picture("c.png");
    // The first sprite and the button share picture a, and the sets collapse such repeats. The
    // button's empty pressed path must not turn into an entry. Of the two timelines only the one
    // for "FileData" names a picture; the "Position" one has none to offer.
    const std::string file = layout2(
        "walk.json",
        sprite(a, R"("Children": [)" + sprite(c) + "]") + "," +
            sprite(b, R"("EditorOnly": true, "Children": [)" + sprite(c) + "]") + "," +
            sprite(b, R"("LayoutOnly": true)") + "," +
            R"({"ctype": "YQSpineObjectData", "Name": "k", "LayoutOnly": true, "JsonFile": {"Path": "fixtures/skeleton/girl.json"}},)"
            R"({"ctype": "ParticleObjectData", "Name": "p", "FileData": {"Path": "fixtures/particles/endless.plist"}},)"
            R"({"ctype": "TextObjectData", "Name": "t", "FontResource": {"Path": "fonts/DejaVuSans.ttf"}},)"
            R"({"ctype": "TextBMFontObjectData", "Name": "f", "LabelBMFontFile_CNB": {"Path": "nofont.fnt"}},)"
            R"({"ctype": "ButtonObjectData", "Name": "btn", "NormalFileData": {"Path": ")" +
            a + R"("}, "PressedFileData": {"Path": ""}},)" + sprite(dir + "missing.png"),
        R"({"ActionTag": 1, "Property": "FileData", "Frames": [{"FrameIndex": 0, "TextureFile": {"Path": ")" +
            b +
            R"("}}]}, {"ActionTag": 1, "Property": "Position", "Frames": [{"FrameIndex": 0, "X": 1, "Y": 1}]})");
    // Cleared right before the walk so that the log check at the end can match only lines the walk
    // wrote.
    engine::Log::clear();
    auto info = walk(file);
    // The editor-only sprite's own picture and its child's, the layout-only sprite and skeleton
    // and labels add nothing; b comes from the texture key frame, c from a child, the last from the
    // particle plist (read for its picture's name).
    const std::string particlePicture =
        engine::FileUtils::getInstance()->fullPathForFilename("fixtures/particles/endless.png");
    EXPECT_EQ(info->images, (Images{a, b, c, particlePicture}));
    EXPECT_TRUE(info->skeletons.empty());
    // A picture that is not there is left out of the set during the walk, and the line names the
    // layout, the picture and the property that asked for it.
    EXPECT_TRUE(
        engine::Log::contains(file + ": picture " + dir + "missing.png (\"FileData\") not found", "QZUtils"));
}

// The plists of a layout's particle systems and of a picture request's particles are read on the
// workers, and their pictures load in the request's batch: the build that emits them then reads
// neither. A missing plist is logged and the request still completes.
TEST_F(QZLayerJsonPreloadTest, ParticlePlistsAreReadOnAWorkerAndTheirPicturesLoadInTheBatch) {
    // A plist kept in memory by an earlier test would spare the preloader the read that this test
    // is about.
    engine::ParticleSystem::purgeCachedFiles();
    auto reads = std::make_shared<ReadThreads::Log>();
    engine::FileUtils::setDelegate(std::make_unique<ReadThreads>(reads));
    const std::string file = layout2(
        "particles.json",
        R"({"ctype": "ParticleObjectData", "Name": "snow", "FileData": {"Path": "fixtures/particles/endless.plist"}})");
    // The missing plist is logged on purpose. Turning the echo off keeps that line out of the test
    // output, while Log::contains still finds it.
    engine::Log::setEchoToStderr(false);
    engine::Log::clear();
    preloader()->asyncPreload(file.c_str(), nullptr, nullptr);
    // A request with neither layout nor pictures, just plists: the pictures they name become its
    // batch.
    preloader()->asyncPreloadImages({}, nullptr, nullptr,
                                    {"fixtures/particles/finite.plist", "absent.plist"});
    ASSERT_TRUE(stepUntilCompleted(2));
    engine::Log::setEchoToStderr(true);
    EXPECT_TRUE(engine::Log::contains("absent.plist: particle file not found"));
    EXPECT_NE(textures()->getTextureForKey("fixtures/particles/endless.png"), nullptr);
    EXPECT_NE(textures()->getTextureForKey("fixtures/particles/finite.png"), nullptr);

    // Taken after the preload and before the build, so that any texture the build adds would show
    // as a difference.
    const size_t cached = textures()->getTextureCount();
    const std::thread::id main = std::this_thread::get_id();
    {
        // Drops the reads made by the preload; what the loop at the end sees are the reads from
        // here on.
        std::lock_guard<std::mutex> guard(reads->mutex);
        reads->reads.clear();
    }
    QZLayerJson* built = show(QZLayerJson::create(file.c_str()));
    ASSERT_NE(built, nullptr);
    ASSERT_NE(built->getSubParticle("snow"), nullptr);
    engine::RefPtr<engine::ParticleSystem> emitted(
        engine::ParticleSystem::create("fixtures/particles/finite.plist"));
    ASSERT_NE(emitted.get(), nullptr);
    EXPECT_EQ(textures()->getTextureCount(), cached) << "no picture decoded by the build";
    std::lock_guard<std::mutex> guard(reads->mutex);
    // Fails just for a plist read on this thread. Other files may be read here, and a plist read
    // on a worker is fine.
    for (const auto& read : reads->reads)
        EXPECT_FALSE(read.first.find(".plist") != std::string::npos && read.second == main)
            << read.first << " read on the main thread";
}

TEST_F(QZLayerJsonPreloadTest, AtlasPagesAreLinesRightAfterAnEmptyLine) {
    picture("p1.png");
    picture("p2.png");
    picture("p3.png");
    // `pages` holds bare names. The atlas names its pages relative to itself, so the loop puts
    // `dir` in front before comparing.
    const struct {
        const char* name;
        std::string text;
        Images pages;
    } cases[] = {
        {"two pages",
         "\np1.png\nsize: 2,2\nformat: RGBA8888\nr\n  xy: 0, 0\n\np2.png\nformat: RGBA8888\n",
         {"p1.png", "p2.png"}},
        {"the first line follows no empty line", "p1.png\nformat: RGBA8888\n\np2.png\n", {"p2.png"}},
        {"line ends of CR LF", "\r\np1.png\r\nformat: RGBA8888\r\n\r\np3.png\r\n", {"p1.png", "p3.png"}},
        {"a last line without a line feed", "\np1.png\n\np2.png", {"p1.png"}},
        {"a page whose picture does not exist", "\nabsent.png\n\np3.png\n", {"p3.png"}},
        {"an empty atlas", "", {}},
    };
    // Traced for "two pages": the leading empty line makes p1.png a page, "size: 2,2" and the
    // lines after it follow non-empty lines and are passed over, then the second empty line makes
    // p2.png a page. With CR LF a line holding just a CR counts as empty, and the CR is cut off
    // the page name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string atlas = writeFile("pages.atlas", c.text);
        // The request's file name is just a filler here: parseAtlasFile gets the atlas path as an
        // argument, and no a.json is written.
        auto info = resultFor("a.json");
        // The result is true even when a page's picture is absent or the atlas is empty, so it
        // must not be taken to mean that pages were found.
        EXPECT_TRUE(QZLayerJsonPreload::parseAtlasFile(atlas.c_str(), info.get()));
        Images expected;
        for (const std::string& page : c.pages) expected.insert(dir + page);
        EXPECT_EQ(info->images, expected);
    }
    auto info = resultFor("a.json");
    engine::Log::clear();
    // An atlas that cannot be read also returns true: it leaves a log line and no images, and the
    // request can go on.
    EXPECT_TRUE(QZLayerJsonPreload::parseAtlasFile((dir + "none.atlas").c_str(), info.get()));
    EXPECT_TRUE(info->images.empty());
    EXPECT_TRUE(engine::Log::contains("atlas " + dir + "none.atlas cannot be read", "QZUtils"));
}

TEST_F(QZLayerJsonPreloadTest, CompletesAfterItsPicturesWithTheCallbackBeforeTheNotification) {
    const std::string a = picture("a.png"), b = picture("b.png");
    // Picture a appears twice in the layout; the texture count of 2 further down shows that it was
    // loaded once.
    const std::string file = layout2("twice.json", sprite(a) + "," + sprite(b) + "," + sprite(a));
    int token = 0;
    std::string calledWith;
    void* dataWith = nullptr;
    preloader()->asyncPreload(file.c_str(), &token, [&](const std::string& f, void* data) {
        events.push_back("callback");
        calledWith = f;
        dataWith = data;
        // Both pictures are cached by now, each loaded once.
        EXPECT_NE(textures()->getTextureForKey(a), nullptr);
        EXPECT_NE(textures()->getTextureForKey(b), nullptr);
    });
    EXPECT_EQ(events, (std::vector<std::string>{"start"}));  // at once, before anything is parsed
    EXPECT_EQ(starts, (std::vector<void*>{&token}));
    // Counts requests whose result has not been taken yet, so it is 1 before any frame has run. It
    // drops when the result is taken, which is earlier than the completion.
    EXPECT_EQ(preloader()->getTaskCount(), 1);
    ASSERT_TRUE(stepUntilCompleted(1));
    EXPECT_EQ(events, (std::vector<std::string>{"start", "callback", "complete"}));
    EXPECT_EQ(calledWith, file);
    EXPECT_EQ(dataWith, &token);
    // Start and completion carry the same user data pointer as the request, so a listener can pair
    // them.
    EXPECT_EQ(completions, (std::vector<void*>{&token}));
    EXPECT_EQ(textures()->getTextureCount(), 2u);

    // Without pictures it completes on its own a few frames later; an empty callback is allowed.
    const std::string empty = layout2("empty.json", "");
    preloader()->asyncPreload(empty.c_str(), nullptr, nullptr);
    stepFrames(1);
    EXPECT_EQ(completions.size(), 1u);  // never within the frame that took the result
    ASSERT_TRUE(stepUntilCompleted(2));
    EXPECT_EQ(completions[1], nullptr);
}

TEST_F(QZLayerJsonPreloadTest, PicturesAskedForAloneLoadInOneBatch) {
    engine::Log::setEchoToStderr(false);
    engine::Log::clear();
    const std::string a = picture("alone.png"), b = picture("other.png");
    int token = 0;
    // A missing picture is passed over with a line naming it; the others still load.
    preloader()->asyncPreloadImages(
        {a, dir + "absent.png", b}, &token, [&](const std::string& file, void* data) {
            events.push_back("callback");
            EXPECT_EQ(file, "");
            EXPECT_EQ(data, &token);
            EXPECT_NE(textures()->getTextureForKey(a), nullptr) << "cached before the callback";
            EXPECT_NE(textures()->getTextureForKey(b), nullptr);
        });
    EXPECT_EQ(starts, (std::vector<void*>{&token}));
    ASSERT_TRUE(stepUntilCompleted(1));
    EXPECT_EQ(events, (std::vector<std::string>{"start", "callback", "complete"}));
    EXPECT_EQ(textures()->getTextureCount(), 2u);
    EXPECT_TRUE(engine::Log::contains("absent.png: picture cannot be found; not preloaded"));
    preloader()->asyncPreloadImages({}, nullptr, nullptr);  // nothing to load: completes all the same
    ASSERT_TRUE(stepUntilCompleted(2));
    // The log has not been cleared since the start of the test, so this covers both requests, the
    // one with pictures and the empty one.
    EXPECT_FALSE(engine::Log::contains("layout file")) << "nothing is read as a layout";
    engine::Log::setEchoToStderr(true);
}

TEST_F(QZLayerJsonPreloadTest, ALayoutsMorePicturesLoadInItsOwnBatch) {
    engine::Log::setEchoToStderr(false);
    engine::Log::clear();
    const std::string own = picture("own.png"), more = picture("more.png");
    const std::string file = layout2("withmore.json", sprite(own));
    int token = 0;
    // `own` is named by the layout and again in the extra list. The texture count of 2 below shows
    // that the two lists are merged into one batch without repeats.
    preloader()->asyncPreload(file.c_str(), &token, nullptr, {more, dir + "gone.png", own});
    EXPECT_EQ(starts, (std::vector<void*>{&token}));
    ASSERT_TRUE(stepUntilCompleted(1));
    EXPECT_EQ(completions, (std::vector<void*>{&token})) << "one request, one completion";
    EXPECT_NE(textures()->getTextureForKey(own), nullptr);
    EXPECT_NE(textures()->getTextureForKey(more), nullptr);
    EXPECT_EQ(textures()->getTextureCount(), 2u);
    EXPECT_TRUE(engine::Log::contains("gone.png: picture cannot be found; not preloaded"));
    engine::Log::setEchoToStderr(true);
}

TEST_F(QZLayerJsonPreloadTest, TakesOneResultPerFrameAndLoadsOneBatchAtATime) {
    std::vector<std::string> files;
    // Three layouts with two pictures each, all different, so a batch is two pictures and the
    // final texture count is 6.
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        files.push_back(layout2("l" + n + ".json",
                                sprite(picture("x" + n + ".png")) + "," + sprite(picture("y" + n + ".png"))));
    }
    for (const std::string& file : files) preloader()->asyncPreload(file.c_str(), nullptr, nullptr);
    EXPECT_EQ(preloader()->getTaskCount(), 3);
    int before = 3;
    bool steady = true;
    // The lambda is a probe that runs once per frame. A task count falling from 3 to 1 between two
    // frames means two results were taken in one frame. More than 2 pending decodes means that a
    // second batch began before the first had ended.
    ASSERT_TRUE(stepUntil([&] {
        const int now = preloader()->getTaskCount();
        if (before - now > 1 || textures()->getPendingAsyncCount() > 2) steady = false;
        before = now;
        return completions.size() == 3;
    }));
    EXPECT_TRUE(steady) << "more than one result in a frame, or two batches at once";
    EXPECT_EQ(textures()->getTextureCount(), 6u);
}

TEST_F(QZLayerJsonPreloadTest, TheFrameThatEndsABatchTakesTheNextResult) {
    // Cached pictures need no decode: each batch ends on the texture cache's next tick, so the
    // frames counted are the preloader's own.
    const std::string a = picture("first.png"), b = picture("second.png");
    // Loads both pictures beforehand, so the two requests below find them cached.
    ASSERT_NE(textures()->addImage(a), nullptr);
    ASSERT_NE(textures()->addImage(b), nullptr);
    preloader()->asyncPreloadImages({a}, nullptr, nullptr);
    preloader()->asyncPreloadImages({b}, nullptr, nullptr);
    // A count of 1 means that the first result has been taken and its batch is under way, while
    // the second request still waits.
    ASSERT_TRUE(stepUntil([] { return preloader()->getTaskCount() == 1; }));
    // Time for a worker to have the second result ready (it only looks a file up).
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int completedAt = -1, takenAt = -1;
    // Both values are noted after the same step, so equal numbers mean the same frame. -1 stands
    // for not seen yet, and the limit of 20 frames ends the loop if one of the two never happens.
    for (int frame = 1; frame <= 20 && (completedAt < 0 || takenAt < 0); ++frame) {
        stepFrames(1);
        if (completedAt < 0 && !completions.empty()) completedAt = frame;
        if (takenAt < 0 && preloader()->getTaskCount() == 0) takenAt = frame;
    }
    ASSERT_GT(completedAt, 0);
    EXPECT_EQ(takenAt, completedAt) << "a frame lost between a batch and the next result";
    ASSERT_TRUE(stepUntilCompleted(2));
}

TEST_F(QZLayerJsonPreloadTest, NestedLayoutsCountBeforeTheLayoutThatHoldsThemCompletes) {
    const std::string outerPicture = picture("outer.png"), innerPicture = picture("inner.png");
    const std::string inner = layout2("inner.json", sprite(innerPicture));
    // The outer layout brings all three kinds of work: a picture of its own, a nested layout with
    // another picture, and a skeleton that has a page and a phase of its own.
    const std::string outer = layout2(
        "outer.json",
        sprite(outerPicture) + "," + nested(inner) + "," +
            R"({"ctype": "YQSpineObjectData", "Name": "girl", "JsonFile": {"Path": "fixtures/skeleton/girl.json"}})");
    // A scene changer counts starts and completions: when the count is back at 0, all is in.
    bool allIn = false;
    // Looks at the caches at the very moment the count returns to 0, as a scene changer would,
    // instead of after the wait, when later work could have filled a gap.
    onAllComplete = [&] {
        allIn = textures()->getTextureForKey(outerPicture) && textures()->getTextureForKey(innerPicture) &&
                textures()->getTextureForKey("fixtures/skeleton/girl.png") &&
                QZSkeletonDataCache::getInstance()->getSkeletonData("fixtures/skeleton/girl.json");
    };
    int token = 0;
    preloader()->asyncPreload(outer.c_str(), &token, nullptr);
    ASSERT_TRUE(stepUntilCompleted(2));
    EXPECT_TRUE(allIn);
    // The outer request starts first with the caller's data. The nested one starts when the outer
    // layout's walk has found it, and carries no user data.
    EXPECT_EQ(starts, (std::vector<void*>{&token, nullptr}));
    EXPECT_EQ(std::count(completions.begin(), completions.end(), &token), 1);
    EXPECT_EQ(std::count(completions.begin(), completions.end(), nullptr), 1);
}

TEST_F(QZLayerJsonPreloadTest, ALayoutThatIncludesItselfIsNotQueuedAgain) {
    // self.json includes loop.json, which includes self.json again.
    const std::string self = dir + "self.json", loop = dir + "loop.json";
    // The first request walks self.json and queues loop.json. The walk of loop.json then meets
    // self.json, its own ancestor, and itself, and refuses both with a log line. That makes two
    // starts and two completions in all.
    layout2("self.json", sprite(picture("s.png")) + "," + nested(loop));
    layout2("loop.json", nested(self) + "," + nested(loop));
    engine::Log::clear();
    preloader()->asyncPreload(self.c_str(), nullptr, nullptr);
    ASSERT_TRUE(stepUntilCompleted(2));
    // Ten more frames give a request queued by mistake the time to show up before the counts are
    // compared.
    stepFrames(10);
    EXPECT_EQ(starts.size(), 2u);
    EXPECT_EQ(completions.size(), 2u);
    EXPECT_TRUE(engine::Log::contains(loop + ": nested layout " + self + " includes itself", "QZUtils"));
    EXPECT_TRUE(engine::Log::contains(loop + ": nested layout " + loop + " includes itself", "QZUtils"));
}

TEST_F(QZLayerJsonPreloadTest, SkeletonsLoadOnAWorkerAfterTheirPagesAreCached) {
    auto reads = std::make_shared<ReadThreads::Log>();
    engine::FileUtils::setDelegate(std::make_unique<ReadThreads>(reads));
    const std::string json = "fixtures/skeleton/girl.json", atlas = "fixtures/skeleton/girl.atlas";
    int token = 0;
    std::vector<std::string> calls;
    // Goes in through the skeleton cache and not the preloader, yet the same start and completion
    // notifications are expected.
    QZSkeletonDataCache::getInstance()->addSkeletonDataAsync(
        json.c_str(), atlas.c_str(), &token, [&](const std::string& f, const std::string& a, void* data) {
            calls.push_back(f + " " + a);
            EXPECT_EQ(data, &token);
            QZSkeletonData* loaded = QZSkeletonDataCache::getInstance()->getSkeletonData(json.c_str());
            // Inside the lambda a failed ASSERT returns just from the callback; the test body
            // carries on.
            ASSERT_NE(loaded, nullptr);
            // The page points at the very texture in the cache, which is possible because the
            // page's picture was decoded before the skeleton was read.
            EXPECT_EQ(loaded->getAtlas()->pages()[0]->rendererObject,
                      textures()->getTextureForKey("fixtures/skeleton/girl.png"));
        });
    EXPECT_EQ(starts, (std::vector<void*>{&token}));
    ASSERT_TRUE(stepUntilCompleted(1));
    EXPECT_EQ(calls, (std::vector<std::string>{json + " " + atlas}));
    EXPECT_EQ(completions, (std::vector<void*>{&token}));  // the skeleton phase posts nothing of its own
    // The worker's reference went with the result, on the main thread: only the cache's is left.
    EXPECT_EQ(QZSkeletonDataCache::getInstance()->getSkeletonData(json.c_str())->getReferenceCount(), 1u);
    {
        // The block ends the lock before the next request. Held any longer, it would stall a
        // worker that logs a read while this thread waits for the completion.
        std::lock_guard<std::mutex> guard(reads->mutex);
        const std::thread::id main = std::this_thread::get_id();
        int skeletonReads = 0;
        for (const auto& read : reads->reads) {
            EXPECT_NE(read.second, main) << read.first << " read on the main thread";
            // Adds 1 for each read of the skeleton's JSON, 0 otherwise; the file must be read
            // exactly once.
            skeletonReads += read.first == "girl.json";
        }
        EXPECT_EQ(skeletonReads, 1);
    }
    // Asked again, it is a cache hit: no callback needed, the data is the same.
    QZSkeletonData* first = QZSkeletonDataCache::getInstance()->getSkeletonData(json.c_str());
    preloader()->asyncPreloadSpine(json.c_str(), atlas.c_str(), nullptr, nullptr);
    ASSERT_TRUE(stepUntilCompleted(2));
    // The same pointer means that the second request did not replace the cached data, so users of
    // the first keep valid data.
    EXPECT_EQ(QZSkeletonDataCache::getInstance()->getSkeletonData(json.c_str()), first);
}

TEST_F(QZLayerJsonPreloadTest, APurgeBeforeTheSkeletonPhaseLeavesItItsPages) {
    // The atlas is read once for its pages, then again in the skeleton phase: that second read is
    // held until the test has purged the texture cache.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        int atlasReads = 0;
        bool open = false;
    };
    class GatedReads : public engine::FileUtilsDelegate {
      public:
        explicit GatedReads(std::shared_ptr<Gate> gate) : _gate(std::move(gate)) {}
        bool readFile(const std::string& fullPath, std::vector<unsigned char>& out) override {
            // Compares the last ten characters, the length of "girl.atlas"; other files pass
            // straight through without touching the gate.
            if (fullPath.size() > 10 && fullPath.compare(fullPath.size() - 10, 10, "girl.atlas") == 0) {
                std::unique_lock<std::mutex> guard(_gate->mutex);
                if (++_gate->atlasReads == 2) {
                    _gate->changed.notify_all();
                    // Waiting gives the mutex back, so the test can read the counter and open the
                    // gate meanwhile. The predicate covers spurious wake-ups and a gate that was
                    // opened before the worker got here.
                    _gate->changed.wait(guard, [this] { return _gate->open; });
                }
            }
            return engine::FileUtils::readFileFromDisk(fullPath, out);
        }

      private:
        std::shared_ptr<Gate> _gate;
    };
    auto gate = std::make_shared<Gate>();
    auto openGate = [gate] {
        std::lock_guard<std::mutex> guard(gate->mutex);
        gate->open = true;
        gate->changed.notify_all();
    };
    engine::FileUtils::setDelegate(std::make_unique<GatedReads>(gate));
    const std::string json = "fixtures/skeleton/girl.json", atlas = "fixtures/skeleton/girl.atlas";
    preloader()->asyncPreloadSpine(json.c_str(), atlas.c_str(), nullptr, nullptr);
    // Polls while stepping frames instead of blocking on the condition variable: the page's
    // texture has to be finished by frames on this thread before the second atlas read can come.
    const bool phaseStarted = stepUntil([gate] {
        std::lock_guard<std::mutex> guard(gate->mutex);
        return gate->atlasReads >= 2;
    });
    // Opens the gate before the ASSERT can leave the test. Otherwise a worker that came to the
    // second read later would wait for good, and TearDown would never see the preloader idle.
    if (!phaseStarted) openGate();
    ASSERT_TRUE(phaseStarted);

    // From here on the log holds what the skeleton phase writes, which is what the last check is
    // about.
    engine::Log::clear();
    textures()->removeUnusedTextures();  // what the curtain's release does
    EXPECT_NE(textures()->getTextureForKey("fixtures/skeleton/girl.png"), nullptr) << "held by the request";
    openGate();
    ASSERT_TRUE(stepUntilCompleted(1));
    QZSkeletonData* loaded = QZSkeletonDataCache::getInstance()->getSkeletonData(json.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getAtlas()->pages()[0]->rendererObject,
              textures()->getTextureForKey("fixtures/skeleton/girl.png"));
    EXPECT_FALSE(engine::Log::contains("neither registered nor in the texture cache"));
}

TEST_F(QZLayerJsonPreloadTest, ReleasesWhileRequestsRunLeaveNothingBehindOnceTheyComplete) {
    // A scene left while its preloads run: the curtain's release drops unused textures and
    // skeleton data in between, and again once the requests are done.
    const std::string file = layout2(
        "left.json",
        sprite(picture("l1.png")) + "," + sprite(picture("l2.png")) + "," +
            R"({"ctype": "YQSpineObjectData", "Name": "girl", "JsonFile": {"Path": "fixtures/skeleton/girl.json"}})");
    // Releases after 0, 1, 2 and 3 frames, so that the purge meets the request at different
    // stages, the first time before any frame has run.
    for (int frames = 0; frames < 4; ++frames) {
        SCOPED_TRACE("released after " + std::to_string(frames) + " frames");
        // Completions add up over the rounds, so each round waits for one more than it found.
        const size_t completedBefore = completions.size();
        preloader()->asyncPreload(file.c_str(), nullptr, nullptr);
        stepFrames(frames);
        textures()->removeUnusedTextures();
        QZSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
        ASSERT_TRUE(stepUntilCompleted(completedBefore + 1));
        EXPECT_TRUE(preloader()->isIdle());
        // Skeleton data goes first here: its atlas pages refer to the cached textures, which
        // become unused once the data is gone. The two zero counts also make the next round load
        // everything afresh.
        QZSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
        textures()->removeUnusedTextures();
        EXPECT_EQ(QZSkeletonDataCache::getInstance()->getSkeletonDataCount(), 0u);
        EXPECT_EQ(textures()->getTextureCount(), 0u);
    }
}

TEST_F(QZLayerJsonPreloadTest, AReleaseOfUnusedTexturesEveryFrameLeavesAPreloadItsPictures) {
    // As a scene's enter and its panels' touches release unused textures while its later
    // preloads run: the pages decoded for a skeleton must still be cached for its phase on the
    // worker, and a picture batch's pictures when its callback runs.
    const std::string json = "fixtures/skeleton/girl.json", atlas = "fixtures/skeleton/girl.atlas";
    const std::string alone = picture("alone.png");
    bool pictureCached = false;
    preloader()->asyncPreloadSpine(json.c_str(), atlas.c_str(), nullptr, nullptr);
    preloader()->asyncPreloadImages({alone}, nullptr, [&](const std::string&, void*) {
        // Noted inside the callback because that is as long as the request protects the picture;
        // nothing else holds it, and a later release may drop it.
        pictureCached = textures()->getTextureForKey(alone) != nullptr;
    });
    // The release is part of the polled condition, so it runs before every frame that the wait
    // steps, not just once.
    ASSERT_TRUE(stepUntil([this] {
        textures()->removeUnusedTextures();
        return completions.size() >= 2;
    }));
    QZSkeletonData* loaded = QZSkeletonDataCache::getInstance()->getSkeletonData(json.c_str());
    ASSERT_NE(loaded, nullptr) << "its pages were released before the worker looked them up";
    EXPECT_NE(loaded->getAtlas()->pages()[0]->rendererObject, nullptr);
    EXPECT_TRUE(pictureCached);
}

TEST_F(QZLayerJsonPreloadTest, DamagedInputStillCompletesWithALogLineNamingTheFile) {
    engine::Log::setEchoToStderr(false);
    const std::string notPng = writeFile("bad.png", "not a picture");
    // Each row gives the input and the log line it must leave, and the files are written while the
    // table is built. The undecodable picture does exist, so it passes the walk and fails later in
    // the batch. The skeleton row shows the atlas name derived from the JSON name: nowhere/x.json
    // gives nowhere/x.atlas.
    const struct {
        const char* name;
        std::string file;
        std::string line;
    } cases[] = {
        {"missing", dir + "absent.json", "absent.json: layout file cannot be read"},
        {"empty", writeFile("empty.json", ""), "empty.json: layout file cannot be read or is empty"},
        {"truncated", writeFile("cut.json", R"({"Content": {"Conte)"),
         "cut.json: layout file is not valid JSON"},
        {"neither dialect", writeFile("other.json", R"({"nodes": []})"),
         "other.json: not a layout of either dialect"},
        {"a first-dialect tree that is no object", writeFile("tree.json", R"({"widgetTree": 3})"),
         "tree.json: no \"widgetTree\" object"},
        {"a picture that does not decode", layout2("undecodable.json", sprite(notPng)),
         "bad.png: asynchronous load failed"},
        {"a skeleton whose files are missing",
         layout2("noskeleton.json",
                 R"({"ctype": "YQSpineObjectData", "Name": "k", "JsonFile": {"Path": "nowhere/x.json"}})"),
         "create spine atlas failed: nowhere/x.json, nowhere/x.atlas"},
    };
    // The running total of completions: the first case waits for 1, the second for 2, and so on,
    // one per damaged file.
    size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, because several cases share message wording and an earlier line
        // could satisfy a later check.
        engine::Log::clear();
        bool calledBack = false;
        preloader()->asyncPreload(c.file.c_str(), nullptr,
                                  [&](const std::string&, void*) { calledBack = true; });
        ASSERT_TRUE(stepUntilCompleted(++expected));
        EXPECT_TRUE(calledBack);
        EXPECT_TRUE(engine::Log::contains(c.line)) << c.line;
    }
    engine::Log::setEchoToStderr(true);
}

// The tree a worker parsed for the walk is the one the build reads: the build parses nothing.
TEST_F(QZLayerJsonPreloadTest, TheBuildOfAPreloadedLayoutTakesTheTreeTheWorkerParsed) {
    const char* file = "game/json/savealbum.json";
    // The tree cache is keyed by the full path, while the preload and the build are given the
    // short name.
    const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(file);
    preloader()->asyncPreload(file, nullptr, nullptr);
    ASSERT_TRUE(stepUntilCompleted(1));
    ASSERT_TRUE(QZLayoutTreeCache::getInstance()->contains(path));
    // Two reads must give the same tree, which shows that a read leaves the tree in place for the
    // build that follows.
    const QZLayoutTreeCache::Tree kept = QZLayerJson::readSharedJson(file);
    EXPECT_EQ(kept, QZLayerJson::readSharedJson(file));
    ASSERT_NE(show(QZLayerJson::create(file)), nullptr);

    // A damaged layout keeps nothing: its build logs and fails as before.
    engine::Log::setEchoToStderr(false);
    const std::string cut = writeFile("cut.json", R"({"Content": {"Conte)");
    preloader()->asyncPreload(cut.c_str(), nullptr, nullptr);
    ASSERT_TRUE(stepUntilCompleted(2));
    EXPECT_FALSE(QZLayoutTreeCache::getInstance()->contains(cut));
    // The preload has already logged the same message. Clearing it makes sure that the line
    // checked below comes from the build.
    engine::Log::clear();
    EXPECT_EQ(QZLayerJson::create(cut.c_str()), nullptr);
    EXPECT_TRUE(engine::Log::contains("cut.json: layout file is not valid JSON"));
    engine::Log::setEchoToStderr(true);
}

// A read-ahead is invisible to a scene changer: no task, no notification, no picture loaded; the
// kept tree, and the pictures the layout names for the caller to load.
TEST_F(QZLayerJsonPreloadTest, AReadAheadKeepsTheTreeAndNamesItsPicturesWithoutATaskOrANotification) {
    const std::string shown = picture("shown.png");
    const std::string file = layout2("ahead.json", sprite(shown) + ", " + sprite(dir + "nowhere.png"));
    // One entry per callback, so the comparison below checks how often it was called as well as
    // what it was given.
    std::vector<std::vector<std::string>> named;
    engine::Log::setEchoToStderr(false);
    preloader()->readLayoutAhead(
        file.c_str(), [&named](const std::vector<std::string>& pictures) { named.push_back(pictures); });
    preloader()->readLayoutAhead("");  // nothing to read: ignored
    EXPECT_EQ(preloader()->getTaskCount(), 0);
    // A read-ahead does not count as a task but does keep the preloader from being idle. Idle is
    // therefore what to wait for here, as no completion will arrive.
    EXPECT_FALSE(preloader()->isIdle());
    ASSERT_TRUE(stepUntil([] { return preloader()->isIdle(); }));
    engine::Log::setEchoToStderr(true);
    EXPECT_TRUE(QZLayoutTreeCache::getInstance()->contains(file));
    // Called once, with the picture that exists; nowhere.png is left out just as in a normal walk.
    EXPECT_EQ(named, (std::vector<std::vector<std::string>>{{shown}}));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(textures()->getTextureCount(), 0u) << "a read-ahead loads no picture";
    EXPECT_FALSE(engine::Director::getInstance()->getScheduler()->isScheduled(
        "QZLayerJsonPreload::onCheckPreloadTimer", preloader()))
        << "the tick outlives the read-ahead";

    // A file that does not parse keeps nothing and names nothing.
    engine::Log::setEchoToStderr(false);
    // The callback still runs for a damaged file, with an empty list, so a caller waiting for it
    // is not left hanging.
    preloader()->readLayoutAhead(
        writeFile("cut.json", "{ damaged").c_str(),
        [&named](const std::vector<std::string>& pictures) { named.push_back(pictures); });
    ASSERT_TRUE(stepUntil([] { return preloader()->isIdle(); }));
    engine::Log::setEchoToStderr(true);
    EXPECT_FALSE(QZLayoutTreeCache::getInstance()->contains(dir + "cut.json"));
    // An ASSERT, because the next line indexes the second entry.
    ASSERT_EQ(named.size(), 2u);
    EXPECT_TRUE(named[1].empty());
}

}  // namespace
