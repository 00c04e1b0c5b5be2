// Cake pops, the show (22): the balls menu opened and five different balls tapped on (the third
// star), Next after its 2 s, the star dialog at once and back to the hub.
#include "game/scenes/P012_show.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {

namespace {

void playCakePopShow(PlayDriver& driver) {
    if (!driver.enterScene(GameP012Show)) return;
    auto* show = dynamic_cast<P012_show*>(driver.scene());
    if (!show || !show->getList()) return;
    if (driver.tapMenu(show->getList(), P012_show::kMenuBalls)) {
        driver.wait(1.2f);
        if (driver.panelReady(show->getList())) {
            for (int cell = 0; cell < P012_show::kPopCount; ++cell) {
                driver.tapCell(show->getList(), cell);
                driver.step(2);
            }
        }
    }
    driver.wait(0.5f);
    driver.shot("P012_show");
    driver.tapNext();
    driver.starDialogToHub();
}

const PlayScript s_script(GameP012Show, "P012_show", playCakePopShow);

}  // namespace

}  // namespace testing_support
