// The photo wall over the pack's layout on a headless GL context, its photos real PNG files in the
// sandbox's writable folder: the table and the wall as the store describes them, hanging a photo
// (into an empty frame, over an old photo, outside every frame, after its file vanished), the
// blinking frames, the viewer on a filled frame, the idle hint and the scene's voices; and the
// play-through from the launch through the hub and back at both window shapes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/NotificationCenter.h"
#include "engine/render/Image.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "game/scenes/P013.h"
#include "game/scenes/P014_Main.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/NoviceFinger.h"
#include "game/shell/PLoader.h"
#include "game/shell/ShowPhotoDialog.h"
#include "game/widgets/DottedSprite.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"

using engine::Node;
using engine::Vec2;
using testing_support::PlayDriver;

namespace {

// Where the pack's layout puts the frames (layout and window coincide at the design size).
const float kFrameY = 560;
// Frames count from 1 and stand 212 apart: frame 1 is at x = 150, frame 3 at 574 and frame 6 at
// 1210.
float frameX(int frame) {
    return 150.0f + 212.0f * static_cast<float>(frame - 1);
}

// File names are appended to this path without a separator, so the path has to end with one.
std::string folder() {
    return GameManager::getInstance()->getAtlasSavePath();
}
// A 256 x 192 picture (a quarter of a real photo) stored under `key`.
void storePhoto(const std::string& key, const std::string& name) {
    // Four bytes for each pixel, all set to 200, so the buffer size has to match the width and
    // height passed to initWithRawData.
    std::vector<unsigned char> rgba(256u * 192u * 4u, 200);
    engine::Image image;
    ASSERT_TRUE(image.initWithRawData(rgba.data(), 256, 192, false));
    ASSERT_TRUE(image.saveToFile(folder() + name, true));
    // The name is stored last, so a failed save leaves the key as it was. The ASSERTs above leave
    // only this helper and the calling test goes on.
    engine::UserDefault::getInstance()->setStringForKey(key, name);
}
std::string photoName(int slot) {
    return "photos_" + std::to_string(slot) + "_abcdef.png";
}
// Wall files are numbered from 11 and end differently from the table's files: frame 4 gives
// photos_14_wallxx.png, slot 4 gives photos_4_abcdef.png. No two share a file, so a test can tell
// which one was deleted.
std::string wallName(int frame) {
    return "photos_" + std::to_string(10 + frame) + "_wallxx.png";
}
// Must run before the wall is opened, because the wall builds its loose photos from the store at
// its entry. The same holds for hangOnWall.
void takePhoto(int slot) {
    storePhoto(GameManager::photosKey(slot), photoName(slot));
}
void hangOnWall(int frame) {
    storePhoto(GameManager::showPhotosKey(frame), wallName(frame));
}
// Empties every photo slot and wall slot (the files stay).
void clearStore() {
    // One loop serves both kinds of key, because the table and the wall have the same number of
    // slots.
    for (int n = 1; n <= GameManager::kPhotoSlotCount; ++n) {
        engine::UserDefault::getInstance()->setStringForKey(GameManager::photosKey(n), "");
        engine::UserDefault::getInstance()->setStringForKey(GameManager::showPhotosKey(n), "");
    }
}
bool exists(const std::string& name) {
    return engine::FileUtils::getInstance()->isFileExist(folder() + name);
}

class P013Test : public testing_support::PlayTest {
  protected:
    // The first entry is remembered outside the scene object. Without this reset, whether the
    // welcome plays would depend on which tests ran earlier.
    void SetUp() override {
        PlayTest::SetUp();
        P013::resetFirstEntryForTests();
    }

    // The wall built by its registered create function and entered, as the curtain would.
    P013* open() {
        // The scene is created through the loader, so its registration is tested too. A failure
        // returns null and the calling test has to stop on it.
        PLoader* loader = PLoader::getLoader(GameP013);
        EXPECT_NE(loader, nullptr) << "the photo wall registers game 23";
        if (!loader) return nullptr;
        EXPECT_EQ(loader->getAsyncLoadSceneSelector(), nullptr);
        auto* wall = dynamic_cast<P013*>(loader->getCreateSceneSelector()(nullptr));
        EXPECT_NE(wall, nullptr);
        if (!wall) return nullptr;
        scene()->addChild(wall);
        play().step();
        return wall;
    }

    static Vec2 world(Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    // A finger carries `node` to `to` in 10 frames and lifts.
    void drag(Node* node, const Vec2& to) { play().drag(node, to, 10 * PlayDriver::kFrame); }
    static Vec2 frameCentre(int frame) { return Vec2(frameX(frame), kFrameY); }
    // Tests count frames from 1 as the layout does, while the vector starts at 0, so frame 3 is
    // element 2. The index is not checked and must be 1 to 6.
    static DottedSprite* frame(P013* wall, int index) {
        return wall->getFrames()[static_cast<size_t>(index - 1)];
    }
    // Each frame has two pins, for frame 3 pin003_a and pin003_b. The answer is true only when
    // both are visible, and a missing pin fails the test and gives false instead of being
    // dereferenced.
    static bool pinsShown(P013* wall, int index) {
        const std::string pin = "pin00" + std::to_string(index);
        Node* a = wall->getLayerJson()->getSubNode((pin + "_a").c_str());
        Node* b = wall->getLayerJson()->getSubNode((pin + "_b").c_str());
        EXPECT_TRUE(a && b);
        return a && b && a->isVisible() && b->isVisible();
    }
    // The viewers over the running engine scene.
    std::vector<ShowPhotoDialog*> viewers() const {
        // Viewers are children of the running scene, not of the wall, so searching the wall would
        // find none. Only direct children are looked at.
        std::vector<ShowPhotoDialog*> out;
        for (Node* child : engine::Director::getInstance()->getRunningScene()->getChildren())
            if (auto* viewer = dynamic_cast<ShowPhotoDialog*>(child)) out.push_back(viewer);
        return out;
    }
    int played(const std::string& key) { return play().sounds().count(key); }
};

// --- the table and the wall at the entry ---

TEST_F(P013Test, TheFramesTakeTheDottedPicturesPlacesAndTheCameraButtonIsHidden) {
    // Counted before the wall exists, so that the teardown below can be compared with it.
    const size_t observers = engine::NotificationCenter::getInstance()->getObserverCount();
    P013* wall = open();
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->getGameNumber(), GameP013);
    ASSERT_EQ(wall->getFrames().size(), 6u);
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        DottedSprite* f = frame(wall, i);
        EXPECT_EQ(f->getItemIndex(), i);
        // Looking up the layout's name for the dotted picture must give the frame itself, so code
        // that searches the layout by name still finds the right node.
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
    // Six frames with two notifications each make 12. The check is "at least", which leaves room
    // for other observers that the wall brings along.
    EXPECT_GE(engine::NotificationCenter::getInstance()->getObserverCount(), observers + 12)
        << "every frame observes the pick-up and the release";
    wall->removeFromParentAndCleanup(true);
    // Here the count must match exactly: an observer left behind would still be called for a frame
    // that is gone.
    EXPECT_EQ(engine::NotificationCenter::getInstance()->getObserverCount(), observers);
}

TEST_F(P013Test, LoosePhotosLieAtThePlacesForTheirCountInSlotOrder) {
    struct Case {
        std::vector<int> slots;
    };
    // The slots have gaps on purpose. With slots 1, 3 and 6 there are three photos, so slot 3 is
    // the second of them and lies at plan003_2, not at a place numbered after its slot.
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
            // The tag keeps the slot number, which the position in the list no longer tells once
            // slots are skipped.
            EXPECT_EQ(photo->getUserTag(), static_cast<float>(c.slots[j]));
            EXPECT_EQ(photo->getSpriteFileName(), folder() + photoName(c.slots[j]));
            EXPECT_TRUE(world(photo).fuzzyEquals(world(plan), 0.01f)) << place;
            EXPECT_FLOAT_EQ(photo->getRotation(), plan->getRotation());
            // The saved position is where the photo returns after a failed drop, so it has to
            // equal the starting place from the beginning.
            EXPECT_EQ(photo->getSavedPosition(), photo->getPosition());
            // 768 / 192 is 4, and 4 * 0.16 gives a scale of 0.64, so the picture is about 123
            // points high whatever its size in pixels.
            EXPECT_FLOAT_EQ(photo->getScale(), 768.0f / 192.0f * 0.16f) << "window height / picture height";
            // Each photo lies one step above the one before it, so overlapping photos have a fixed
            // order.
            EXPECT_EQ(photo->getLocalZOrder(), P013::kZLoosePhoto + static_cast<int>(j));
            EXPECT_EQ(photo->getParent(), wall->getLayerJson());
            EXPECT_TRUE(photo->isMoveAble());
        }
        // The wall goes and the store is emptied before the next case, otherwise the next wall
        // would count this case's photos as well.
        wall->removeFromParentAndCleanup(true);
        clearStore();
    }
}

TEST_F(P013Test, StoredNamesWithoutAReadablePictureLeaveNoPhotoAndNoPins) {
    takePhoto(2);
    // This name has no file at all, while slot 5 below has a file that cannot be decoded. Both
    // ways of failing must end in a skipped slot.
    engine::UserDefault::getInstance()->setStringForKey("photos3", "photos_3_gone.png");
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the wall reads it.
    std::ofstream(folder() + "photos_5_broken.png") << "not a picture";
    engine::UserDefault::getInstance()->setStringForKey("photos5", "photos_5_broken.png");
    hangOnWall(4);
    engine::UserDefault::getInstance()->setStringForKey("showPhotos5", "photos_9_gone.png");
    engine::UserDefault::getInstance()->setStringForKey("showPhotos6", "photos_5_broken.png");
    P013* wall = open();
    ASSERT_NE(wall, nullptr);
    ASSERT_EQ(wall->getLoosePhotos().size(), 1u) << "the slots naming a missing or damaged file are skipped";
    // Three slots hold a name but only one picture loads, and the photo lies at the place for a
    // single photo. The places follow the photos that could be loaded, not the names in the store.
    EXPECT_TRUE(world(wall->getLoosePhotos()[0])
                    .fuzzyEquals(world(wall->getLayerJson()->getSubNode("plan001_1")), 0.01f));

    DottedSprite* hung = frame(wall, 4);
    EXPECT_TRUE(hung->getHavingPhoto());
    ASSERT_NE(hung->getHavingPhotos(), nullptr);
    QZSprite* photo = hung->getHavingPhotos();
    EXPECT_EQ(photo->getSpriteFileName(), folder() + wallName(4));
    // Photo and frame share a parent, so their positions and rotations can be compared directly,
    // and one step in the order is enough to put the photo on top.
    EXPECT_EQ(photo->getParent(), hung->getParent());
    EXPECT_EQ(photo->getLocalZOrder(), hung->getLocalZOrder() + 1);
    EXPECT_EQ(photo->getPosition(), hung->getPosition());
    EXPECT_FLOAT_EQ(photo->getRotation(), hung->getRotation());
    EXPECT_FLOAT_EQ(photo->getScale(), DottedSprite::kPhotoScale);
    EXPECT_TRUE(photo->isVisible());
    EXPECT_TRUE(pinsShown(wall, 4));

    for (int f : {5, 6}) {
        SCOPED_TRACE(f);
        DottedSprite* gone = frame(wall, f);
        EXPECT_FALSE(gone->getHavingPhoto()) << "nothing to show: the frame takes a new photo";
        EXPECT_EQ(gone->getHavingPhotos(), nullptr);
        EXPECT_FALSE(pinsShown(wall, f));
    }
    // The skipped wall pictures have to leave their names in the log, since nothing on the screen
    // tells that they failed.
    EXPECT_TRUE(engine::Log::contains("photos_9_gone.png"));
    EXPECT_TRUE(engine::Log::contains("photos_5_broken.png"));
}

// --- hanging a photo ---

TEST_F(P013Test, APhotoDroppedInAnEmptyFrameSnapsInAndTheStoreMovesItsName) {
    takePhoto(1);
    takePhoto(2);
    P013* wall = open();
    ASSERT_NE(wall, nullptr);
    // Photos lie in slot order, so element 1 is the photo of slot 2. The pointer is kept because
    // hanging the photo takes it out of the list.
    QZSprite* photo = wall->getLoosePhotos()[1];
    // The drop is off the centre but still inside the frame, so the later position check proves
    // that the photo was pulled into place.
    drag(photo, frameCentre(3) + Vec2(40, -30));
    EXPECT_EQ(wall->getLoosePhotos().size(), 1u);
    DottedSprite* f = frame(wall, 3);
    // All of this is checked right after the release, before the wait: the frame, the pins and the
    // store change at once, and only the movement takes time.
    EXPECT_TRUE(f->getHavingPhoto());
    EXPECT_EQ(f->getHavingPhotos(), photo);
    EXPECT_TRUE(pinsShown(wall, 3));
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(photo->isMoveAble());
    EXPECT_EQ(photo->getLocalZOrder(), f->getLocalZOrder() + 1);
    // Only the name moves, from table slot 2 to wall slot 3. The file keeps its name, so a picture
    // on the wall may still carry its old slot number, and slot 1 is untouched.
    EXPECT_EQ(GameManager::getInstance()->getShowPhotosFileFromIndex(3), photoName(2));
    EXPECT_EQ(GameManager::getInstance()->getSavePhotosFileFromIndex(2), "");
    EXPECT_EQ(GameManager::getInstance()->getSavePhotosFileFromIndex(1), photoName(1));

    play().wait(0.25f);
    EXPECT_TRUE(world(photo).fuzzyEquals(frameCentre(3), 0.01f));
    EXPECT_FLOAT_EQ(photo->getRotation(), f->getRotation());
    EXPECT_FLOAT_EQ(photo->getScale(), DottedSprite::kPhotoScale);
    EXPECT_EQ(played("P013:003"), 1) << "the snap ends with its sound";

    // The hung photo no longer follows a finger: the tap reaches the frame below.
    drag(photo, Vec2(600, 200));
    EXPECT_TRUE(world(photo).fuzzyEquals(frameCentre(3), 0.01f));
}

TEST_F(P013Test, ANewPhotoThrowsTheOldOneOutToItsSideAndItsFileIsDeleted) {
    struct Case {
        int frame;
        float dx;
    };
    // Frame 2 hangs in the left half and throws its photo left, frame 5 hangs in the right half
    // and throws it right.
    for (const Case& c : {Case{2, -1500}, Case{5, 1500}}) {
        SCOPED_TRACE(c.frame);
        // The previous case ended with a photo hung in the store, which would fill another frame
        // of this wall.
        clearStore();
        takePhoto(1);
        hangOnWall(c.frame);
        P013* wall = open();
        ASSERT_NE(wall, nullptr);
        DottedSprite* f = frame(wall, c.frame);
        QZSprite* old = f->getHavingPhotos();
        ASSERT_NE(old, nullptr);
        // The old photo is removed from its parent during the test and could be destroyed then.
        // This reference keeps it alive for the checks after the flight.
        engine::RefPtr<QZSprite> keepOld(old);
        const Vec2 start = old->getPosition();
        QZSprite* photo = wall->getLoosePhotos()[0];
        // The sounds of the previous case would be counted too, so the log is cleared before the
        // drag.
        play().sounds().clear();
        drag(photo, frameCentre(c.frame));
        EXPECT_EQ(played("P013:007"), 1);
        EXPECT_EQ(f->getHavingPhotos(), photo);
        // The replaced photo's file is deleted and the store already names the new one while the
        // old sprite is still in flight.
        EXPECT_FALSE(exists(wallName(c.frame)));
        EXPECT_EQ(GameManager::getInstance()->getShowPhotosFileFromIndex(c.frame), photoName(1));
        EXPECT_EQ(GameManager::getInstance()->getSavePhotosFileFromIndex(1), "");

        // The two waits bracket the 1.2 s flight: after 0.6 s the photo still has its parent,
        // after 1.25 s it must be gone.
        play().wait(0.6f);
        EXPECT_NE(old->getParent(), nullptr) << "still flying";
        play().wait(0.65f);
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
    // During the way back the photo keeps the order of a carried one and cannot be picked up, so a
    // second drag cannot start in the middle of the movement.
    EXPECT_EQ(photo->getLocalZOrder(), P013::kZCarriedPhoto);
    EXPECT_FALSE(photo->isMoveAble());
    // A failed drop must leave the store alone, so the photo still belongs to slot 1.
    EXPECT_EQ(GameManager::getInstance()->getSavePhotosFileFromIndex(1), photoName(1));
    for (DottedSprite* f : wall->getFrames()) EXPECT_FALSE(f->getHavingPhoto());

    drag(photo, frameCentre(1));  // too early: the photo cannot be picked up yet
    EXPECT_FALSE(frame(wall, 1)->getHavingPhoto());
    // The ten frames of the failed second drag already count towards the 0.3 s, so a short wait is
    // enough to pass it.
    play().wait(0.15f);
    EXPECT_TRUE(photo->getPosition().fuzzyEquals(place, 0.01f));
    EXPECT_FLOAT_EQ(photo->getRotation(), turn);
    EXPECT_EQ(photo->getLocalZOrder(), P013::kZLoosePhoto);
    EXPECT_TRUE(photo->isMoveAble());
    // The same drag that was refused above now succeeds, which shows that only the return had
    // blocked it.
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
    // The file is removed after the wall has loaded it, so the sprite still looks normal and only
    // the attempt to hang it can find the file missing.
    ASSERT_TRUE(engine::FileUtils::getInstance()->removeFile(folder() + photoName(1)));

    drag(photo, frameCentre(2));
    // The file has to be checked before anything is thrown out, deleted or stored. In another
    // order the old photo would be lost with nothing to replace it.
    EXPECT_EQ(frame(wall, 2)->getHavingPhotos(), old);
    EXPECT_EQ(played("P013:007"), 0) << "the old photo is not thrown away";
    EXPECT_EQ(wall->getLoosePhotos().size(), 1u);
    EXPECT_EQ(GameManager::getInstance()->getShowPhotosFileFromIndex(2), wallName(2));
    EXPECT_TRUE(exists(wallName(2)));
    // Longer than the 1.2 s a thrown photo takes to disappear, so a removal that was started by
    // mistake would show in the checks below.
    play().wait(1.3f);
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
    // The finger goes down and stays still, so picking the photo up must be enough to start the
    // blinking.
    touchBegin(1, from);
    EXPECT_EQ(photo->getLocalZOrder(), P013::kZCarriedPhoto);
    int shown = 0, hidden = 0;
    for (int i = 0; i < 120; ++i) {
        play().step();
        frame(wall, 1)->isVisible() ? ++shown : ++hidden;
        // Empty frames blink in step: frames 1 and 5 are compared in every frame of the loop.
        EXPECT_EQ(frame(wall, 1)->isVisible(), frame(wall, 5)->isVisible());
        EXPECT_FALSE(frame(wall, 6)->isVisible()) << "a filled frame does not blink";
    }
    // Shown and hidden should share the 120 frames equally, and the margin of 2 allows for where
    // the first and last change fall.
    EXPECT_NEAR(shown, 60, 2);
    EXPECT_NEAR(hidden, 60, 2);
    touchEnd(1, from);
    // Gives the photo time to return. A frame must not stay visible when the release happens
    // during the shown half of a blink.
    play().step(40);
    for (DottedSprite* f : wall->getFrames()) EXPECT_FALSE(f->isVisible());
}

TEST_F(P013Test, ATapOnAFilledFrameOpensItsViewerAndOnAnEmptyOneNothing) {
    hangOnWall(4);
    P013* wall = open();
    ASSERT_NE(wall, nullptr);
    play().tapAt(frameCentre(1));
    EXPECT_TRUE(viewers().empty());
    EXPECT_EQ(played("P013:004"), 0);

    play().tapAt(frameCentre(4));
    // From here on this local name hides the fixture's open(), so the wall has to be opened before
    // this line.
    const auto open = viewers();
    ASSERT_EQ(open.size(), 1u);
    // The viewer must get the frame's number, 4, although no other frame is filled.
    EXPECT_EQ(open[0]->getSlot(), 4);
    EXPECT_EQ(open[0]->getLocalZOrder(), DottedSprite::kZViewer);
    EXPECT_EQ(played("P013:004"), 1);
    EXPECT_NE(wall->getLayerJson()->getChildByName("particles/tapphotos.plist"), nullptr);
    play().wait(0.6f);
    play().tap(open[0]->getLayerJson()->getSubNode("cancle"), "the viewer's close button");
    play().wait(1.0f);
    EXPECT_TRUE(viewers().empty());
}

// --- hints and voices ---

TEST_F(P013Test, TheHintLeadsFromTheLastLoosePhotoToTheFirstEmptyFrame) {
    // hung lists the frames filled beforehand, and target is the frame the finger should end on.
    struct Case {
        std::vector<int> hung;
        int target;  // 0: any frame (all full)
    };
    // The target is the lowest empty frame: with 1 and 2 filled it is 3. With all six filled there
    // is no empty frame, and the finger may lead to any of them.
    for (const Case& c : {Case{{}, 1}, Case{{1, 2}, 3}, Case{{1, 2, 3, 4, 5, 6}, 0}}) {
        SCOPED_TRACE(c.target);
        takePhoto(2);
        takePhoto(5);
        for (int f : c.hung) hangOnWall(f);
        P013* wall = open();
        ASSERT_NE(wall, nullptr);
        QZSprite* finger = wall->getFingerLayer()->getFingerSprite();
        // With slots 2 and 5 taken, the last loose photo is the one from slot 5.
        QZSprite* last = wall->getLoosePhotos().back();
        play().wait(2.9f);
        EXPECT_NE(finger->getUserTag(), NoviceFinger::kUserTagShowing);
        // Steps singly and stops at the first frame that shows the finger, because a longer wait
        // would let it slide away from the photo before its start is checked.
        for (int i = 0; i < 12 && finger->getUserTag() != NoviceFinger::kUserTagShowing; ++i) play().step();
        EXPECT_EQ(finger->getUserTag(), NoviceFinger::kUserTagShowing) << "3 s after the entry";
        EXPECT_TRUE(world(finger).fuzzyEquals(world(last), 6)) << "the finger starts at the last photo";
        // The slide runs at 300 points a second; it ends on a frame's centre.
        int reached = 0;
        // Watches all six centres and keeps the first one reached, so a wrong target is reported
        // by its number. The limit of 240 frames ends the loop if none is reached.
        for (int i = 0; i < 240 && !reached; ++i) {
            play().step();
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
    // Checks at 1.9 s and 2.1 s bracket the welcome at two seconds.
    play().wait(1.9f);
    EXPECT_EQ(played("P013:001"), 0);
    play().wait(0.2f);
    EXPECT_EQ(played("P013:001"), 1);
    // 2.1 s have passed already, so this ends at 14.9 s, just before the voice that comes every 15
    // s. The next wait goes to 15.1 s.
    play().wait(12.8f);
    EXPECT_EQ(played("P013:006"), 0);
    play().wait(0.2f);
    EXPECT_EQ(played("P013:006"), 1) << "every 15 s";
    // The hint starts at a loose photo. The table is empty, so after 15 s there is still no
    // finger.
    EXPECT_NE(wall->getFingerLayer()->getFingerSprite()->getUserTag(), NoviceFinger::kUserTagShowing);
    wall->removeFromParentAndCleanup(true);

    // Opened without a reset in between, so this wall counts as a second entry. The sound count
    // runs through the whole test, so it has to stay at 1.
    P013* again = open();
    ASSERT_NE(again, nullptr);
    play().wait(2.5f);
    EXPECT_EQ(played("P013:001"), 1) << "the second entry has no welcome";
}

TEST_F(P013Test, TouchesOnTheWallSparkleButNeverMoveIt) {
    P013* wall = open();
    ASSERT_NE(wall, nullptr);
    QZLayerJson* layout = wall->getLayerJson();
    const Vec2 at = layout->getPosition();
    // This point lies between the table and the wall, so no photo or frame takes the touch and it
    // reaches the layout.
    touchBegin(1, Vec2(681, 420));
    EXPECT_NE(layout->getChildByName("particles/click.plist"), nullptr);
    // Moves by 100 to the right and 40 down, enough to show a shift if the layout followed the
    // finger.
    touchMove(1, Vec2(781, 380));
    touchEnd(1, Vec2(781, 380));
    EXPECT_EQ(layout->getPosition(), at);
    play().tapAt(Vec2(400, 420));
    EXPECT_NE(layout->getChildByName("particles/puzzledrag.plist"), nullptr);
    play().wait(1.5f);
    EXPECT_EQ(layout->getChildByName("particles/click.plist"), nullptr) << "finished sparkles leave";
}

// --- the play-through ---

// From the launch through the hub's script to its album icon, the wall's script (hang the photo of
// the table in the first frame, open and close its viewer, home), back to the hub.
template <class Window>
class P013PlayThrough : public Window {
  protected:
    // Runs after the base class has set up, and makes the wall's entry count as the first one
    // whichever tests ran before.
    void SetUp() override {
        Window::SetUp();
        P013::resetFirstEntryForTests();
    }
    void fromTheHubAndBack() {
        // The store is filled before the launch because the album icon depends on it. Slot 4 has
        // the only loose photo and frame 1 is already taken, so hanging it there also covers
        // throwing out an old one.
        takePhoto(4);
        hangOnWall(1);
        const testing_support::PlayScript* hubScript = testing_support::PlayScript::find(GameHome);
        const testing_support::PlayScript* script = testing_support::PlayScript::find(GameP013);
        ASSERT_NE(hubScript, nullptr);
        ASSERT_NE(script, nullptr);
        this->launch();
        hubScript->run(this->play());
        // The hub's script has to leave the hub as the current scene, since the icon is taken from
        // the scene object itself.
        auto* hub = dynamic_cast<P014_Main*>(this->play().scene());
        ASSERT_NE(hub, nullptr);
        ASSERT_TRUE(this->play().isShown(hub->getAlbumIcon())) << "photos are stored: the album shows";
        ASSERT_TRUE(this->play().tap(hub->getAlbumIcon(), "the album icon"));
        ASSERT_TRUE(this->play().enterScene(GameP013));
        script->run(this->play());
        EXPECT_TRUE(this->play().enterScene(GameHome));
        EXPECT_EQ(this->play().failures(), 0);

        GameManager* store = GameManager::getInstance();
        EXPECT_EQ(store->getShowPhotosFileFromIndex(1), photoName(4)) << "hung in the first frame";
        EXPECT_EQ(store->getSavePhotosFileFromIndex(4), "");
        EXPECT_FALSE(exists(wallName(1))) << "the photo it replaced is deleted";
        // The photo now hangs in frame 1 under its old file name. Deleting the old wall file must
        // not touch this one.
        EXPECT_TRUE(exists(photoName(4)));
        // P013:007 belongs to throwing out the old photo and P013:003 to the end of the snap, so
        // both together show that the replacement ran to its end.
        for (const char* key : {"Home:003", "P013:007", "P013:003", "Common:popup", "P013:004",
                                "Common:close", "Common:button"})
            EXPECT_TRUE(this->play().sounds().played(key)) << key;
        // Table slot 4 is empty by now, so the answer rests on the photo on the wall.
        EXPECT_TRUE(store->exitPhotosWithAlbumicon()) << "the album stays: a photo hangs";
    }
};

using P013PlayTest = P013PlayThrough<testing_support::PlayTest>;
using P013WidePlayTest = P013PlayThrough<testing_support::WidePlayTest>;

TEST_F(P013PlayTest, FromTheHubHangAPhotoAndBack) {
    fromTheHubAndBack();
}

TEST_F(P013WidePlayTest, FromTheHubHangAPhotoAndBack) {
    fromTheHubAndBack();
}

}  // namespace
