// The invitation card's cover: a lace and the first preset photo (two of the three kinds), Next
// into the posting scene with the cover handed over.
#include "game/scenes/P010_Cover.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {

namespace {

bool choose(PlayDriver& d, ScrollDoubleLayer* list, int menu, int cell) {
    if (!d.tapMenu(list, menu)) return false;
    d.wait(1.2f);
    return d.panelReady(list) && d.tapCell(list, cell);
}

void playCover(PlayDriver& d) {
    if (!d.enterScene(GameP010Cover)) return;
    auto* cover = dynamic_cast<P010_Cover*>(d.scene());
    ScrollDoubleLayer* list = cover ? cover->getList() : nullptr;
    if (!list) {
        d.fail("no list in the cover scene");
        return;
    }
    if (!d.panelReady(list)) return;
    if (!choose(d, list, P010_Cover::kMenuLace, 0)) return;
    if (!choose(d, list, P010_Cover::kMenuPhoto, 0)) return;
    d.wait(0.5f);
    d.shot("P010_Cover");
    if (!d.tapNext()) return;
    d.enterScene(GameP010Post);
}

const PlayScript g_script(GameP010Cover, "P010_Cover", &playCover);

}  // namespace

}  // namespace testing_support
