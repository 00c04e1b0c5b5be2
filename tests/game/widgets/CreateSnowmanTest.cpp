// The snowman store: the description file checked byte for byte against a golden file and read
// back by position, damaged files refused with the records and the file left alone, the default
// and saved snowmen assembled on the stand-in snowman skeleton, the click reaction, and snowmen
// that fail or go away leaving no pointer behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "WidgetsTest.h"
#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/FileWriteQueue.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "game/shell/Common.h"
#include "game/tables/ScrollItemTemplate.h"
#include "game/widgets/CreateSnowman.h"
#include "skeleton/RegionAttachment.h"
#include "support/TestPaths.h"

using engine::Vec2;

namespace {

CreateSnowman* store() {
    return CreateSnowman::getInstance();
}

// The file as the disk holds it now, whatever write is still on its way.
std::string diskText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file once every write asked for has landed.
std::string readText(const std::string& path) {
    engine::FileWriteQueue::getInstance()->waitForWrites();
    return diskText(path);
}

void writeText(const std::string& path, const std::string& text) {
    engine::FileWriteQueue::getInstance()->waitForWrites();  // no write of the store's lands after it
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

const std::string& golden() {
    static const std::string text =
        readText(testing_support::sourceDir() + "/tests/game/widgets/data/snowmanInfo007.xml");
    return text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The eight records the golden file describes; their own keys are stale on purpose, since the
// writer computes the keys from the indices.
struct GoldenParts {
    MarkDeco records[CreateSnowman::kPartCount];
    const MarkDeco* parts[CreateSnowman::kPartCount];
    GoldenParts() {
        struct Row {
            const char* name;
            float x, y;
            int index;
            bool placed;
        };
        const Row rows[] = {
            {"hat", 1581.3f, 650.5f, 3, true}, {"eyes", 1578, 540, 2, true},    {"nose", 1580, 505, 5, true},
            {"mouth", 1579, 470, -1, false},   {"scarf", 1580, 430, 1, true},   {"cloth", 1580, 300, 4, true},
            {"handzuo", 1450, 330, 2, true},   {"handyou", 1710, 330, 2, true},
        };
        for (int i = 0; i < CreateSnowman::kPartCount; ++i) {
            records[i] = MarkDeco(rows[i].name, Vec2(rows[i].x, rows[i].y));
            records[i].index = rows[i].index;
            records[i].placed = rows[i].placed;
            records[i].key = "stale";
            parts[i] = &records[i];
        }
    }
};

using Snapshot = std::vector<std::tuple<std::string, float, float, int, bool, std::string>>;

Snapshot snapshot() {
    Snapshot out;
    for (const MarkDeco* p : store()->getParts())
        out.emplace_back(p->name, p->x, p->y, p->index, p->placed, p->key);
    return out;
}

class CreateSnowmanTest : public widgets_test::WidgetsTest {
  protected:
    static std::string path(int slot) { return CreateSnowman::snowmanFilePath(slot); }
    // The texture a slot shows, when it shows one.
    static engine::Texture2D* slotTexture(QZSkeletonAnimation* snowman, const char* slot) {
        const skel::Slot* s = snowman->findSlot(slot);
        const skel::Attachment* a = s ? s->getAttachment() : nullptr;
        if (!a || a->getType() != skel::Attachment::Type::Region) return nullptr;
        const auto* region = static_cast<const skel::RegionAttachment*>(a);
        return static_cast<engine::Texture2D*>(region->rendererObject->page->rendererObject);
    }
    static engine::Texture2D* itemTexture(const std::string& key) {
        return engine::TextureCache::getInstance()->addImage(
            ConfigDataTemplate<ScrollItemTemplate>::Tem(key)->itemFilePath);
    }
    // A snowman in the running scene with its bound parts placed.
    QZSkeletonAnimation* addSnowman(int slot, const Vec2& at = Vec2(681, 50)) {
        QZSkeletonAnimation* snowman = store()->createSnowmanByXML(slot);
        if (!snowman) return nullptr;
        snowman->setPosition(at);
        scene()->addChild(snowman);
        stepFrames(1);
        return snowman;
    }
};

TEST_F(CreateSnowmanTest, WritesTheGoldenFileByteForByte) {
    GoldenParts golden_;
    EXPECT_EQ(path(7), writablePath() + "snowmanInfo007.xml");
    ASSERT_TRUE(store()->writeSnowmanInfo(golden_.parts, 7));
    EXPECT_EQ(readText(path(7)), golden());
    // Another slot names its root after itself.
    ASSERT_TRUE(store()->writeSnowmanInfo(golden_.parts, 2));
    EXPECT_EQ(readText(path(2)),
              replaced(replaced(golden(), "<snowman007>", "<snowman002>"), "</snowman007>", "</snowman002>"));
}

TEST_F(CreateSnowmanTest, ReadsEveryPartBackByPosition) {
    GoldenParts golden_;
    ASSERT_TRUE(store()->writeSnowmanInfo(golden_.parts, 7));
    ASSERT_TRUE(store()->readSnowmanInfo(7));
    const char* const keys[] = {"P003_hat_004",   "P003_eyes_003",  "P003_nose_006",  "P003_mouth_002",
                                "P003_scarf_002", "P003_cloth_005", "P003_handL_003", "P003_hand_003"};
    for (int i = 0; i < CreateSnowman::kPartCount; ++i) {
        const MarkDeco& read = *store()->getPart(i);
        const MarkDeco& written = golden_.records[i];
        EXPECT_EQ(read.name, written.name) << i;
        EXPECT_EQ(read.name, CreateSnowman::partName(i)) << i;
        EXPECT_NEAR(read.x, written.x, 1e-4) << i;
        EXPECT_NEAR(read.y, written.y, 1e-4) << i;
        EXPECT_EQ(read.index, written.index) << i;
        EXPECT_EQ(read.placed, written.placed) << i;
        EXPECT_EQ(read.key, keys[i]) << i;
    }
    EXPECT_EQ(readText(path(7)), golden()) << "read back, written again unchanged";

    // Element names are not read: only the order counts. A compact file comes back indented.
    std::string renamed = golden();
    for (const char* name : {"P003_hat_", "P003_nose_", "name", "posX", "key"}) {
        for (size_t at; (at = renamed.find(std::string("<") + name + ">")) != std::string::npos;)
            renamed.replace(at + 1, std::strlen(name), "x");
        for (size_t at; (at = renamed.find(std::string("</") + name + ">")) != std::string::npos;)
            renamed.replace(at + 2, std::strlen(name), "x");
    }
    std::string compact;
    for (size_t start = 0; start < renamed.size();) {
        size_t end = renamed.find('\n', start);
        if (end == std::string::npos) end = renamed.size();
        const std::string line = renamed.substr(start, end - start);
        compact +=
            line.substr(line.find_first_not_of(' ') == std::string::npos ? 0 : line.find_first_not_of(' '));
        start = end + 1;
    }
    ASSERT_EQ(compact.find("\n"), std::string::npos);
    writeText(path(7), compact);
    CreateSnowman::resetForTests();
    ASSERT_TRUE(store()->readSnowmanInfo(7));
    EXPECT_EQ(store()->getPart(0)->name, "hat");
    EXPECT_EQ(store()->getPart(2)->key, "P003_nose_006");
    EXPECT_EQ(store()->getPart(2)->index, 5);
    EXPECT_EQ(store()->getPart(7)->name, "handyou");
    const std::string rewritten = readText(path(7));
    EXPECT_NE(rewritten.find("\n    <x>\n        <x>nose</x>"), std::string::npos) << rewritten;
}

// The write runs on the writer's worker: a read before it lands (the next scene's build, the
// hub's preload) finds the new description, the disk then holds exactly the writer's bytes, and a
// relaunch reads them back.
TEST_F(CreateSnowmanTest, ANewDescriptionIsReadBeforeItLandsAndFoundWholeAfterARelaunch) {
    GoldenParts saved;
    ASSERT_TRUE(store()->writeSnowmanInfo(saved.parts, 7));
    ASSERT_EQ(readText(path(7)), golden());
    const std::string changed = replaced(golden(),
                                         "<index>3</index>\n        <isPlaced>1</isPlaced>\n        "
                                         "<key>P003_hat_004</key>",
                                         "<index>5</index>\n        <isPlaced>1</isPlaced>\n        "
                                         "<key>P003_hat_006</key>");
    ASSERT_NE(changed, golden());

    engine::FileWriteQueue* writer = engine::FileWriteQueue::getInstance();
    writer->holdWritesForTests(true);
    saved.records[0].index = 5;
    ASSERT_TRUE(store()->writeSnowmanInfo(saved.parts, 7));
    ASSERT_TRUE(store()->writeSnowmanInfo(saved.parts, 5));  // a slot with no file yet
    EXPECT_EQ(diskText(path(7)), golden()) << "not landed yet";
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(path(5)));

    CreateSnowman::resetForTests();
    ASSERT_TRUE(store()->readSnowmanInfo(7));
    EXPECT_EQ(store()->getPart(0)->index, 5);
    EXPECT_EQ(store()->getPart(0)->key, "P003_hat_006");
    CreateSnowman::resetForTests();
    QZSkeletonAnimation* built = addSnowman(5);
    ASSERT_NE(built, nullptr) << "a slot whose first file has not landed builds all the same";
    EXPECT_EQ(slotTexture(built, "hat"), itemTexture("P003_hat_006"));

    writer->holdWritesForTests(false);
    ASSERT_TRUE(writer->waitForWrites());
    EXPECT_EQ(diskText(path(7)), changed) << "the writer's bytes, once, after the read's";
    EXPECT_EQ(diskText(path(5)),
              replaced(replaced(changed, "<snowman007>", "<snowman005>"), "</snowman007>", "</snowman005>"));

    // The next run: nothing of this one in memory, the files as they landed.
    CreateSnowman::resetForTests();
    ASSERT_TRUE(store()->readSnowmanInfo(7));
    EXPECT_EQ(store()->getPart(0)->index, 5);
    EXPECT_EQ(readText(path(7)), changed) << "read back, left as it is";
    for (const std::string& file : engine::FileUtils::getInstance()->listFiles(writablePath()))
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << "left behind: " << file;
}

TEST_F(CreateSnowmanTest, DamagedFilesLeaveTheRecordsAndTheFileAlone) {
    const std::string lastPart = golden().substr(golden().find("    <P003_hand_>"));
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"an empty file", ""},
        {"no XML", "snowman"},
        {"cut short", golden().substr(0, golden().size() / 2)},
        {"another slot's root",
         replaced(replaced(golden(), "<snowman007>", "<snowman006>"), "</snowman007>", "</snowman006>")},
        {"seven parts", replaced(golden(), lastPart, "</snowman007>\n")},
        {"a part of five values", replaced(golden(), "        <key>P003_cloth_005</key>\n", "")},
        {"an empty value", replaced(golden(), "<posX>1578.000000</posX>", "<posX></posX>")},
        {"a value without text", replaced(golden(), "<name>nose</name>", "<name><b>nose</b></name>")},
        {"an empty part", replaced(golden(), lastPart, "    <P003_hand_/>\n</snowman007>\n")},
    };
    store()->loadDefaultSnowman();
    const Snapshot before = snapshot();
    QZSkeletonAnimation* shown = addSnowman(0);
    ASSERT_NE(shown, nullptr);
    for (const Case& c : cases) {
        writeText(path(7), c.text);
        engine::Log::clear();
        EXPECT_FALSE(store()->readSnowmanInfo(7)) << c.what;
        EXPECT_TRUE(engine::Log::contains("snowmanInfo007.xml", "CreateSnowman")) << c.what;
        EXPECT_EQ(snapshot(), before) << c.what;
        EXPECT_EQ(readText(path(7)), c.text) << c.what << ": the file is not rewritten";
        // The hub's road: no snowman from the file, the one shown stays, the default is built.
        EXPECT_EQ(store()->createSnowmanByXML(7), nullptr) << c.what;
        EXPECT_EQ(store()->getSnowman(), shown) << c.what;
    }
    std::remove(path(7).c_str());
    EXPECT_FALSE(store()->readSnowmanInfo(7));
    EXPECT_TRUE(engine::Log::contains("no snowman file", "CreateSnowman"));
    EXPECT_EQ(store()->createSnowmanByXML(7), nullptr);
    QZSkeletonAnimation* fallback = store()->createSnowmanByXML(0);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(store()->getSnowman(), fallback);
}

// The preload queues everything the build then loads, for a saved snowman and for the default one
// the hub builds when the file is missing or damaged: the build adds no picture and no skeleton to
// the caches. The preload only reads: the records and the file stay as they were.
class CreateSnowmanPreloadTest : public CreateSnowmanTest {
  protected:
    void SetUp() override {
        // Made once for the process (it is never freed), before the leak check counts objects.
        QZLayerJsonPreload::getInstance();
        CreateSnowmanTest::SetUp();
    }
};

TEST_F(CreateSnowmanPreloadTest, APreloadLeavesTheBuildNothingToLoad) {
    struct Case {
        const char* what;
        std::string file;  // empty: no file
        int built;         // the slot the hub builds then
    };
    const Case cases[] = {
        {"a saved snowman", golden(), 7},
        {"no file", "", 0},
        {"a damaged file", golden().substr(0, golden().size() / 2), 0},
    };
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    QZSkeletonDataCache* skeletons = QZSkeletonDataCache::getInstance();
    for (const Case& c : cases) {
        std::remove(path(7).c_str());
        if (!c.file.empty()) writeText(path(7), c.file);
        stepFrames(1);  // the snowman of the case before goes with the frame's pool
        skeletons->removeUnusedSkeletonData();
        textures->removeUnusedTextures();
        const Snapshot records = snapshot();

        CreateSnowman::preloadSnowman(7);
        // The workers get a millisecond of real time per frame.
        for (int i = 0; i < 5000 && !QZLayerJsonPreload::getInstance()->isIdle(); ++i) {
            stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(QZLayerJsonPreload::getInstance()->isIdle()) << c.what;
        EXPECT_EQ(snapshot(), records) << c.what;
        if (!c.file.empty()) {
            EXPECT_EQ(readText(path(7)), c.file) << c.what << ": the file is not rewritten";
        }

        const size_t pictures = textures->getTextureCount();
        const size_t data = skeletons->getSkeletonDataCount();
        ASSERT_NE(store()->createSnowmanByXML(c.built), nullptr) << c.what;
        EXPECT_EQ(textures->getTextureCount(), pictures) << c.what << ": a picture decoded by the build";
        EXPECT_EQ(skeletons->getSkeletonDataCount(), data) << c.what << ": a skeleton read by the build";
    }
}

TEST_F(CreateSnowmanTest, AReadableFileWhoseCopyWouldNotReadIsKept) {
    const std::string returnName = replaced(golden(), "<name>mouth</name>", "<name>&#13;</name>");
    ASSERT_NE(returnName, golden());
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        // The XML reader takes stray text after the root, and refuses its own printed copy of it.
        {"text after the root", golden() + "00</posY>\n"},
        // The copy prints the carriage return as it is, and the reader drops a value of white space.
        {"a name that is a carriage return by reference", returnName},
    };
    for (const auto& c : cases) {
        writeText(path(7), c.text);
        engine::Log::clear();
        ASSERT_TRUE(store()->readSnowmanInfo(7)) << c.what;
        EXPECT_EQ(store()->getPart(2)->key, "P003_nose_006") << c.what;
        EXPECT_TRUE(engine::Log::contains("is kept as it is", "CreateSnowman")) << c.what;
        EXPECT_EQ(readText(path(7)), c.text) << c.what;
        EXPECT_TRUE(store()->readSnowmanInfo(7)) << c.what << ": and it still reads";
    }
}

TEST_F(CreateSnowmanTest, TheDefaultSnowmanWearsEveryPart) {
    QZSkeletonAnimation* snowman = store()->createSnowmanByXML(0);
    ASSERT_NE(snowman, nullptr);
    EXPECT_EQ(snowman->getParent(), nullptr) << "the caller adds it";
    EXPECT_EQ(store()->getSnowman(), snowman);
    EXPECT_EQ(snowman->getPlayingAnimationName(0), "aniIdle");
    EXPECT_TRUE(snowman->isAnimationLoop(0));
    const char* const keys[] = {"P003_hat_003",   "P003_eyes_004",  "P003_nose_004",  "P003_mouth_008",
                                "P003_scarf_004", "P003_cloth_002", "P003_handL_004", "P003_hand_004"};
    for (int i = 0; i < CreateSnowman::kPartCount; ++i) {
        const MarkDeco& part = *store()->getPart(i);
        EXPECT_EQ(part.name, CreateSnowman::partName(i));
        EXPECT_EQ(part.key, keys[i]);
        EXPECT_TRUE(part.placed);
    }
    // Slot parts lend their pictures to the slots and keep no node.
    for (int i : {0, 4, 5, 6, 7}) {
        const MarkDeco& part = *store()->getPart(i);
        EXPECT_EQ(slotTexture(snowman, part.name.c_str()), itemTexture(part.key)) << part.name;
        EXPECT_EQ(part.node, nullptr) << part.name;
    }
    // Face parts are children bound to their bones.
    scene()->addChild(snowman);
    snowman->setPosition(Vec2(600, 40));
    stepFrames(2);
    struct Face {
        int position;
        int z;
        Vec2 offset;
        bool skeleton;
    };
    const Face faces[] = {
        {1, 100, Vec2(10, 20), true}, {2, 100, Vec2(33, 0), false}, {3, 200, Vec2(0, 0), true}};
    for (const Face& f : faces) {
        engine::Node* node = store()->getPart(f.position)->node;
        ASSERT_NE(node, nullptr) << f.position;
        EXPECT_EQ(node->getParent(), snowman);
        EXPECT_EQ(node->getLocalZOrder(), f.z);
        EXPECT_EQ(dynamic_cast<QZSkeletonAnimation*>(node) != nullptr, f.skeleton) << f.position;
        const Vec2 bone = snowman->getBonePosition(CreateSnowman::partName(f.position));
        EXPECT_NEAR(node->getPositionX(), bone.x + f.offset.x, 1e-3) << f.position;
        EXPECT_NEAR(node->getPositionY(), bone.y + f.offset.y, 1e-3) << f.position;
    }
    auto* eyes = static_cast<QZSkeletonAnimation*>(store()->getPart(1)->node);
    EXPECT_EQ(eyes->getPlayingAnimationName(0), "aniIdle");
    stepTime(1.0f);
    EXPECT_TRUE(eyes->isSkeletonAniCompleted(0)) << "once, then a pause";
    stepTime(5.1f);
    EXPECT_FALSE(eyes->isSkeletonAniCompleted(0)) << "again 6 s after it began";

    // Written as it is, the default comes back with the keys it showed.
    const std::array<MarkDeco*, CreateSnowman::kPartCount> parts = store()->getParts();
    ASSERT_TRUE(store()->writeSnowmanInfo(parts.data(), 4));
    ASSERT_TRUE(store()->readSnowmanInfo(4));
    for (int i = 0; i < CreateSnowman::kPartCount; ++i) EXPECT_EQ(store()->getPart(i)->key, keys[i]);
}

TEST_F(CreateSnowmanTest, ASavedSnowmanWearsWhatItsFileSays) {
    struct Nose {
        int index;
        float offset;
    };
    for (const Nose& n : {Nose{5, 38}, Nose{2, 33}, Nose{6, 33}}) {
        GoldenParts saved;
        saved.records[2].index = n.index;
        ASSERT_TRUE(store()->writeSnowmanInfo(saved.parts, 7));
        QZSkeletonAnimation* snowman = addSnowman(7);
        ASSERT_NE(snowman, nullptr);
        engine::Node* nose = store()->getPart(2)->node;
        ASSERT_NE(nose, nullptr);
        EXPECT_NEAR(nose->getPositionX(), snowman->getBonePosition("nose").x + n.offset, 1e-3) << n.index;
        // The unplaced mouth is not built.
        EXPECT_EQ(store()->getPart(3)->node, nullptr);
        EXPECT_EQ(snowman->getChildrenCount(), 2u) << "eyes and nose";
        EXPECT_EQ(slotTexture(snowman, "hat"), itemTexture("P003_hat_004"));
        EXPECT_EQ(slotTexture(snowman, "handzuo"), itemTexture("P003_handL_003"));
        snowman->removeFromParent();
    }
}

TEST_F(CreateSnowmanTest, PartsThatCannotBeShownAreLeftOut) {
    std::string text = replaced(golden(), "<key>P003_hat_004</key>", "<key>P003_hat_099</key>");
    text = replaced(text, "<key>P003_scarf_002</key>", "<key>P003_eyes_003</key>");  // a skeleton
    text = replaced(text, "<name>eyes</name>", "<name>brows</name>");                // no such bone
    writeText(path(7), text);
    engine::Log::clear();
    QZSkeletonAnimation* snowman = addSnowman(7);
    ASSERT_NE(snowman, nullptr);
    EXPECT_TRUE(engine::Log::contains("\"P003_hat_099\" has no item row", "CreateSnowman"));
    EXPECT_TRUE(engine::Log::contains("no picture for the snowman's slot \"scarf\"", "CreateSnowman"));
    EXPECT_TRUE(engine::Log::contains("no bone \"brows\"", "CreateSnowman"));
    EXPECT_EQ(slotPicture(snowman, "hat"), "hat") << "the setup picture stays";
    EXPECT_EQ(slotPicture(snowman, "scarf"), "scarf");
    for (int i : {0, 1, 4}) EXPECT_EQ(store()->getPart(i)->node, nullptr) << i;
    EXPECT_NE(store()->getPart(2)->node, nullptr) << "the nose is there";
    stepFrames(2);  // the parts left out are freed with the frame
}

TEST_F(CreateSnowmanTest, ClicksInsideTheNarrowedBoxReactOncePerInterval) {
    QZSkeletonAnimation* snowman = addSnowman(0, Vec2(681, 50));
    ASSERT_NE(snowman, nullptr);
    snowman->setOnClick([](engine::Node* node, QZTouchEvent* event) {
        CreateSnowman::getInstance()->onClickSnowman(node, event);
    });
    const engine::Rect box = snowman->getBoundingBox();
    ASSERT_NEAR(box.size.width, 500, 1);
    ASSERT_NEAR(box.size.height, 600, 1);
    const float left = box.getMinX(), bottom = box.getMinY();

    tap(1, Vec2(left + 250, bottom + 200));
    EXPECT_EQ(snowman->getPlayingAnimationName(0), "aniClick");
    EXPECT_TRUE(played("P003:026"));
    stepTime(0.6f);
    EXPECT_EQ(snowman->getPlayingAnimationName(0), "aniIdle") << "the idle loop was queued";
    EXPECT_TRUE(snowman->isAnimationLoop(0));

    tap(1, Vec2(left + 250, bottom + 200));  // 0.6 s after the first: refused
    EXPECT_EQ(snowman->getPlayingAnimationName(0), "aniIdle");

    // Points of the box outside the narrowed one: the left 200, the right 150, the top 200.
    for (const Vec2& p :
         {Vec2(left + 190, bottom + 200), Vec2(left + 360, bottom + 200), Vec2(left + 250, bottom + 410)}) {
        stepTime(1.3f);
        tap(1, p);
        EXPECT_EQ(snowman->getPlayingAnimationName(0), "aniIdle") << p.x << ", " << p.y;
    }
    // The hub's reaction: no touch, no sound.
    Common::sound.reset();
    store()->playClickSnowManAni(snowman, nullptr, false);
    EXPECT_EQ(snowman->getPlayingAnimationName(0), "aniClick");
    EXPECT_FALSE(played("P003:026"));
}

TEST_F(CreateSnowmanTest, FailedAndFreedSnowmenLeaveNoPointerBehind) {
    store()->playClickSnowManAni(nullptr, nullptr, true);  // nothing built yet: nothing happens
    QZSkeletonAnimation* shown = addSnowman(0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(store()->createSnowmanByXML(7), nullptr);
    EXPECT_EQ(store()->getSnowman(), shown) << "a failed build keeps the snowman shown";
    store()->playClickSnowManAni(nullptr, nullptr, false);
    EXPECT_EQ(shown->getPlayingAnimationName(0), "aniClick");
    stepTime(0.6f);

    // A snowman built and never added goes with the frame; the store forgets it and its parts.
    ASSERT_NE(store()->createSnowmanByXML(0), nullptr);
    EXPECT_NE(store()->getSnowman(), shown);
    stepFrames(1);
    EXPECT_EQ(store()->getSnowman(), nullptr);
    for (const MarkDeco* part : store()->getParts()) EXPECT_EQ(part->node, nullptr);
    store()->playClickSnowManAni(nullptr, nullptr, true);
    EXPECT_EQ(shown->getPlayingAnimationName(0), "aniIdle");

    // The snowman shown leaving the scene later is no concern of the store any more.
    shown->removeFromParent();
    stepFrames(1);
    EXPECT_EQ(store()->getSnowman(), nullptr);
}

TEST_F(CreateSnowmanTest, FilesAreReplacedWholeNeverRewrittenInPlace) {
    GoldenParts saved;
    ASSERT_TRUE(store()->writeSnowmanInfo(saved.parts, 7));
    // A second name for the file as it is now: a write in place would change what it shows, while
    // a new file renamed over the old one leaves it the whole old description (what a kill during
    // the write leaves behind).
    const std::string old = writablePath() + "old.xml";
    ASSERT_TRUE(engine::FileWriteQueue::getInstance()->waitForWrites());
    ASSERT_EQ(::link(path(7).c_str(), old.c_str()), 0);
    saved.records[0].index = 5;
    ASSERT_TRUE(store()->writeSnowmanInfo(saved.parts, 7));
    EXPECT_EQ(readText(old), golden());
    EXPECT_EQ(readText(path(7)), replaced(golden(),
                                          "<index>3</index>\n        <isPlaced>1</isPlaced>\n        "
                                          "<key>P003_hat_004</key>",
                                          "<index>5</index>\n        <isPlaced>1</isPlaced>\n        "
                                          "<key>P003_hat_006</key>"));
    // So is the copy written back by a read (of a file whose indentation is not the writer's).
    const std::string indented = readText(path(7));
    ASSERT_NE(indented.find("\n    <P003_hand_>"), std::string::npos);
    const std::string before = replaced(indented, "\n    <P003_hand_>", "\n<P003_hand_>");
    writeText(path(7), before);
    ASSERT_EQ(::unlink(old.c_str()), 0);
    ASSERT_EQ(::link(path(7).c_str(), old.c_str()), 0);
    ASSERT_TRUE(store()->readSnowmanInfo(7));
    EXPECT_EQ(readText(old), before);
    EXPECT_EQ(readText(path(7)), indented);
    // A file that already reads as its indented copy is left as it is: no new file.
    struct stat kept {};
    ASSERT_EQ(::stat(path(7).c_str(), &kept), 0);
    ASSERT_TRUE(store()->readSnowmanInfo(7));
    struct stat after {};
    ASSERT_EQ(::stat(path(7).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, kept.st_ino) << "rewritten though nothing changed";
    EXPECT_EQ(readText(path(7)), indented);
    ::unlink(old.c_str());
    for (const std::string& file : engine::FileUtils::getInstance()->listFiles(writablePath()))
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << "left behind: " << file;

    // A write that cannot replace the file says so, from the writer's worker.
    ASSERT_EQ(::mkdir(path(3).c_str(), 0755), 0);
    engine::Log::clear();
    EXPECT_TRUE(store()->writeSnowmanInfo(saved.parts, 3));
    EXPECT_FALSE(engine::FileWriteQueue::getInstance()->waitForWrites());
    EXPECT_TRUE(engine::Log::contains("cannot be written", "CreateSnowman"));
    ::rmdir(path(3).c_str());

    const MarkDeco* missing[CreateSnowman::kPartCount] = {};
    EXPECT_FALSE(store()->writeSnowmanInfo(missing, 1));
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(path(1)));
}

}  // namespace
