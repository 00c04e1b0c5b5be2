// The photo wall over the pack's layout on a headless GL context, its photos real PNG files in the
// sandbox's writable folder: the table and the wall as the store describes them, hanging a photo
// (into an empty frame, over an old photo, outside every frame, after its file vanished), the
// blinking frames, the viewer on a filled frame, the idle hint and the scene's voices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../shell/ShellTestFixture.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "game/scenes/P013.h"
#include "game/shell/NoviceFinger.h"
#include "game/shell/PLoader.h"
#include "game/shell/ShowPhotoDialog.h"
#include "game/widgets/DottedSprite.h"

using engine::Node;
using engine::Vec2;

namespace {

// Where the pack's layout puts the frames (layout and window coincide at the design size).
const float kFrameY = 560;
float frameX(int frame) {
    return 150.0f + 212.0f * static_cast<float>(frame - 1);
}

class P013Test : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        P013::resetFirstEntryForTests();
    }

    static std::string folder() { return GameManager::getInstance()->getAtlasSavePath(); }
    // A 256 x 192 picture (a quarter of a real photo) stored under `key`.
    static void storePhoto(const std::string& key, const std::string& name) {
        std::vector<unsigned char> rgb(256u * 192u * 4u, 200);
        engine::Image image;
        ASSERT_TRUE(image.initWithRawData(rgb.data(), 256, 192, false));
        ASSERT_TRUE(image.saveToFile(folder() + name, true));
        engine::UserDefault::getInstance()->setStringForKey(key.c_str(), name);
    }
    static std::string photoName(int slot) { return "photos_" + std::to_string(slot) + "_abcdef.png"; }
    static std::string wallName(int frame) { return "photos_" + std::to_string(10 + frame) + "_wallxx.png"; }
    static void takePhoto(int slot) { storePhoto(GameManager::photosKey(slot), photoName(slot)); }
    static void hangOnWall(int frame) { storePhoto(GameManager::showPhotosKey(frame), wallName(frame)); }
    // Empties every photo slot and wall slot (the files stay).
    static void clearStore() {
        for (int n = 1; n <= GameManager::kPhotoSlotCount; ++n) {
            engine::UserDefault::getInstance()->setStringForKey(GameManager::photosKey(n).c_str(), "");
            engine::UserDefault::getInstance()->setStringForKey(GameManager::showPhotosKey(n).c_str(), "");
        }
    }
    static bool exists(const std::string& name) {
        return engine::FileUtils::getInstance()->isFileExist(folder() + name);
    }

    P013* open() {
        PLoader* loader = PLoader::getLoader(GameP013);
        EXPECT_NE(loader, nullptr) << "the photo wall registers game 23";
        if (!loader) return nullptr;
        EXPECT_EQ(loader->getAsyncLoadSceneSelector(), nullptr);
        auto* wall = dynamic_cast<P013*>(loader->getCreateSceneSelector()(nullptr));
        EXPECT_NE(wall, nullptr);
        if (!wall) return nullptr;
        scene()->addChild(wall);
        stepFrames(1);
        return wall;
    }

    static Vec2 world(Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    // A finger carries `node` from its place to `to` and lifts.
    void drag(Node* node, const Vec2& to) {
        const Vec2 from = world(node);
        advanceWall(1000);
        touchBegin(1, from);
        stepFrames(1);
        for (int i = 1; i <= 10; ++i) {
            touchMove(1, from + (to - from) * (static_cast<float>(i) / 10.0f));
            stepFrames(1);
        }
        touchEnd(1, to);
    }
    static Vec2 frameCentre(int frame) { return Vec2(frameX(frame), kFrameY); }
    static DottedSprite* frame(P013* wall, int index) {
        return wall->getFrames()[static_cast<size_t>(index - 1)];
    }
    static bool pinsShown(P013* wall, int index) {
        const std::string pin = "pin00" + std::to_string(index);
        Node* a = wall->getLayerJson()->getSubNode((pin + "_a").c_str());
        Node* b = wall->getLayerJson()->getSubNode((pin + "_b").c_str());
        EXPECT_TRUE(a && b);
        return a && b && a->isVisible() && b->isVisible();
    }
    // The viewers over the running engine scene.
    std::vector<ShowPhotoDialog*> viewers() const {
        std::vector<ShowPhotoDialog*> out;
        for (Node* child : engine::Director::getInstance()->getRunningScene()->getChildren())
            if (auto* viewer = dynamic_cast<ShowPhotoDialog*>(child)) out.push_back(viewer);
        return out;
    }
    static int effectOf(const std::string& key) {
        const auto* param = Common::sound.findConParam(key);
        return param ? param->effectId : -1;
    }
};

// --- the table and the wall at the entry ---

TEST_F(P013Test, TheFramesTakeTheDottedPicturesPlacesAndTheCameraButtonIsHidden) {
    P013* wall = open();
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->getGameNumber(), GameP013);
    ASSERT_EQ(wall->getFrames().size(), 6u);
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        DottedSprite* f = frame(wall, i);
        EXPECT_EQ(f->getItemIndex(), i);
        EXPECT_EQ(wall->getLayerJson()->getSubNode(("line00" + std::to_string(i)).c_str()), f);
        EXPECT_EQ(f->getSpriteFileName(), "game/03_minigame/p013/line00" + std::to_string(i) + ".png");
        EXPECT_EQ(world(f), frameCentre(i));
        EXPECT_FALSE(f->getHavingPhoto());
        EXPECT_FALSE(f->isVisible());
        EXPECT_FALSE(pinsShown(wall, i));
    }
    EXPECT_FLOAT_EQ(frame(wall, 2)->getRotation(), 3) << "the layout's look is kept";
    EXPECT_TRUE(wall->getLoosePhotos().empty());
    EXPECT_FALSE(wall->getPhotoButton()->isVisible());
    EXPECT_EQ(wall->getNextButton()->isVisible(), false);
    EXPECT_EQ(wall->getProgressBar(), nullptr);
}

TEST_F(P013Test, LoosePhotosLieAtThePlacesForTheirCountInSlotOrder) {
    struct Case {
        std::vector<int> slots;
    };
    for (const Case& c : {Case{{4}}, Case{{1, 3, 6}}, Case{{1, 2, 3, 4, 5, 6}}}) {
        SCOPED_TRACE(c.slots.size());
        for (int slot : c.slots) takePhoto(slot);
        P013* wall = open();
        ASSERT_NE(wall, nullptr);
        const auto& photos = wall->getLoosePhotos();
        ASSERT_EQ(photos.size(), c.slots.size());
        for (size_t j = 0; j < photos.size(); ++j) {
            QZSprite* photo = photos[j];
            const std::string place = "plan00" + std::to_string(photos.size()) + "_" + std::to_string(j + 1);
            Node* plan = wall->getLayerJson()->getSubNode(place.c_str());
            ASSERT_NE(plan, nullptr) << place;
            EXPECT_EQ(photo->getUserTag(), static_cast<float>(c.slots[j]));
            EXPECT_EQ(photo->getSpriteFileName(), folder() + photoName(c.slots[j]));
            EXPECT_TRUE(world(photo).fuzzyEquals(world(plan), 0.01f)) << place;
            EXPECT_FLOAT_EQ(photo->getRotation(), plan->getRotation());
            EXPECT_EQ(photo->getSavedPosition(), photo->getPosition());
            EXPECT_FLOAT_EQ(photo->getScale(), 768.0f / 192.0f * 0.16f) << "window height / picture height";
            EXPECT_EQ(photo->getLocalZOrder(), P013::kZLoosePhoto + static_cast<int>(j));
            EXPECT_EQ(photo->getParent(), wall->getLayerJson());
            EXPECT_TRUE(photo->isMoveAble());
        }
        wall->removeFromParentAndCleanup(true);
        clearStore();
    }
}

TEST_F(P013Test, StoredNamesWithoutAFileLeaveNoPhotoAndNoPins) {
    takePhoto(2);
    engine::UserDefault::getInstance()->setStringForKey("photos3", "photos_3_gone.png");
    hangOnWall(4);
    engine::UserDefault::getInstance()->setStringForKey("showPhotos5", "photos_9_gone.png");
    P013* wall = open();
    ASSERT_NE(wall, nullptr);
    ASSERT_EQ(wall->getLoosePhotos().size(), 1u) << "the slot naming a missing file is skipped";
    EXPECT_TRUE(world(wall->getLoosePhotos()[0])
                    .fuzzyEquals(world(wall->getLayerJson()->getSubNode("plan001_1")), 0.01f));

    DottedSprite* hung = frame(wall, 4);
    EXPECT_TRUE(hung->getHavingPhoto());
    ASSERT_NE(hung->getHavingPhotos(), nullptr);
    QZSprite* photo = hung->getHavingPhotos();
    EXPECT_EQ(photo->getSpriteFileName(), folder() + wallName(4));
    EXPECT_EQ(photo->getParent(), hung->getParent());
    EXPECT_EQ(photo->getLocalZOrder(), hung->getLocalZOrder() + 1);
    EXPECT_EQ(photo->getPosition(), hung->getPosition());
    EXPECT_FLOAT_EQ(photo->getRotation(), hung->getRotation());
    EXPECT_FLOAT_EQ(photo->getScale(), DottedSprite::kPhotoScale);
    EXPECT_TRUE(photo->isVisible());
    EXPECT_TRUE(pinsShown(wall, 4));

    DottedSprite* gone = frame(wall, 5);
    EXPECT_FALSE(gone->getHavingPhoto()) << "nothing to show: the frame takes a new photo";
    EXPECT_EQ(gone->getHavingPhotos(), nullptr);
    EXPECT_FALSE(pinsShown(wall, 5));
    EXPECT_TRUE(engine::Log::contains("photos_9_gone.png"));
}

// --- hanging a photo ---

TEST_F(P013Test, APhotoDroppedInAnEmptyFrameSnapsInAndTheStoreMovesItsName) {
    takePhoto(1);
    takePhoto(2);
    P013* wall = open();
    ASSERT_NE(wall, nullptr);
    QZSprite* photo = wall->getLoosePhotos()[1];
    const int placed = effectOf("P013:003");
    drag(photo, frameCentre(3) + Vec2(40, -30));
    EXPECT_EQ(wall->getLoosePhotos().size(), 1u);
    DottedSprite* f = frame(wall, 3);
    EXPECT_TRUE(f->getHavingPhoto());
    EXPECT_EQ(f->getHavingPhotos(), photo);
    EXPECT_TRUE(pinsShown(wall, 3));
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(photo->isMoveAble());
    EXPECT_EQ(photo->getLocalZOrder(), f->getLocalZOrder() + 1);
    EXPECT_EQ(GameManager::getInstance()->getShowPhotosFileFromIndex(3), photoName(2));
    EXPECT_EQ(GameManager::getInstance()->getSavePhotosFileFromIndex(2), "");
    EXPECT_EQ(GameManager::getInstance()->getSavePhotosFileFromIndex(1), photoName(1));

    stepTime(0.25f);
    EXPECT_TRUE(world(photo).fuzzyEquals(frameCentre(3), 0.01f));
    EXPECT_FLOAT_EQ(photo->getRotation(), f->getRotation());
    EXPECT_FLOAT_EQ(photo->getScale(), DottedSprite::kPhotoScale);
    EXPECT_NE(effectOf("P013:003"), placed) << "the snap ends with its sound";

    // The hung photo no longer follows a finger: the tap reaches the frame below.
    drag(photo, Vec2(600, 200));
    EXPECT_TRUE(world(photo).fuzzyEquals(frameCentre(3), 0.01f));
}

TEST_F(P013Test, ANewPhotoThrowsTheOldOneOutToItsSideAndItsFileIsDeleted) {
    struct Case {
        int frame;
        float dx;
    };
    for (const Case& c : {Case{2, -1500}, Case{5, 1500}}) {
        SCOPED_TRACE(c.frame);
        clearStore();
        takePhoto(1);
        hangOnWall(c.frame);
        P013* wall = open();
        ASSERT_NE(wall, nullptr);
        DottedSprite* f = frame(wall, c.frame);
        QZSprite* old = f->getHavingPhotos();
        ASSERT_NE(old, nullptr);
        engine::RefPtr<QZSprite> keepOld(old);
        const Vec2 start = old->getPosition();
        const int thrown = effectOf("P013:007");
        QZSprite* photo = wall->getLoosePhotos()[0];
        drag(photo, frameCentre(c.frame));
        EXPECT_NE(effectOf("P013:007"), thrown);
        EXPECT_EQ(f->getHavingPhotos(), photo);
        EXPECT_FALSE(exists(wallName(c.frame)));
        EXPECT_EQ(GameManager::getInstance()->getShowPhotosFileFromIndex(c.frame), photoName(1));
        EXPECT_EQ(GameManager::getInstance()->getSavePhotosFileFromIndex(1), "");

        stepTime(0.6f);
        EXPECT_NE(old->getParent(), nullptr) << "still flying";
        stepTime(0.65f);
        EXPECT_EQ(old->getParent(), nullptr) << "hidden and removed after 1.2 s";
        EXPECT_FLOAT_EQ(old->getPositionX(), start.x + c.dx);
        EXPECT_FLOAT_EQ(old->getScale(), 0.3f);
        EXPECT_FALSE(old->isVisible());
        EXPECT_TRUE(pinsShown(wall, c.frame));
        wall->removeFromParentAndCleanup(true);
    }
}

TEST_F(P013Test, APhotoReleasedOutsideEveryFrameReturnsAndIsFreeAgainAfterThreeTenths) {
    takePhoto(1);
    P013* wall = open();
    ASSERT_NE(wall, nullptr);
    QZSprite* photo = wall->getLoosePhotos()[0];
    const Vec2 place = photo->getSavedPosition();
    const float turn = photo->getSavedRotation();
    drag(photo, Vec2(681, 420));  // between the table and the wall
    EXPECT_EQ(photo->getLocalZOrder(), P013::kZCarriedPhoto);
    EXPECT_FALSE(photo->isMoveAble());
    EXPECT_EQ(GameManager::getInstance()->getSavePhotosFileFromIndex(1), photoName(1));
    for (DottedSprite* f : wall->getFrames()) EXPECT_FALSE(f->getHavingPhoto());

    stepTime(0.2f);
    drag(photo, frameCentre(1));  // too early: the photo cannot be picked up yet
    EXPECT_FALSE(frame(wall, 1)->getHavingPhoto());
    stepTime(0.15f);
    EXPECT_TRUE(photo->getPosition().fuzzyEquals(place, 0.01f));
    EXPECT_FLOAT_EQ(photo->getRotation(), turn);
    EXPECT_EQ(photo->getLocalZOrder(), P013::kZLoosePhoto);
    EXPECT_TRUE(photo->isMoveAble());
    drag(photo, frameCentre(1));
    EXPECT_TRUE(frame(wall, 1)->getHavingPhoto());
}

TEST_F(P013Test, APhotoWhoseFileVanishedFliesBackAndTheOldPhotoStays) {
    takePhoto(1);
    hangOnWall(2);
    P013* wall = open();
    ASSERT_NE(wall, nullptr);
    QZSprite* photo = wall->getLoosePhotos()[0];
    QZSprite* old = frame(wall, 2)->getHavingPhotos();
    ASSERT_NE(old, nullptr);
    ASSERT_TRUE(engine::FileUtils::getInstance()->removeFile(folder() + photoName(1)));

    const int thrown = effectOf("P013:007");
    drag(photo, frameCentre(2));
    EXPECT_EQ(frame(wall, 2)->getHavingPhotos(), old);
    EXPECT_EQ(effectOf("P013:007"), thrown) << "the old photo is not thrown away";
    EXPECT_EQ(wall->getLoosePhotos().size(), 1u);
    EXPECT_EQ(GameManager::getInstance()->getShowPhotosFileFromIndex(2), wallName(2));
    EXPECT_TRUE(exists(wallName(2)));
    stepTime(1.3f);
    EXPECT_EQ(old->getParent(), frame(wall, 2)->getParent());
    EXPECT_TRUE(old->isVisible());
    EXPECT_TRUE(photo->getPosition().fuzzyEquals(photo->getSavedPosition(), 0.01f)) << "back on the table";
    EXPECT_TRUE(photo->isMoveAble());
    EXPECT_TRUE(engine::Log::contains("its file is gone"));
}

// --- the frames ---

TEST_F(P013Test, EmptyFramesBlinkWhileAPhotoIsCarried) {
    takePhoto(1);
    hangOnWall(6);
    P013* wall = open();
    ASSERT_NE(wall, nullptr);
    QZSprite* photo = wall->getLoosePhotos()[0];
    const Vec2 from = world(photo);
    touchBegin(1, from);
    EXPECT_EQ(photo->getLocalZOrder(), P013::kZCarriedPhoto);
    int shown = 0, hidden = 0;
    for (int i = 0; i < 120; ++i) {
        stepFrames(1);
        frame(wall, 1)->isVisible() ? ++shown : ++hidden;
        EXPECT_EQ(frame(wall, 1)->isVisible(), frame(wall, 5)->isVisible());
        EXPECT_FALSE(frame(wall, 6)->isVisible()) << "a filled frame does not blink";
    }
    EXPECT_NEAR(shown, 60, 2);
    EXPECT_NEAR(hidden, 60, 2);
    touchEnd(1, from);
    stepFrames(40);
    for (DottedSprite* f : wall->getFrames()) EXPECT_FALSE(f->isVisible());
}

TEST_F(P013Test, ATapOnAFilledFrameOpensItsViewerAndOnAnEmptyOneNothing) {
    hangOnWall(4);
    P013* wall = open();
    ASSERT_NE(wall, nullptr);
    advanceWall(1000);
    tap(frameCentre(1));
    stepFrames(1);
    EXPECT_TRUE(viewers().empty());

    const int voice = effectOf("P013:004");
    advanceWall(1000);
    tap(frameCentre(4));
    stepFrames(1);
    const auto open = viewers();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->getSlot(), 4);
    EXPECT_EQ(open[0]->getLocalZOrder(), DottedSprite::kZViewer);
    EXPECT_NE(effectOf("P013:004"), voice);
    EXPECT_NE(wall->getLayerJson()->getChildByName("particles/tapphotos.plist"), nullptr);
    stepTime(0.6f);
    tap(world(open[0]->getLayerJson()->getSubNode("cancle")));
    stepTime(1.0f);
    EXPECT_TRUE(viewers().empty());
}

// --- hints and voices ---

TEST_F(P013Test, TheHintLeadsFromTheLastLoosePhotoToTheFirstEmptyFrame) {
    struct Case {
        std::vector<int> hung;
        int target;  // 0: any frame (all full)
    };
    for (const Case& c : {Case{{}, 1}, Case{{1, 2}, 3}, Case{{1, 2, 3, 4, 5, 6}, 0}}) {
        SCOPED_TRACE(c.target);
        takePhoto(2);
        takePhoto(5);
        for (int f : c.hung) hangOnWall(f);
        P013* wall = open();
        ASSERT_NE(wall, nullptr);
        QZSprite* finger = wall->getFingerLayer()->getFingerSprite();
        QZSprite* last = wall->getLoosePhotos().back();
        stepTime(2.9f);
        EXPECT_NE(finger->getUserTag(), NoviceFinger::kUserTagShowing);
        for (int i = 0; i < 12 && finger->getUserTag() != NoviceFinger::kUserTagShowing; ++i) stepFrames(1);
        EXPECT_EQ(finger->getUserTag(), NoviceFinger::kUserTagShowing) << "3 s after the entry";
        EXPECT_TRUE(world(finger).fuzzyEquals(world(last), 6)) << "the finger starts at the last photo";
        // The slide runs at 300 points a second; it ends on a frame's centre.
        int reached = 0;
        for (int i = 0; i < 240 && !reached; ++i) {
            stepFrames(1);
            for (int f = 1; f <= 6; ++f)
                if (world(finger).fuzzyEquals(frameCentre(f), 0.5f)) reached = f;
        }
        if (c.target) {
            EXPECT_EQ(reached, c.target);
        } else {
            EXPECT_NE(reached, 0);
        }
        wall->removeFromParentAndCleanup(true);
        clearStore();
    }
}

TEST_F(P013Test, NoPhotoNoHintAndTheWelcomeOnlyAtTheFirstEntry) {
    P013* wall = open();
    ASSERT_NE(wall, nullptr);
    const int welcome = effectOf("P013:001");
    stepTime(2.1f);
    const int afterWelcome = effectOf("P013:001");
    EXPECT_NE(afterWelcome, welcome);
    const int idle = effectOf("P013:006");
    stepTime(13.0f);
    EXPECT_NE(effectOf("P013:006"), idle) << "every 15 s";
    EXPECT_NE(wall->getFingerLayer()->getFingerSprite()->getUserTag(), NoviceFinger::kUserTagShowing);
    wall->removeFromParentAndCleanup(true);

    P013* again = open();
    ASSERT_NE(again, nullptr);
    stepTime(2.5f);
    EXPECT_EQ(effectOf("P013:001"), afterWelcome) << "the second entry has no welcome";
}

TEST_F(P013Test, TouchesOnTheWallSparkleButNeverMoveIt) {
    P013* wall = open();
    ASSERT_NE(wall, nullptr);
    QZLayerJson* layout = wall->getLayerJson();
    const Vec2 at = layout->getPosition();
    touchBegin(1, Vec2(681, 420));
    EXPECT_NE(layout->getChildByName("particles/click.plist"), nullptr);
    touchMove(1, Vec2(781, 380));
    touchEnd(1, Vec2(781, 380));
    EXPECT_EQ(layout->getPosition(), at);
    advanceWall(1000);
    tap(Vec2(400, 420));
    EXPECT_NE(layout->getChildByName("particles/puzzledrag.plist"), nullptr);
    stepTime(1.5f);
    EXPECT_EQ(layout->getChildByName("particles/click.plist"), nullptr) << "finished sparkles leave";
}

}  // namespace
