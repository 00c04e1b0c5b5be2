// The wardrobe room's play-through: the entry tour and the panel's slide-in, the dress menu
// scrolled into the menu column's view and opened, the second dress tapped on (the last cell is
// the day-7 gift), then home to the hub.
#include "engine/core/Node.h"
#include "framework/lists/QZVScrollLayer.h"
#include "game/scenes/P001.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollMenuItem.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace {

using engine::Vec2;
using testing_support::PlayDriver;
using testing_support::PlayScript;

// Whether the node's world centre lies inside the list's view.
bool inView(QZVScrollLayer* list, engine::Node* node) {
    const Vec2 centre = PlayDriver::centreOf(node);
    return list->getScrollRect().containsPoint(list->getParent()->convertToNodeSpace(centre));
}

// Drags the menu column upward until menu cell `index` is in its view.
bool scrollMenuIntoView(PlayDriver& driver, ScrollDoubleLayer* panel, int index) {
    QZVScrollLayer* column = panel->getMenuList();
    engine::Node* menu = panel->getMenuItems()[static_cast<size_t>(index)];
    for (int tries = 0; tries < 4 && !inView(column, menu); ++tries) {
        const Vec2 from =
            column->getParent()->convertToWorldSpace(column->getScrollRect().origin) + Vec2(55, 60);
        driver.dragAt(from, from + Vec2(0, 150), 0.3f);
        driver.wait(0.5f);
    }
    if (inView(column, menu)) return true;
    driver.fail("menu cell " + std::to_string(index) + " never came into the column's view");
    return false;
}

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
    if (!scrollMenuIntoView(driver, panel, kMakeItemDress)) return;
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
