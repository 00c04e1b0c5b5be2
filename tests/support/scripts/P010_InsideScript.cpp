// The invitation card's inside (15): past the intro talk, the second card and the first lace (two
// parts: Next and one star), then Next: the card closes and the change into the cover (16) is
// asked for once the closing animation has played.
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/scenes/P010_Inside.h"
#include "game/shell/PLoader.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "skeleton/Animation.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {

namespace {

void playCardInside(PlayDriver& driver) {
    if (!driver.enterScene(GameP010Inside) || !driver.skipTalk()) return;
    auto* scene = dynamic_cast<P010_Inside*>(driver.scene());
    ScrollDoubleLayer* list = scene ? scene->getList() : nullptr;
    if (!list) {
        driver.fail("no card list");
        return;
    }
    // Card 0 is the card shown already and counts nothing.
    if (!driver.tapMenu(list, P010_Inside::kMenuCard)) return;
    driver.wait(0.5f);
    driver.tapCell(list, 1);
    if (!driver.tapMenu(list, P010_Inside::kMenuLace)) return;
    driver.wait(0.5f);
    driver.tapCell(list, 0);
    driver.wait(0.5f);
    driver.shot("P010_Inside");
    // The camera button slides off the next button's place once that shows.
    driver.wait(1.0f);
    if (!driver.tapNext()) return;
    if (PLoader::getLoader(GameP010Cover)) {
        driver.enterScene(GameP010Cover);
        return;
    }
    // Without a cover scene the change is refused: the card closes and the scene waits.
    QZSkeletonAnimation* closing = scene->getClosingSkeleton();
    const skel::Animation* animation =
        closing ? closing->getAnimation(P010_Inside::kClosingAnimation) : nullptr;
    driver.wait((animation ? animation->getDuration() : 0) + 0.2f);
}

const PlayScript s_script(GameP010Inside, "P010_Inside", playCardInside);

}  // namespace

}  // namespace testing_support
