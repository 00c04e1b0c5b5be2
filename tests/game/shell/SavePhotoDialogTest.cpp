// The photo card over a real capture on a headless GL context: the capture upright on the card,
// the scene left as it was, a photo stored as a 1024 x 768 RGB PNG with straight colours, the six
// slots in turn and their reuse, names that must not reach file deletion, a write that fails, the
// 2.5 s debounce, and the buttons that belong to the owner.
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ShellServicesTest.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZRenderTargetPool.h"
#include "game/shell/SavePhotoDialog.h"
#include "platform/engine/render/GLTestEnvironment.h"

using engine::Color4B;
using engine::Vec2;

namespace {

// Photographs a two-colour scene with the card, then checks what reaches the screen, the disk and
// the stored keys. There are two ways to store: a press of "togame" starts a write that ends some
// frames later, so awaitStore must run before the keys are read, while a direct savePhotos call is
// finished when it returns. Both take the slot and file number from the stored photo count and the
// six slot names. Buttons that the card does not handle itself arrive in the owner list through
// the callback that open installs.
constexpr const char* kLayout = "game/json/savealbum.json";
const Color4B kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255);

// One press passed on to the owner. The tag is -1 if no node came with it, and withEvent tells a
// real touch from a press made without one, as by the back key.
struct OwnerClick {
    int tag;
    bool withEvent;
};

class SavePhotoDialogTest : public ShellServicesTest {
  protected:
    void SetUp() override {
        ShellServicesTest::SetUp();
        // The scene to photograph: red above, blue below except at the right, where nothing is.
        auto* top = engine::LayerColor::create(kRed, 1363, 384);
        // Red fills y 384 to 768 over the full width and blue y 0 to 384 up to x = 1000. The empty
        // part right of that lets a test look at transparent pixels.
        top->setPosition(Vec2(0, 384));
        scene()->addChild(top);
        scene()->addChild(engine::LayerColor::create(kBlue, 1000, 384));
        stepFrames(1);
    }
    // The callback is set before the card is shown, so no press can be missed. Each card opened in
    // a test adds to the same owner list.
    SavePhotoDialog* open() {
        SavePhotoDialog* dialog = SavePhotoDialog::create(kLayout, scene());
        if (dialog) {
            dialog->setClickButtonEndCallBack([this](engine::Node* node, QZTouchEvent* event) {
                owner.push_back({node ? node->getTag() : -1, event != nullptr});
            });
        }
        showDialog(dialog);
        EXPECT_TRUE(dialog && dialog->isShown());
        return dialog;
    }
    engine::Node* button(SavePhotoDialog* dialog, const char* name) const {
        return dialog->getLayerJson()->getSubNode(name);
    }
    // A stand-in photo file in the writable folder, named under `key`.
    void storePhoto(const std::string& key, const std::string& name, bool withFile = true) {
        // Without a file the key still names the photo, which gives a slot whose file is gone. The
        // empty name is kept from removeFile because the path would then be the writable folder
        // itself.
        if (withFile)
            std::ofstream(folder() + name) << "png";
        else if (!name.empty())
            engine::FileUtils::getInstance()->removeFile(folder() + name);
        engine::UserDefault::getInstance()->setStringForKey(key, name);
    }
    bool exists(const std::string& name) const {
        return engine::FileUtils::getInstance()->isFileExist(folder() + name);
    }
    // Read through GameManager, not from the raw key, so a name it rejects comes back as empty.
    static std::string slot(int n) { return GameManager::getInstance()->getSavePhotosFileFromIndex(n); }
    // Frames until the press's file is in and its outcome delivered.
    void awaitStore(SavePhotoDialog* dialog) {
        // The write runs on real time, hence the sleep beside the stepped frame. The limit of 600
        // frames makes a write that never ends a failed check and not a test that hangs.
        for (int frame = 0; frame < 600 && dialog->isStoringPhoto(); ++frame) {
            stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(dialog->isStoringPhoto());
    }

    std::vector<OwnerClick> owner;
};

TEST_F(SavePhotoDialogTest, TheCardShowsTheCaptureUprightAndTheSceneStaysAsItWas) {
    // Taken before the card is created, since creating it draws the scene into a texture and must
    // put back whatever it changed for that.
    const Vec2 position = scene()->getPosition(), anchor = scene()->getAnchorPoint();
    const float scale = scene()->getScale();
    SavePhotoDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(scene()->getPosition(), position);
    EXPECT_EQ(scene()->getAnchorPoint(), anchor);
    EXPECT_FLOAT_EQ(scene()->getScale(), scale);
    EXPECT_FLOAT_EQ(dialog->getCapturedWidth(), 1363);
    EXPECT_FLOAT_EQ(dialog->getCapturedHeight(), 768);

    engine::RenderTexture* card = dialog->getCard();
    ASSERT_NE(card, nullptr);
    EXPECT_FLOAT_EQ(card->getScale(), 0.6f) << "60 % of the window height";
    EXPECT_EQ(card->getParent(), dialog->getLayerJson()->getSubNode("pic"));
    // The image is read with its top row first, so row 100 lies in the red half and row 700 in the
    // blue one; they meet at row 384. Column 680 is left of x = 1000, where the blue ends.
    engine::Image* picture = card->newImage(true);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(render_test::near(picture->getPixel(680, 100), kRed, 2)) << "top row first: red";
    EXPECT_TRUE(render_test::near(picture->getPixel(680, 700), kBlue, 2));
    // The image belongs to the caller, so each newImage in these tests is paired with a release.
    picture->release();
    EXPECT_FALSE(dialog->getPictureSprite()->isVisible());
    EXPECT_FALSE(dialog->getLayerJson()->getSubNode("photo")->isVisible());
    EXPECT_FALSE(dialog->getAlbumIcon()->isVisible()) << "faded out until a photo flies in";
    stepTime(0.8f);
}

TEST_F(SavePhotoDialogTest, ACardStillOpenKeepsItsPictureAndTheNextCaptureIsTheSceneAsItIsNow) {
    // The cards' window-sized targets are kept for the next tap: a card on screen is never drawn
    // over, and a kept target shows the scene of its own tap.
    auto cardPixel = [](SavePhotoDialog* dialog) {
        // A failed read gives the default colour, so the comparison fails without a null pointer
        // being used.
        engine::Image* picture = dialog->getCard()->newImage(true);
        const Color4B pixel = picture ? picture->getPixel(680, 100) : Color4B();
        if (picture) picture->release();
        return pixel;
    };
    // The reference is needed because the first card is still examined after it has closed and
    // left its parent.
    engine::RefPtr<SavePhotoDialog> first(open());
    ASSERT_NE(first.get(), nullptr);
    auto* green = engine::LayerColor::create(Color4B(0, 255, 0, 255), 1363, 768);
    scene()->addChild(green, 50);
    stepFrames(1);
    SavePhotoDialog* second = open();
    ASSERT_NE(second, nullptr);
    // While the first card is on screen the second must get a target of its own, or the new
    // capture would replace the picture already shown.
    EXPECT_NE(second->getCard(), first->getCard());
    EXPECT_TRUE(render_test::near(cardPixel(first.get()), kRed, 2)) << "the open card as it was taken";
    EXPECT_FALSE(render_test::near(cardPixel(second), kRed, 2));

    second->onClickButton(button(second, "cancle"), nullptr);
    first->onClickButton(button(first.get(), "cancle"), nullptr);
    stepTime(0.8f);
    EXPECT_EQ(first->getParent(), nullptr);
    // Drops the test's reference to the first card before the third opens, so that it does not
    // keep the card and its target in use.
    first = nullptr;
    green->removeFromParent();
    // The scene is blue over its whole area now, so red or green at the sampled pixel would be
    // left over from an earlier capture.
    scene()->addChild(engine::LayerColor::create(kBlue, 1363, 768), 50);
    stepFrames(1);
    SavePhotoDialog* third = open();
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(render_test::near(cardPixel(third), kBlue, 2)) << "a kept target drawn anew";
    EXPECT_LE(QZRenderTargetPool::keptCount(1363, 768, true), QZRenderTargetPool::kMaxKept);
    stepTime(0.8f);
}

TEST_F(SavePhotoDialogTest, TogameStoresA1024x768PngInTheFirstSlotAndFliesItIntoTheAlbum) {
    // Half-transparent red over nothing; the photo shows the scene from x = 169.5 on.
    auto* glass = engine::LayerColor::create(Color4B(255, 0, 0, 128), 100, 100);
    // The glass lies right of x = 1000, where no blue is behind it. In the photo it covers x 1050
    // - 169.5 = 880.5 to 980.5 and rows 618 to 718, so the pixel (930, 668) read below is close to
    // its middle.
    glass->setPosition(Vec2(1050, 50));
    scene()->addChild(glass, 5);
    SavePhotoDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const int flySound = effectOf("P010:024");

    tap(button(dialog, "togame"));
    EXPECT_TRUE(owner.empty());
    // The keys and the flight wait for the whole file, written meanwhile.
    EXPECT_TRUE(dialog->isStoringPhoto());
    // The slot and the count must not change before the file is whole, or an interrupted write
    // would leave a key that names a broken photo.
    EXPECT_EQ(slot(1), "");
    EXPECT_EQ(GameManager::getInstance()->getPhotosSum(), 0);
    EXPECT_EQ(effectOf("P010:024"), flySound);
    awaitStore(dialog);
    const std::string name = slot(1);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.substr(0, 9), "photos_1_");
    // The name is the prefix with the photo's number, six random letters and the extension: 9 + 6
    // + 4 = 19 characters for the first photo.
    EXPECT_EQ(name.size(), std::string("photos_1_abcdef.png").size());
    for (char c : name.substr(9, 6)) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) << name;
    EXPECT_EQ(GameManager::getInstance()->getPhotosSum(), 1);

    engine::Image photo;
    ASSERT_TRUE(photo.initWithImageFile(folder() + name));
    EXPECT_EQ(photo.getWidth(), 1024);
    EXPECT_EQ(photo.getHeight(), 768);
    EXPECT_FALSE(photo.hasAlpha());
    // With the 169.5 offset, column 512 is scene x 681.5 and column 100 is 269.5, so both fall on
    // the coloured layers.
    EXPECT_TRUE(render_test::near(photo.getPixel(512, 100), kRed, 2));
    EXPECT_TRUE(render_test::near(photo.getPixel(100, 600), kBlue, 2));
    // The screen shows (128, 0, 0) there; the file holds the straight colour.
    EXPECT_TRUE(render_test::near(photo.getPixel(930, 668), Color4B(255, 0, 0, 255), 3));

    EXPECT_NE(effectOf("P010:024"), flySound);
    stepTime(0.2f);
    EXPECT_TRUE(dialog->getAlbumIcon()->isVisible()) << "fading in while the copy flies";
    stepTime(1.4f);
    EXPECT_FALSE(dialog->getAlbumIcon()->isVisible()) << "faded out again after the flight";
    // The flying copy is recognised by its z order of 2000 among the layout's children; one left
    // behind would stay over the card.
    int clones = 0;
    for (engine::Node* child : dialog->getLayerJson()->getChildren())
        clones += child->getLocalZOrder() == 2000;
    EXPECT_EQ(clones, 0) << "the flying copy removed itself";
    EXPECT_TRUE(dialog->isShown()) << "the card stays open";
}

TEST_F(SavePhotoDialogTest, SlotsRunInTurnAndAfterSixReuseAnEmptiedOne) {
    struct Case {
        const char* what;
        int sum;        // photos taken before
        int emptySlot;  // 0: all six hold files
        int goneSlot;   // a slot naming a file that is gone (0: none)
        int expectedSlot;
        bool oldFileDeleted;  // the chosen slot's previous file
    };
    // The turn gives slot sum % 6 + 1, so 6 and 12 lead to slot 1 and 7 leads to slot 2. From the
    // seventh photo on, a slot that is empty or whose file is gone goes before the turn, so that
    // no existing photo is replaced while there is room.
    const Case cases[] = {
        {"fresh install", 0, 1, 0, 1, false},
        {"sixth photo", 5, 6, 0, 6, false},
        {"seventh, all full", 6, 0, 0, 1, true},
        {"thirteenth, all full", 12, 0, 0, 1, true},
        {"eighth, all full", 7, 0, 0, 2, true},
        {"seventh, wall emptied slot 3", 6, 3, 0, 3, false},
        {"seventh, slot 4's file gone", 6, 0, 4, 4, false},
    };
    SavePhotoDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one dialog, so each round sets the count and all six slots again and
        // depends on nothing the previous round left.
        engine::UserDefault::getInstance()->setIntegerForKey("photosSum", c.sum);
        for (int k = 1; k <= 6; ++k) {
            const std::string old = "old" + std::to_string(k) + ".png";
            if (k == c.emptySlot || (c.sum < 6 && k > c.sum))
                storePhoto(GameManager::photosKey(k), "", false);
            else
                storePhoto(GameManager::photosKey(k), old, k != c.goneSlot);
        }
        // Called directly, without a button, so neither the debounce nor the wait for the write
        // comes into play: the keys can be read at once.
        ASSERT_TRUE(dialog->savePhotos());
        EXPECT_EQ(GameManager::getInstance()->getPhotosSum(), c.sum + 1);
        const std::string name = slot(c.expectedSlot);
        // The number's length is part of the compared prefix: after 12 photos "photos_13_" has 7 +
        // 2 + 1 = 10 characters.
        EXPECT_EQ(name.substr(0, 7 + std::to_string(c.sum + 1).size() + 1),
                  "photos_" + std::to_string(c.sum + 1) + "_");
        EXPECT_TRUE(exists(name));
        for (int k = 1; k <= 6; ++k) {
            if (k == c.expectedSlot) continue;
            const std::string old = "old" + std::to_string(k) + ".png";
            // The same condition as in the set-up above, turned round: true for the slots that
            // were given a name.
            const bool stored = !(k == c.emptySlot || (c.sum < 6 && k > c.sum));
            EXPECT_EQ(slot(k), stored ? old : "") << "slot " << k;
            // The slot whose file was removed keeps its name, but there is no file of it to look
            // for.
            if (stored && k != c.goneSlot) {
                EXPECT_TRUE(exists(old)) << "slot " << k << " keeps its file";
            }
        }
        const std::string replaced = "old" + std::to_string(c.expectedSlot) + ".png";
        // The other rows use a slot that had no file, so there is nothing whose deletion could be
        // checked.
        if (c.oldFileDeleted) {
            EXPECT_FALSE(exists(replaced)) << "exactly the replaced photo's file goes";
        }
        engine::FileUtils::getInstance()->removeFile(folder() + name);
    }
    stepTime(0.1f);
}

TEST_F(SavePhotoDialogTest, DamagedRecordsNeverReachFileDeletionNorLoseAPhoto) {
    SavePhotoDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // A slot name that leaves the folder: read as empty, so the slot is reused and nothing outside
    // (nor the file it points at) is deleted.
    std::ofstream(folder() + "keep.png") << "png";
    // The folder x must exist, or the path x/../keep.png would not lead to keep.png on disk and
    // the file would survive even an attempt to delete it.
    engine::FileUtils::getInstance()->createDirectory(folder() + "x");
    engine::UserDefault::getInstance()->setIntegerForKey("photosSum", 6);
    // With slots 2 to 6 full and a count of 6, slot 1 is chosen both by the turn and as the only
    // free one. The record with the bad path is therefore the one being replaced.
    for (int k = 2; k <= 6; ++k) storePhoto(GameManager::photosKey(k), "old" + std::to_string(k) + ".png");
    engine::UserDefault::getInstance()->setStringForKey("photos1", "x/../keep.png");
    ASSERT_TRUE(dialog->savePhotos());
    EXPECT_TRUE(exists("keep.png"));
    EXPECT_EQ(slot(1).substr(0, 9), "photos_7_");
    EXPECT_TRUE(engine::Log::contains("x/../keep.png"));

    // A damaged count reads as 0; the photo in slot 1 stays while another slot is free.
    engine::UserDefault::getInstance()->setStringForKey("photosSum", "lots");
    storePhoto("photos1", "first.png");
    // A count of 0 would lead to slot 1 by turn, but that slot holds a file. Slot 3 is the only
    // empty one, so the photo goes there.
    storePhoto("photos3", "", false);
    ASSERT_TRUE(dialog->savePhotos());
    EXPECT_EQ(slot(1), "first.png");
    EXPECT_TRUE(exists("first.png"));
    // The number in the name comes from the count as read, 0 + 1, even though higher numbers have
    // been used before.
    EXPECT_EQ(slot(3).substr(0, 9), "photos_1_");
    EXPECT_EQ(GameManager::getInstance()->getPhotosSum(), 1);
}

// The photo as it was stored before its read-back came in bands and its pass went unblended: the
// whole picture drawn blended into the album's size, read back, then encoded bottom row first.
TEST_F(SavePhotoDialogTest, TheStoredPhotoIsTheFileOfTheWholeReadBackEncodedAfter) {
    auto* glass = engine::LayerColor::create(Color4B(255, 0, 0, 128), 300, 100);
    glass->setPosition(Vec2(900, 50));  // half over nothing, half over blue
    scene()->addChild(glass, 5);
    // At alpha 3 a channel adds very little: 200 x 3 / 255 is about 2.4 levels. Any difference in
    // blending or rounding between the two ways of drawing would show in the bytes.
    auto* faint = engine::LayerColor::create(Color4B(20, 200, 90, 3), 400, 300);
    faint->setPosition(Vec2(300, 200));
    scene()->addChild(faint, 6);
    SavePhotoDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // The second press draws into the target the first one used.
    ASSERT_TRUE(dialog->savePhotos());
    ASSERT_TRUE(dialog->savePhotos());
    // The count starts at 0, so the two photos are in slots 1 and 2. Both are compared, to show
    // that a target used before leaves no trace in the second file.
    const std::vector<std::string> stored = {folder() + slot(1), folder() + slot(2)};

    QZSprite* picture = dialog->getPictureSprite();
    // The card's own sprite is borrowed for the drawing, so its scale and position are kept here
    // and put back afterwards.
    const float scale = picture->getScale();
    const Vec2 position = picture->getPosition();
    engine::RenderTexture* target = engine::RenderTexture::create(1024, 768);
    ASSERT_NE(target, nullptr);
    picture->setVisible(true);
    // Fitted by height: the 1363 x 768 capture centred in 1024 x 768 loses 339 / 2 = 169.5 points
    // on each side.
    picture->setScale(768 / picture->getContentSize().height);
    picture->setPosition(Vec2(512, 384));
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    target->beginWithClear(0, 0, 0, 0);
    picture->visit(renderer, renderer->getMatrix(engine::MatrixStack::ModelView),
                   engine::Node::FLAGS_TRANSFORM_DIRTY);
    target->end();
    // The drawing has to be carried out before the sprite is hidden and moved back and before the
    // target is read.
    renderer->render();
    picture->setVisible(false);
    picture->setScale(scale);
    picture->setPosition(position);
    // Read without the flip, so the bottom row comes first; bottomUp tells the encoder about that
    // order, and unpremultiply has it write straight colours.
    engine::Image* whole = target->newImage(false);
    ASSERT_NE(whole, nullptr);
    engine::Image::PngRows rows;
    rows.bottomUp = true;
    rows.unpremultiply = true;
    ASSERT_TRUE(whole->savePng(folder() + "whole.png", true, rows));
    whole->release();
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::vector<char> expected = bytes(folder() + "whole.png");
    // A file that cannot be opened reads as an empty list, and two empty lists are equal. The size
    // check keeps that from passing as a match.
    EXPECT_GT(expected.size(), 1000u);
    // Compared inside EXPECT_TRUE so that a mismatch reports the path and not the contents of both
    // files.
    for (const std::string& photo : stored)
        EXPECT_TRUE(bytes(photo) == expected) << photo << " differs from the whole read-back's file";
}

TEST_F(SavePhotoDialogTest, AFailedWriteChangesNoKey) {
    SavePhotoDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // Each case blocks the path in its own way. The folder cannot be opened as a file; the link to
    // /dev/full opens, but writes to that device fail for lack of space, so the failure comes
    // during the write.
    struct Case {
        const char* what;
        unsigned seed;
        std::function<void(const std::string& path)> block;
    } cases[] = {
        {"a folder in the way", 99,
         [](const std::string& path) {
             // The file inside keeps the folder from being removed by a plain delete of an empty
             // directory, and shows afterwards whether it was left alone.
             engine::FileUtils::getInstance()->createDirectory(path);
             std::ofstream(path + "/inside") << "x";
         }},
        {"a full disk", 98,
         [](const std::string& path) { ASSERT_EQ(symlink("/dev/full", path.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Log::clear();
        // The next file name is known from the seed: the case blocks that file.
        QZUtils::randomizeWithSeed(c.seed);
        // Number 1 fits both rounds because the count is still 0: the first failure must not have
        // raised it.
        const std::string name = SavePhotoDialog::newPhotoFileName(1);
        c.block(folder() + name);
        // Making the name used up random numbers. Seeding again makes savePhotos draw the same
        // letters and so run into the blocked path.
        QZUtils::randomizeWithSeed(c.seed);
        EXPECT_FALSE(dialog->savePhotos());
        EXPECT_EQ(slot(1), "");
        // The raw string is read because a number would give 0 both for a key never written and
        // for a stored zero.
        EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("photosSum"), "");
        EXPECT_TRUE(engine::Log::contains("could not be written"));
        if (c.seed == 99) {
            EXPECT_TRUE(exists(name + "/inside")) << "what stood in the way is kept";
        }
    }
}

TEST_F(SavePhotoDialogTest, ASecondTogameWithinTheDebounceGoesToTheOwnerAndTheOtherButtonsToo) {
    SavePhotoDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    engine::RefPtr<SavePhotoDialog> keep(dialog);
    tap(button(dialog, "togame"));  // tap() moves the wall clock on by 1 s first
    // This press comes 1 s after the first, inside the 2.5 s, so the card stores nothing and
    // passes it to the owner.
    tap(button(dialog, "togame"));
    awaitStore(dialog);
    EXPECT_EQ(GameManager::getInstance()->getPhotosSum(), 1) << "one file";
    ASSERT_EQ(owner.size(), 1u);
    EXPECT_EQ(owner[0].tag, SavePhotoDialog::kTagGameAlbum);
    // With the 1 s that tap adds, the third press comes 3 s after the first but only 2 s after the
    // second. The wait therefore counts from the press that stored a photo; the one passed on does
    // not restart it.
    advanceWall(1000);
    tap(button(dialog, "togame"));
    awaitStore(dialog);
    EXPECT_EQ(GameManager::getInstance()->getPhotosSum(), 2) << "2.5 s later a new photo";

    // These three go to the owner alone: the list grows by one for each, and the card stays open.
    for (const char* name : {"share", "email", "toipad"}) tap(button(dialog, name));
    ASSERT_EQ(owner.size(), 4u);
    EXPECT_EQ(owner[1].tag, SavePhotoDialog::kTagShare);
    EXPECT_EQ(owner[2].tag, SavePhotoDialog::kTagEmail);
    EXPECT_EQ(owner[3].tag, SavePhotoDialog::kTagDeviceAlbum);
    EXPECT_TRUE(owner[3].withEvent);
    EXPECT_TRUE(dialog->isShown());

    back();  // presses "cancle": the owner first, then the card closes itself
    ASSERT_EQ(owner.size(), 5u);
    EXPECT_EQ(owner[4].tag, SavePhotoDialog::kTagClose);
    // The back key presses the button in code, so the owner gets the node but no touch event and
    // must not rely on one.
    EXPECT_FALSE(owner[4].withEvent);
    stepTime(0.75f);
    EXPECT_EQ(dialog->getParent(), nullptr);
}

TEST_F(SavePhotoDialogTest, AnUnusableLayoutOrNothingToCaptureGivesNoCard) {
    // This layout file exists and loads for the craft viewer, so the null result comes from the
    // nodes it lacks and not from a failed read.
    EXPECT_EQ(SavePhotoDialog::create("game/json/savcediy.json", scene()), nullptr)
        << "no \"photo\" or \"pic\"";
    EXPECT_EQ(SavePhotoDialog::create("game/json/none.json", scene()), nullptr);
    EXPECT_EQ(SavePhotoDialog::create(kLayout, nullptr), nullptr);
    // The argument is the number of photos taken before, counted from 0, and the slots run from 1:
    // 5 gives slot 6, 6 starts again at slot 1, and 11 gives slot 6 again.
    EXPECT_EQ(SavePhotoDialog::slotForPhoto(0), 1);
    EXPECT_EQ(SavePhotoDialog::slotForPhoto(5), 6);
    EXPECT_EQ(SavePhotoDialog::slotForPhoto(6), 1);
    EXPECT_EQ(SavePhotoDialog::slotForPhoto(11), 6);
}

}  // namespace
