// The garland, shortest completion: the intro skipped, the scissors raised, each leaf cut in turn
// from left to right (one drag per leaf, held until its cut has run), then the swipe that rolls
// the garland up; the garland hands over to the wreath (game 10) with its star.
#include <algorithm>
#include <vector>

#include "engine/input/EventListenerTouchOneByOne.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/scenes/P006_Garland.h"
#include "game/widgets/GarlandLayer.h"
#include "game/widgets/GestureSprite.h"
#include "game/widgets/MarkLeaf.h"
#include "game/widgets/Scissor.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {

namespace {

P006_Garland* garlandScene(PlayDriver& d) {
    return dynamic_cast<P006_Garland*>(d.scene());
}

void playP006Garland(PlayDriver& d) {
    if (!d.enterScene(GameP006Garland)) return;
    if (!d.skipTalk()) return;
    P006_Garland* scene = garlandScene(d);
    GarlandLayer* garland = scene ? scene->getGarland() : nullptr;
    Scissor* scissor = scene ? scene->getScissor() : nullptr;
    QZSkeletonAnimation* cut = scissor ? scissor->getCut() : nullptr;
    engine::Node* cutLayer = garland ? garland->getLayout()->getSubNode("cutLayer") : nullptr;
    if (!cut || !cutLayer) {
        d.fail("the garland scene has no scissors");
        return;
    }
    // Left to right, so that a drag passes only over leaves already cut.
    std::vector<engine::Node*> leaves;
    for (const MarkLeaf* leaf : garland->getLeaves()) leaves.push_back(leaf->node);
    std::sort(leaves.begin(), leaves.end(), [](engine::Node* a, engine::Node* b) {
        return PlayDriver::centreOf(a).x < PlayDriver::centreOf(b).x;
    });
    for (engine::Node* leaf : leaves) {
        if (!d.waitUntil([cut] { return cut->isEnabled(); }, 5.0f, "the scissors free")) return;
        // The scissors move with the finger: the finger goes where the cutting area meets the leaf,
        // a little past its middle (a leaf is cut on the move after the area reached it).
        const engine::Vec2 from = PlayDriver::centreOf(cut);
        const engine::Vec2 to =
            PlayDriver::centreOf(leaf) + engine::Vec2(15, 0) + (from - PlayDriver::centreOf(cutLayer));
        d.dragAt(from, to, 0.5f, 0.6f);
    }
    if (!d.waitUntil([garland] { return garland->getLeaves().empty(); }, 1.0f, "every leaf cut")) return;
    GestureSprite* arrow = garland->getArrow();
    if (!d.waitUntil(
            [&d, arrow] { return arrow && d.isShown(arrow) && arrow->getTouchListener()->isEnabled(); }, 5.0f,
            "the swipe's arrow"))
        return;
    d.shot("P006_Garland");
    const engine::Vec2 start(600, 600);
    d.dragAt(start, start + engine::Vec2(40, -100), 0.2f);
    d.enterScene(GameP006Deco);
}

const PlayScript g_script(GameP006Garland, "P006_Garland", &playP006Garland);

}  // namespace

}  // namespace testing_support
