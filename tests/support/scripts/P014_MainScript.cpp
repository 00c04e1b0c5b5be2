// The hub from the launch: the splash, the title state's intro, the play press and the play flow
// down to the rooms (the daily bonus of the day, when it opens, is declined).
#include "framework/nodes/QZButton.h"
#include "game/scenes/P014_Main.h"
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
        d.shot("P014_Main-title");
        if (!d.waitUntil([&d] { return hub(d)->getPlayButton()->isEnabled(); }, 6.0f,
                         "the play button enabled"))
            return;
        d.tap(hub(d)->getPlayButton(), "the play button");
    }
    if (!d.waitUntil([&d] { return hub(d) && hub(d)->isMapEnabled(); }, 9.0f, "the map enabled")) return;
    // The daily bonus of the day opens 2 s after the play flow; its "no" closes it.
    d.wait(2.5f);
    if (engine::Node* no = d.find("no")) d.tap(no, "the daily bonus's no");
    d.wait(0.5f);
    d.shot("P014_Main");
}

const PlayScript g_script(GameP014Main, "P014_Main", &playHub);

}  // namespace

}  // namespace testing_support
