// The two read-only viewers on a headless GL context: the craft viewer (its picture, scale and
// snowman shift, a tap anywhere, the back key and the 3 s timer closing it once, missing or
// damaged pictures) and the wall-photo viewer (the zoom layer in the frame, drags and pinches
// inside the move area and the clip area, sharing through the Java side, the banner, empty slots).
#include <fstream>
#include <string>
#include <vector>

#include "ShellServicesTest.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "game/shell/ShowDiyDialog.h"
#include "game/shell/ShowPhotoDialog.h"
#include "game/shell/ZoomPhotoLayer.h"

using engine::Rect;
using engine::Vec2;

namespace {

// Checks two picture dialogs that find their file through a user-default key: the craft viewer is
// handed the key itself, the wall viewer a slot number n that stands for "showPhotos" plus n. A
// test first writes a plain PNG and its key, then creates the dialog, since the picture is already
// loaded when create returns. From there it acts as the player would, with taps, drags, two-finger
// pinches, the back key and stepped time. Results are read from the nodes' scale and position, the
// log, the sound ids and the calls recorded on the Java port.
class PhotoViewersTest : public ShellServicesTest {
  protected:
    // A real picture in the writable folder, stored under `key`.
    void writePicture(const std::string& key, const std::string& name, int w, int h) {
        // The cast comes before the multiplication so that the byte count is computed as size_t:
        // 300 x 200 x 4 gives 240000. The value 180 fills the alpha byte as well as the colours.
        std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4, 180);
        engine::Image image;
        // A failed ASSERT leaves only this helper, not the test that called it. The key is written
        // last, so after a failure it still has its former value and the test goes on with that.
        ASSERT_TRUE(image.initWithRawData(rgba.data(), w, h, true));
        ASSERT_TRUE(image.saveToFile(folder() + name, true));
        engine::UserDefault::getInstance()->setStringForKey(key, name);
    }
};

// --- the craft viewer ---

TEST_F(PhotoViewersTest, TheCraftPictureTakesItsKindsScaleAndASnowmanPhotoSitsHigher) {
    struct Case {
        int kind;
        float scale;
        float shift;
    };
    // The shift is added to the layout's own height of 320, so kind 2 is expected at 340 and kinds
    // 1 and 6 at 320. Only the scale and the shift differ between the rounds; the picture file is
    // the same.
    for (const Case& c : {Case{2, 1.0f, 20}, Case{1, 0.65f, 0}, Case{6, 0.85f, 0}}) {
        SCOPED_TRACE(c.kind);
        writePicture("craft", "craft.png", 300, 200);
        ShowDiyDialog* dialog = ShowDiyDialog::create("game/json/savcediy.json", "craft", c.kind);
        ASSERT_NE(dialog, nullptr);
        QZSprite* craft = dialog->getDiySprite();
        ASSERT_NE(craft, nullptr);
        // The craft is shown by the layout's own sprite, not by a child added over it, which is
        // why its position can be compared with the layout's 320.
        EXPECT_EQ(craft, dialog->getLayerJson()->getSubSprite("diyplace"));
        EXPECT_EQ(craft->getSpriteFileName(), folder() + "craft.png");
        EXPECT_EQ(craft->getContentSize(), engine::Size(300, 200));
        EXPECT_FLOAT_EQ(craft->getScale(), c.scale);
        EXPECT_FLOAT_EQ(craft->getPositionY(), 320 + c.shift);
        EXPECT_EQ(dialog->getDiySaveKey(), "craft");
        EXPECT_EQ(dialog->getDiyType(), c.kind);
    }
}

TEST_F(PhotoViewersTest, AMissingOrDamagedCraftLeavesTheLayoutWithoutAPicture) {
    // Nothing is stored under "dream4" here, yet create must still return a dialog: a missing
    // picture is no reason to fail, unlike a missing layout.
    ShowDiyDialog* missing = ShowDiyDialog::create("game/json/savcediy.json", "dream4", 2);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getDiySprite(), nullptr);
    EXPECT_FLOAT_EQ(missing->getLayerJson()->getSubSprite("diyplace")->getPositionY(), 320) << "no shift";

    // This file exists but cannot be decoded, so it gets past a check for existence and fails only
    // at loading.
    std::ofstream(folder() + "broken.png") << "not a picture";
    engine::UserDefault::getInstance()->setStringForKey("dream5", "broken.png");
    ShowDiyDialog* broken = ShowDiyDialog::create("game/json/savcediy.json", "dream5", 2);
    ASSERT_NE(broken, nullptr);
    // Kind 2 would stand at 340 with a picture. Staying at 320 shows that the shift depends on a
    // picture that really loaded, not on the kind alone.
    EXPECT_FLOAT_EQ(broken->getLayerJson()->getSubSprite("diyplace")->getPositionY(), 320);
    EXPECT_TRUE(engine::Log::contains("broken.png"));

    writePicture("other", "other.png", 40, 40);
    ShowDiyDialog* none = ShowDiyDialog::create("game/json/savcediy.json", "other", 7);
    ASSERT_NE(none, nullptr) << "a kind without a table row keeps the picture's scale";
    EXPECT_FLOAT_EQ(none->getDiySprite()->getScale(), 1);
    // The picture under "other" is readable, so the null result comes from the layout alone.
    EXPECT_EQ(ShowDiyDialog::create("game/json/none.json", "other", 1), nullptr);
}

TEST_F(PhotoViewersTest, TheCraftViewerClosesOnceByTapBackKeyOrTimer) {
    writePicture("dream1", "dream1.png", 100, 100);
    enum Way { kTapOutside, kTapContent, kBack, kTimer };
    for (Way way : {kTapOutside, kTapContent, kBack, kTimer}) {
        SCOPED_TRACE(way);
        ShowDiyDialog* dialog = ShowDiyDialog::create("game/json/savcediy.json", "dream1", 1);
        ASSERT_NE(dialog, nullptr);
        int closes = 0, tipCloses = 0;
        // Two separate callbacks are counted. The modal dialog's one must fire for each of the
        // four ways, while the tip's own is required to fire exactly once only for the taps and
        // the timer.
        dialog->setOnDialogClose([&closes](YQModalDialog*) { ++closes; });
        dialog->setOnCloseCallBack([&tipCloses](TipDialog*) { ++tipCloses; });
        // The dialog leaves its parent when it closes. This reference keeps it alive so that
        // getParent can still be read at the end of the round.
        engine::RefPtr<ShowDiyDialog> keep(dialog);
        showDialog(dialog);
        // The id is taken after the dialog is shown and before it closes, so a different id later
        // means that the sound was played again by the close.
        const int closeSound = effectOf("Common:close");
        if (way == kTapOutside) tapAt(Vec2(20, 20));
        if (way == kTapContent) tap(dialog->getLayerJson()->getSubNode("diyplace"));
        if (way == kBack) back();
        if (way == kTimer) {
            // The timer runs for 3 s: 0.6 + 2.3 = 2.9 s is just short of it, and the next 0.2 s
            // brings it to 3.1 s, just past it.
            stepTime(2.3f);  // 0.6 s already passed since the entry
            EXPECT_EQ(closes, 0);
            stepTime(0.2f);
        }
        EXPECT_EQ(closes, 1);
        // The back key reaches the close by another path, so neither the tip callback nor the
        // sound is required for it; the check at the end only limits the callback to one call.
        if (way != kBack) {
            EXPECT_EQ(tipCloses, 1);
            EXPECT_NE(effectOf("Common:close"), closeSound);
        }
        // Whatever comes next (a second tap, the timer) closes nothing more.
        tapAt(Vec2(20, 20));
        // A step longer than the whole 3 s timer: a timer left running by the close, or started
        // again by the second tap, would fire within it.
        stepTime(3.1f);
        EXPECT_EQ(closes, 1);
        EXPECT_LE(tipCloses, 1);
        EXPECT_EQ(dialog->getParent(), nullptr);
    }
}

// --- the wall-photo viewer ---

class ShowPhotoDialogTest : public PhotoViewersTest {
  protected:
    // The picture for the slot has to be stored before this call. The tests check the returned
    // pointer themselves before they use it.
    ShowPhotoDialog* openWall(int slot) {
        ShowPhotoDialog* dialog = ShowPhotoDialog::create("game/json/p013photoeframe.json", slot);
        return showDialog(dialog);
    }
    // A layout point of the viewer as a world point.
    static Vec2 world(ShowPhotoDialog* dialog, const Vec2& layoutPoint) {
        // The photo is a child of the layout node, so with this conversion the touch points use
        // the same coordinates as the photo's position, whatever offset or scale the dialog has on
        // screen.
        return dialog->getLayerJson()->convertToWorldSpace(layoutPoint);
    }
};

TEST_F(ShowPhotoDialogTest, ThePhotoReplacesTheFrameSpriteClippedToTheFrame) {
    // At the expected scale of 0.75 this picture measures 768 x 576, larger than the 600 x 450
    // frame on both axes, so it covers the frame and leaves room to drag.
    writePicture("showPhotos2", "photos_5_abcdef.png", 1024, 768);
    ShowPhotoDialog* dialog = openWall(2);
    ASSERT_NE(dialog, nullptr);
    ZoomPhotoLayer* photo = dialog->getZoomPhotoLayer();
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(dialog->getLayerJson()->getSubNode("photo"), photo);
    EXPECT_EQ(photo->getParent(), dialog->getLayerJson());
    EXPECT_FLOAT_EQ(photo->getScale(), 0.75f);
    EXPECT_EQ(photo->getPosition(), Vec2(450, 380));
    EXPECT_EQ(photo->getContentSize(), engine::Size(1024, 768));
    // The frame sprite is 600 x 450 at (450, 380).
    EXPECT_TRUE(photo->isClipAreaEnabled());
    // The frame spans x 150 to 750 and y 155 to 605. The clip area keeps its vertical span but
    // starts 10 points further right and ends 1 point past its right edge.
    EXPECT_EQ(photo->getClipRect(), Rect(160, 155, 591, 450));
    // The move area is the frame grown by 15 points on each side: x 135 to 765 and y 140 to 620.
    EXPECT_EQ(photo->getMoveArea(), Rect(135, 140, 630, 480));
    EXPECT_EQ(dialog->getLayerJson()->getSubNode("cancle")->getTag(), YQModalDialog::kTagClose);
    EXPECT_EQ(dialog->getLayerJson()->getSubNode("share")->getTag(), ShowPhotoDialog::kTagShare);
    EXPECT_EQ(photo->getPhotoSprite()->getSpriteFileName(), folder() + "photos_5_abcdef.png");
}

TEST_F(ShowPhotoDialogTest, DragsAndPinchesKeepTheFrameCovered) {
    writePicture("showPhotos1", "wall.png", 1024, 768);
    ShowPhotoDialog* dialog = openWall(1);
    ASSERT_NE(dialog, nullptr);
    ZoomPhotoLayer* photo = dialog->getZoomPhotoLayer();

    // 768 x 576 at 0.75: 69 points of slack on the left of the move area.
    touchBegin(1, world(dialog, Vec2(450, 380)));
    // The left edge goes from 66 to 116, still at or left of 135, so the move is accepted.
    touchMove(1, world(dialog, Vec2(500, 380)));
    EXPECT_FLOAT_EQ(photo->getPositionX(), 500);
    EXPECT_FALSE(photo->isMoveRefused());
    touchMove(1, world(dialog, Vec2(530, 380)));  // the left edge would pass x = 135
    // At 530 the left edge would be 530 - 384 = 146, past 135. The move is dropped as a whole: the
    // photo stays at the last accepted 500 and is not pushed on to 519, where the edge would just
    // touch.
    EXPECT_FLOAT_EQ(photo->getPositionX(), 500);
    EXPECT_TRUE(photo->isMoveRefused());
    touchEnd(1, world(dialog, Vec2(530, 380)));
    EXPECT_FLOAT_EQ(photo->getPositionX(), 500) << "no fling";

    // Pinched wide apart: the scale stops at 1.6.
    photo->setPosition(Vec2(450, 380));
    const Vec2 c = world(dialog, Vec2(450, 380));
    touchBegin(1, c - Vec2(100, 0));
    touchBegin(2, c + Vec2(100, 0));
    // The fingers start 200 points apart, go to 220 and then to 2100. That asks for far more than
    // the largest zoom, so the scale must end on the limit itself.
    touchMove(2, c + Vec2(120, 0));
    touchMove(2, c + Vec2(2000, 0));
    EXPECT_FLOAT_EQ(photo->getScale(), ZoomPhotoLayer::kMaxZoom);
    touchEnd(2, c + Vec2(2000, 0));
    touchEnd(1, c - Vec2(100, 0));
    // The anchor must be back at the centre once the fingers lift. The positions set further down
    // count on it, since they place the left edge by subtracting half the scaled width.
    EXPECT_EQ(photo->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // From 1.0, pinched together: no lower than 0.75.
    photo->setScale(1);
    photo->setPosition(Vec2(450, 380));
    touchBegin(1, c - Vec2(100, 0));
    touchBegin(2, c + Vec2(100, 0));
    touchMove(2, c + Vec2(90, 0));
    // The second finger ends 10 points from the first, a twentieth of the starting 200, so without
    // the lower limit the photo would shrink far below the frame.
    touchMove(2, c - Vec2(90, 0));
    EXPECT_FLOAT_EQ(photo->getScale(), ZoomPhotoLayer::kMinZoom);
    touchEnd(2, c - Vec2(90, 0));
    touchEnd(1, c - Vec2(100, 0));

    // At 0.9 with the left edge 5 points inside the move area's edge, a zoom-out around the
    // right part of the photo would pull the left edge into the frame: refused.
    photo->setScale(0.9f);
    // The photo is 1024 x 0.9 = 921.6 wide here. Half of that, 460.8, added to 130 puts the centre
    // at 590.8 and the left edge at 130.
    photo->setPosition(Vec2(130 + 1024 * 0.9f / 2, 380));
    const Vec2 right = world(dialog, Vec2(700, 400));
    // The fingers land at x 650 and 750. Both must lie inside the clip area, which ends at 751, or
    // no pinch would start and the unchanged scale would prove nothing.
    touchBegin(1, right - Vec2(50, 0));
    touchBegin(2, right + Vec2(50, 0));
    touchMove(2, right + Vec2(40, 0));
    touchMove(2, right - Vec2(20, 0));
    // The fingers close from 100 points to 30. Even at 0.75 around x = 700 the left edge would
    // move from 130 to about 225, well inside 135, so the scale has to stay as it was.
    EXPECT_FLOAT_EQ(photo->getScale(), 0.9f);
    touchEnd(2, right - Vec2(20, 0));
    touchEnd(1, right - Vec2(50, 0));
}

TEST_F(ShowPhotoDialogTest, ATouchOutsideTheClippedFrameMovesNothing) {
    writePicture("showPhotos1", "wall.png", 1024, 768);
    ShowPhotoDialog* dialog = openWall(1);
    ASSERT_NE(dialog, nullptr);
    ZoomPhotoLayer* photo = dialog->getZoomPhotoLayer();
    // x = 140 lies on the photo (it reaches 66) but left of the clip area (160).
    touchBegin(1, world(dialog, Vec2(140, 380)));
    // The finger ends at 180, inside the clip area, so what decides is where the touch began.
    touchMove(1, world(dialog, Vec2(180, 380)));
    touchEnd(1, world(dialog, Vec2(180, 380)));
    EXPECT_FLOAT_EQ(photo->getPositionX(), 450);
    // A second finger outside it starts no pinch.
    touchBegin(1, world(dialog, Vec2(450, 380)));
    touchBegin(2, world(dialog, Vec2(140, 380)));
    // The second finger moves away from the first, from 310 points to 390, which would enlarge the
    // photo if the pair were taken as a pinch.
    touchMove(2, world(dialog, Vec2(100, 380)));
    touchMove(2, world(dialog, Vec2(60, 380)));
    EXPECT_FLOAT_EQ(photo->getScale(), 0.75f);
    touchEnd(2, world(dialog, Vec2(60, 380)));
    touchEnd(1, world(dialog, Vec2(450, 380)));
}

TEST_F(ShowPhotoDialogTest, ShareSendsThePhotoAndTheBannerComesBackOnlyIfItWasThere) {
    writePicture("showPhotos3", "wall3.png", 64, 48);
    // The answer has to be scripted before the viewer opens, because the banner is hidden on
    // opening.
    port.scriptReturn(36, "Y");
    ShowPhotoDialog* dialog = openWall(3);
    ASSERT_NE(dialog, nullptr);
    engine::RefPtr<ShowPhotoDialog> keep(dialog);
    EXPECT_EQ(countOf(13), 1) << "the banner is hidden while the viewer is open";
    const int button = effectOf("Common:button");
    tap(dialog->getLayerJson()->getSubNode("share"));
    EXPECT_NE(effectOf("Common:button"), button);
    ASSERT_EQ(countOf(8), 1);
    EXPECT_EQ(callsOf(8)[0].text, std::string(ShowPhotoDialog::kShareAppId) + "|" + folder() + "wall3.png|");

    // The port now answers "N", yet the close must still bring the banner back: what counts is the
    // state found on opening, not the one at closing time.
    port.scriptReturn(36, "N");
    const int closeSound = effectOf("Common:close");
    tap(dialog->getLayerJson()->getSubNode("cancle"));
    EXPECT_NE(effectOf("Common:close"), closeSound);
    EXPECT_EQ(countOf(12), 1) << "shown again";
    stepTime(0.75f);
    EXPECT_EQ(dialog->getParent(), nullptr);

    // Drops the calls of the first viewing, so that the zero below speaks only for the second one.
    port.clearCalls();
    dialog = openWall(3);  // opened without a banner
    back();
    EXPECT_EQ(countOf(12), 0);
    stepTime(0.75f);
}

TEST_F(ShowPhotoDialogTest, AnEmptyOrDamagedSlotShowsAnEmptyFrameThatStillMoves) {
    std::ofstream(folder() + "bad.png") << "garbage";
    engine::UserDefault::getInstance()->setStringForKey("showPhotos4", "bad.png");
    // Slot 4 names a file that cannot be decoded, slot 5 has no name stored at all. Both must give
    // a usable viewer with an empty picture.
    for (int slot : {4, 5}) {
        SCOPED_TRACE(slot);
        // Without this the message logged for slot 4 would also satisfy the check for slot 5.
        engine::Log::clear();
        ShowPhotoDialog* dialog = openWall(slot);
        ASSERT_NE(dialog, nullptr);
        ZoomPhotoLayer* photo = dialog->getZoomPhotoLayer();
        ASSERT_NE(photo, nullptr);
        EXPECT_TRUE(engine::Log::contains("no readable photo"));
        EXPECT_EQ(photo->getPhotoSprite()->getSpriteFileName(), "");
        touchBegin(1, world(dialog, Vec2(450, 380)));
        touchMove(1, world(dialog, Vec2(460, 380)));
        touchEnd(1, world(dialog, Vec2(460, 380)));
        port.clearCalls();
        tap(dialog->getLayerJson()->getSubNode("share"));
        // Sharing depends on the file being there, not on whether it can be shown, so the
        // undecodable file of slot 4 is still sent.
        EXPECT_EQ(countOf(8), slot == 4 ? 1 : 0) << "only a file that is there is shared";
        back();
        stepTime(0.75f);
    }
    // Opening, sharing and closing must not clear the name of a photo that failed to load.
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("showPhotos4"), "bad.png")
        << "left as it was";
    EXPECT_EQ(ShowPhotoDialog::create("game/json/none.json", 1), nullptr);
}

}  // namespace
