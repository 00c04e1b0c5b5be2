// The hub from the launch: the splash, the title state's intro, the play press and the play flow
// down to the rooms (the daily bonus of the day, when it opens, is declined).
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "game/scenes/P014_Main.h"
#include "game/shell/DailyBonus.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {

namespace {

P014_Main* hub(PlayDriver& d) {
    return dynamic_cast<P014_Main*>(d.scene());
}

void playHub(PlayDriver& d) {
    if (!d.enterScene(GameP014Main, 8.0f)) return;
    if (hub(d) && hub(d)->getPlayButton()) {
        if (!d.waitUntil([&d] { return hub(d)->getPlayButton()->isEnabled(); }, 6.0f,
                         "the play button enabled"))
            return;
        d.tap(hub(d)->getPlayButton(), "the play button");
    }
    // The play flow ends with the map enabled, and at once disabled again while the daily bonus
    // is up.
    if (!d.waitUntil([&d] { return hub(d) && (hub(d)->isMapEnabled() || d.findFirst<DailyBonus>()); }, 9.0f,
                     "the end of the play flow"))
        return;
    // The daily bonus of the day (day 1 on a first launch) opens 2 s after the play flow; its
    // "no" closes it without the gift, and the picture shows the map with its rooms.
    DailyBonus* bonus = nullptr;
    const bool offered = d.waitUntilOrNot(
        [&d, &bonus] {
            bonus = d.findFirst<DailyBonus>();
            return bonus && bonus->isShown() && bonus->getNumberOfRunningActions() == 0;
        },
        3.0f);
    if (offered) {
        d.tap(bonus->getLayerJson() ? bonus->getLayerJson()->getSubNode("no") : nullptr,
              "the daily bonus's no");
        d.waitUntil([&d] { return !d.findFirst<DailyBonus>(); }, 2.0f, "the daily bonus closed");
    }
    d.waitUntil([&d] { return hub(d) && hub(d)->isMapEnabled(); }, 2.0f, "the map enabled again");
    d.wait(0.5f);
    d.shot("P014_Main");
}

const PlayScript g_script(GameP014Main, "P014_Main", &playHub);

}  // namespace

}  // namespace testing_support
