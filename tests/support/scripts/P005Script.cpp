// The party room (8): the talk skipped, then from the side panel the wall, the dream catcher, two
// guests (a person and an animal), the snowman, the cake pop, the bottle and the garland (five
// picture categories: three stars). In the craft categories, and for the snowman, the newest saved
// craft is chosen when the other games left one, else the default picture. Then Next, the star
// dialog and back to the hub.
#include <string>

#include "engine/core/Node.h"
#include "framework/lists/QZVScrollLayer.h"
#include "game/scenes/P005.h"
#include "game/widgets/ScrollDiyItem.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollMenuItem.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {

namespace {

using engine::Vec2;

bool inView(QZVScrollLayer* list, engine::Node* node) {
    const Vec2 centre = PlayDriver::centreOf(node);
    return list->getScrollRect().containsPoint(list->getParent()->convertToNodeSpace(centre));
}

// Drags the menu column upward until menu cell `index` is in its view (the menus go in order).
bool menuIntoView(PlayDriver& d, ScrollDoubleLayer* panel, int index) {
    QZVScrollLayer* column = panel->getMenuList();
    engine::Node* menu = panel->getMenuItems()[static_cast<size_t>(index)];
    for (int tries = 0; tries < 8 && !inView(column, menu); ++tries) {
        const Vec2 from =
            column->getParent()->convertToWorldSpace(column->getScrollRect().origin) + Vec2(55, 60);
        d.dragAt(from, from + Vec2(0, 120), 0.3f);
        d.wait(0.5f);
    }
    if (inView(column, menu)) return true;
    d.fail("menu cell " + std::to_string(index) + " never came into the column's view");
    return false;
}

// The newest saved craft's cell of the open category, else the default picture's (cell 1).
int chosenCell(ScrollDoubleLayer* panel) {
    for (int i = panel->getItemChildCount() - 1; i >= 2; --i) {
        auto* cell = dynamic_cast<ScrollDiyItem*>(panel->getItemFromIndex(i));
        if (cell && cell->getFileSaveType() != kDiySaveNone && !cell->getNeedPlayGame()) return i;
    }
    return 1;
}

bool openMenu(PlayDriver& d, P005* room, int menu) {
    if (!menuIntoView(d, room->getList(), menu) || !d.tapMenu(room->getList(), menu)) return false;
    d.wait(0.35f);  // the old list shrinks before the new one replaces it
    return d.waitUntil([room, menu] { return room->getMenuIndex() == menu; }, "the category opened");
}

void playPartyRoom(PlayDriver& d) {
    // The tour starts a script as soon as its scene change is asked for.
    if (!d.enterScene(GameP005)) return;
    auto* room = dynamic_cast<P005*>(d.scene());
    if (!room || !room->getList()) {
        d.fail("the party room with its panel is not the running scene");
        return;
    }
    d.skipTalk();
    if (!d.panelReady(room->getList())) return;
    for (int menu : {P005::kMenuWall, P005::kMenuDreamCatcher, P005::kMenuPeople, P005::kMenuSnowman,
                     P005::kMenuCakePop, P005::kMenuBottle, P005::kMenuGarland}) {
        if (!openMenu(d, room, menu)) return;
        if (menu == P005::kMenuPeople) {
            d.tapCell(room->getList(), 0);
            d.step(2);
            d.tapCell(room->getList(), 1);
        } else {
            d.tapCell(room->getList(), chosenCell(room->getList()));
        }
        d.step(2);
    }
    d.wait(1.0f);
    d.shot("P005");
    if (d.tapNext()) d.starDialogToHub();
}

const PlayScript s_script(GameP005, "P005", playPartyRoom);

}  // namespace

}  // namespace testing_support
