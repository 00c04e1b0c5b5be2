// The colouring show (20): once the queued commands have put the painted pieces in place, each
// piece dragged onto the first frame of its region; the last one adds a star and the star dialog
// goes back to the hub.
#include <string>

#include "framework/nodes/QZSprite.h"
#include "game/scenes/P011_Show.h"
#include "game/widgets/DrawLayer.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {
namespace {

void play(PlayDriver& driver) {
    if (!driver.enterScene(GameP011Show)) return;
    auto* show = dynamic_cast<P011_Show*>(driver.scene());
    if (!show) {
        driver.fail("no colouring show");
        return;
    }
    if (!driver.waitUntil(
            [show] { return show->getDrawNum() > 0 && show->getPiece(1) && show->getPiece(1)->isMoveAble(); },
            5, "the painted pieces in place"))
        return;
    driver.wait(1.0f);
    for (int i = 1; i <= show->getDrawNum(); ++i) {
        DrawLayer* piece = show->getPiece(i);
        QZSprite* frame = piece ? show->getFrame(piece->getDrawIndex(), 1) : nullptr;
        if (!frame) {
            driver.fail("piece " + std::to_string(i) + " has no frame of its region");
            return;
        }
        driver.drag(piece, PlayDriver::centreOf(frame), 0.6f);
        const int placed = i;
        if (!driver.waitUntil([show, placed] { return show->getPlacedCount() == placed; }, 2,
                              "piece " + std::to_string(i) + " placed"))
            return;
    }
    driver.wait(1.0f);
    driver.shot("P011_Show");
    driver.starDialogToHub();
}

const PlayScript s_script(GameP011Show, "P011_Show", play);

}  // namespace
}  // namespace testing_support
