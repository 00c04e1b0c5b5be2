// The sand-bottle show: the bottle the game handed over, a particle pair chosen, Next, the star
// dialog back to the hub.
#include "game/scenes/P004_Show.h"
#include "game/widgets/ScrollLayer.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {

namespace {

void playShow(PlayDriver& d) {
    if (!d.enterScene(GameP004Show)) return;
    auto* show = dynamic_cast<P004_Show*>(d.scene());
    // The show builds its panel once the bottle command has run; opened without one it has none.
    if (!d.waitUntil([show] { return show && show->getPanel(); }, 2.0f, "the show's panel")) return;
    if (!d.tapCell(show->getPanel(), 1)) return;
    d.wait(1.0f);
    d.shot("P004_Show");
    if (!d.tapNext()) return;
    d.starDialogToHub();
}

const PlayScript g_script(GameP004Show, "P004_Show", &playShow);

}  // namespace

}  // namespace testing_support
