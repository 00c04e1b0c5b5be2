// The photo wall (23): the last loose photo on the table is hung in the first frame, the frame's
// viewer opens and closes, and the home button leads back to the hub. Without a photo on the table
// the script only leaves.
#include "engine/core/Node.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "game/scenes/P013.h"
#include "game/shell/ShowPhotoDialog.h"
#include "game/widgets/DottedSprite.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {

namespace {

void playPhotoWall(PlayDriver& driver) {
    if (!driver.enterScene(GameP013)) return;
    auto* wall = dynamic_cast<P013*>(driver.scene());
    if (!wall) return;
    engine::Node* frame = driver.find("line001");
    if (!wall->getLoosePhotos().empty() && frame) {
        QZSprite* photo = wall->getLoosePhotos().back();
        driver.drag(photo, PlayDriver::centreOf(frame));
        driver.waitUntil([photo] { return photo->getNumberOfRunningActions() == 0; }, "the photo snapped in");
        driver.shot("P013");
        driver.tap(frame, "the frame holding the photo");
        ShowPhotoDialog* viewer = nullptr;
        driver.waitUntil(
            [&driver, &viewer] {
                viewer = driver.findFirst<ShowPhotoDialog>();
                return viewer && viewer->getLayerJson();
            },
            "the photo viewer");
        if (viewer) {
            driver.wait(0.6f);
            driver.tap(viewer->getLayerJson()->getSubNode("cancle"), "the viewer's close button");
            driver.waitUntil([&driver] { return !driver.findFirst<ShowPhotoDialog>(); }, "the viewer closed");
        }
    } else {
        driver.shot("P013");
    }
    driver.tapHome();
}

const PlayScript s_script(GameP013, "P013", playPhotoWall);

}  // namespace

}  // namespace testing_support
