// The wardrobe room's play-through: the entry tour and the panel's slide-in, the dress menu
// scrolled into the menu column's view and opened, the second dress tapped on (the last cell is
// the day-7 gift), then home to the hub.
#include "game/scenes/P001.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace {

using testing_support::PlayDriver;
using testing_support::PlayScript;

void playP001(PlayDriver& driver) {
    // The tour starts a script as soon as its scene change is asked for.
    if (!driver.enterScene(GameP001)) return;
    auto* room = dynamic_cast<P001*>(driver.scene());
    if (!room || !room->getScrollLayer()) {
        driver.fail("the wardrobe room with its panel is not the running scene");
        return;
    }
    ScrollDoubleLayer* panel = room->getScrollLayer();
    // The tour (1 + 0.8 + 0.8 s), then the panel slides in (0.5 s late) with its first-show hints.
    if (!driver.panelReady(panel, 6)) return;
    if (!driver.scrollMenuIntoView(panel, kMakeItemDress)) return;
    if (!driver.tapMenu(panel, kMakeItemDress)) return;
    driver.wait(0.35f);  // the old list shrinks before the dresses replace it
    if (!driver.tapCell(panel, 1)) return;
    driver.wait(1.0f);
    driver.shot("P001");
    driver.tapHome();
    driver.enterScene(GameHome);
}

const PlayScript g_script(GameP001, "P001", &playP001);

}  // namespace
