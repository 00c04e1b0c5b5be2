// The snowman photo scene: a guest tapped onto the set, then Next once it takes touches, the star
// dialog saving the photo, and home to the hub.
#include "game/scenes/P003_TakePhotoes.h"
#include "game/widgets/ScrollLayer.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {

namespace {

void playSnowmanPhoto(PlayDriver& d) {
    if (!d.enterScene(GameP003TakePhotoes)) return;
    auto* scene = dynamic_cast<P003_TakePhotoes*>(d.scene());
    if (scene && scene->getList() && d.panelReady(scene->getList())) d.tapCell(scene->getList(), 0);
    d.wait(2.0f);  // Next takes touches 2 s after the entry
    d.shot("P003_TakePhotoes");
    if (d.tapNext()) d.starDialogToHub();
}

const PlayScript g_script(GameP003TakePhotoes, "P003_TakePhotoes", &playSnowmanPhoto);

}  // namespace

}  // namespace testing_support
