// The wreath, shortest completion with three stars: five different flowers tapped onto the five
// places (each tap waits for the wreath's base to stop pulsing), Next, one decoration tapped onto
// the flowers, Next, and the star dialog that saves the wreath and goes home.
#include "framework/nodes/QZSprite.h"
#include "game/scenes/P006_Deco.h"
#include "game/widgets/DecoFlower.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {

namespace {

P006_Deco* wreathScene(PlayDriver& d) {
    return dynamic_cast<P006_Deco*>(d.scene());
}

void playP006Deco(PlayDriver& d) {
    if (!d.enterScene(GameP006Deco)) return;
    P006_Deco* scene = wreathScene(d);
    ScrollLayer* panel = scene ? scene->getPanel() : nullptr;
    DecoFlower* wreath = scene ? scene->getWreath() : nullptr;
    if (!panel || !wreath || !wreath->getBase()) {
        d.fail("the wreath scene has no panel or wreath");
        return;
    }
    QZSprite* base = wreath->getBase();
    auto baseFree = [base] { return base->getUserTag() != DecoFlower::kBaseBusy; };
    for (int cell = 0; cell < 5; ++cell) {
        if (!d.waitUntil(baseFree, 3.0f, "the wreath free for a flower")) return;
        if (!d.tapCell(panel, cell)) return;
    }
    if (!d.tapNextSettled()) return;
    if (!d.waitUntil([scene] { return scene->getStage() == P006_Deco::kStageDecorations; }, 2.0f,
                     "the decoration stage"))
        return;
    if (!d.waitUntil(baseFree, 3.0f, "the wreath free for a decoration")) return;
    if (!d.tapCell(panel, 1)) return;  // cell 0 is the undo cell
    d.wait(0.5f);
    d.shot("P006_Deco");
    if (!d.tapNextSettled()) return;
    d.starDialogToHub();
}

const PlayScript g_script(GameP006Deco, "P006_Deco", &playP006Deco);

}  // namespace

}  // namespace testing_support
