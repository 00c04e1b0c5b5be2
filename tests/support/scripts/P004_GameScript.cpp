// The sand-bottle game: the three bags poured onto the mouth in turn, three different pieces
// tapped into the bottle from the panel, Next into the show.
#include "framework/layout/QZLayerJson.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/scenes/P004_Game.h"
#include "game/widgets/ScrollLayer.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {

namespace {

P004_Game* game(PlayDriver& d) {
    return dynamic_cast<P004_Game*>(d.scene());
}

// Drags bag i so that its pouring area meets the bottle's mouth; the scene takes the bag there.
bool pour(PlayDriver& d, int i) {
    QZSkeletonAnimation* bag = game(d) ? game(d)->getBag(i) : nullptr;
    if (!bag || !game(d)->getBottleLayout()) {
        d.fail("no bag " + std::to_string(i));
        return false;
    }
    if (!d.waitUntil([bag] { return bag->isEnabled(); }, 8.0f, "bag " + std::to_string(i) + " enabled"))
        return false;
    engine::Node* area = bag->getChildByName("Panel_rect");
    engine::Node* mouth = game(d)->getBottleLayout()->getSubNode("bottle_rect");
    if (!area || !mouth) {
        d.fail("no pouring area or mouth");
        return false;
    }
    const engine::Vec2 from = PlayDriver::centreOf(bag);
    d.drag(bag, from + (PlayDriver::centreOf(mouth) - PlayDriver::centreOf(area)), 0.5f);
    const int next = i < P004_Game::kBagCount ? i : -1;
    return d.waitUntil([&d, next] { return game(d) && game(d)->getColorIndex() == next; }, 6.0f,
                       "the pour of bag " + std::to_string(i));
}

void playGame(PlayDriver& d) {
    if (!d.enterScene(GameP004Game)) return;
    for (int i = 1; i <= P004_Game::kBagCount; ++i)
        if (!pour(d, i)) return;
    d.wait(1.0f);
    ScrollLayer* panel = game(d) ? game(d)->getPanel() : nullptr;
    if (!panel) {
        d.fail("no decoration panel");
        return;
    }
    for (int cell = 1; cell <= 3; ++cell)
        if (!d.tapCell(panel, cell)) return;
    d.wait(0.5f);
    d.shot("P004_Game");
    if (!d.tapNext()) return;
    d.enterScene(GameP004Show);
}

const PlayScript g_script(GameP004Game, "P004_Game", &playGame);

}  // namespace

}  // namespace testing_support
