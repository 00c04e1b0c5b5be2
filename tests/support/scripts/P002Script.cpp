// The dream catcher, shortest completion: the intro skipped, the first hoop, its first colour,
// three drops (two stars and Next; the hoops have four drop anchors), one ornament, and the star
// dialog that saves the craft and goes home.
#include "framework/nodes/QZButton.h"
#include "game/scenes/P002.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {

namespace {

P002* dreamCatcher(PlayDriver& d) {
    return dynamic_cast<P002*>(d.scene());
}

// Taps Next and waits until the scene takes the next stage.
bool nextStage(PlayDriver& d, int stage) {
    if (!d.tapNextSettled()) return false;
    return d.waitUntil([&d, stage] { return dreamCatcher(d) && dreamCatcher(d)->getStage() == stage; }, 2.0f,
                       "dream-catcher stage " + std::to_string(stage));
}

void playP002(PlayDriver& d) {
    if (!d.enterScene(GameP002)) return;
    if (!d.skipTalk()) return;
    P002* scene = dreamCatcher(d);
    ScrollLayer* panel = scene ? scene->getPanel() : nullptr;
    if (!panel) {
        d.fail("the dream catcher has no side panel");
        return;
    }
    if (!d.tapCell(panel, 0) || !nextStage(d, P002::kStageColour)) return;  // the hoop
    if (!d.tapCell(panel, 0) || !nextStage(d, P002::kStageDrops)) return;   // its colour
    for (int cell = 0; cell < 3; ++cell)
        if (!d.tapCell(panel, cell)) return;
    if (!nextStage(d, P002::kStageOrnaments)) return;
    if (!d.tapCell(panel, 1)) return;  // cell 0 is the undo cell
    d.wait(0.5f);
    d.shot("P002");
    if (!d.tapNextSettled()) return;
    d.starDialogToHub();
}

const PlayScript g_script(GameP002, "P002", &playP002);

}  // namespace

}  // namespace testing_support
