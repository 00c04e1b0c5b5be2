// The sand bottle's choice: past the intro dialogue, the first bottle tapped, into the game.
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/scenes/P004_Select.h"
#include "game/shell/NpcTalking.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {

namespace {

void playSelect(PlayDriver& d) {
    if (!d.enterScene(GameP004Select)) return;
    if (!d.skipTalk()) return;
    // The dialogue takes every touch until it has gone.
    if (!d.waitUntil([&d] { return !d.findFirst<NpcTalking>(); }, 4.0f, "the intro dialogue gone")) return;
    d.shot("P004_Select");
    auto* scene = dynamic_cast<P004_Select*>(d.scene());
    if (!d.tap(scene ? scene->getBottle(1) : nullptr, "the first bottle")) return;
    d.enterScene(GameP004Game);
}

const PlayScript g_script(GameP004Select, "P004_Select", &playSelect);

}  // namespace

}  // namespace testing_support
