// The snowman scene: the intro skipped, five pours of the shovel, the rub, the four pieces of
// rubbish into the box, the walk to the decoration panel, eyes, nose and mouth, a wand waved
// over the snowman, and Next into the photo scene.
#include <vector>

#include "framework/layout/QZLayerJson.h"
#include "framework/lists/QZVScrollLayer.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/scenes/P003.h"
#include "game/widgets/DecoSnowman.h"
#include "game/widgets/MarkDeco.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollMenuItem.h"
#include "game/widgets/Snowman.h"
#include "game/widgets/Tools.h"
#include "game/widgets/Wand.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {

namespace {

using engine::Vec2;

P003* snowScene(PlayDriver& d) {
    return dynamic_cast<P003*>(d.scene());
}

Vec2 centre(PlayDriver& d, const char* name) {
    return PlayDriver::centreOf(d.find(name));
}

// The shovel onto the drift (it digs while the finger rests there), then on until its blade meets
// the pile, and let go: the pour.
bool pour(PlayDriver& d, Tools* tools, Snowman* snowman) {
    const int before = snowman->getEnterTimes();
    if (!d.waitUntil([tools] { return tools->getShovel() && tools->getShovel()->isEnabled(); }, 4.0f,
                     "the shovel ready"))
        return false;
    const Vec2 grab = QZUtils::calculateAABBInWorld(tools->getShovel()).origin + Vec2(60, 100);
    const Vec2 drift = centre(d, "drift");
    const Vec2 blade = centre(d, "shovelLayer") + (drift - grab);
    const Vec2 pile = drift + (centre(d, "snowman005") - blade);
    d.dragThrough(grab, {drift, pile}, 0.2f, 0.6f);
    return d.waitUntil([snowman, before] { return snowman->getEnterTimes() == before + 1; }, 3.0f, "a pour");
}

void playSnowman(PlayDriver& d) {
    if (!d.enterScene(GameP003)) return;
    d.skipTalk();
    P003* scene = snowScene(d);
    Snowman* snowman = scene ? scene->getSnowman() : nullptr;
    Tools* tools = scene ? scene->getTools() : nullptr;
    if (!snowman || !tools) {
        d.fail("the snowman scene has no snowman or tools");
        return;
    }
    for (int i = 0; i < 5; ++i)
        if (!pour(d, tools, snowman)) return;
    if (!d.waitUntil([tools] { return !tools->getShovel(); }, 4.0f, "the shovel gone")) return;

    // The rub: both sides of the pile's middle in turn, each side at most once in 500 ms.
    const float middle = snowman->getSnowmanBottomPos();
    for (int i = 0; i < 6 && snowman->getProgressState() < 1; ++i) {
        const Vec2 at(i % 2 == 0 ? middle - 150 : middle + 100, 300);
        d.dragAt(at, at + Vec2(0, 20), PlayDriver::kFrame);
        d.wait(0.5f);
    }
    if (!d.waitUntil([snowman] { return snowman->getProgressState() >= 1; }, 3.0f, "the finished snowman"))
        return;
    d.wait(2.5f);  // the box slides in, the rubbish pulses

    // A thrown piece leaves the list of rubbish; the fourth starts the walk.
    for (int tries = 0; tries < 8 && !snowman->getRubbish().empty() && tools->getBox(); ++tries) {
        d.drag(snowman->getRubbish().front(), PlayDriver::centreOf(tools->getBox()), 0.3f);
        d.wait(0.8f);
    }
    DecoSnowman* deco = snowman->getDecoration();
    if (!deco || !d.panelReady(deco->getList(), 12.0f)) return;

    // Eyes, nose and mouth: the third category shows Next.
    for (int menu = 0; menu < 3; ++menu) {
        d.tapMenu(deco->getList(), menu);
        d.wait(0.8f);  // the item list is rebuilt 0.3 s after the tap, then grows back
        d.tapCell(deco->getList(), 1);
        d.wait(0.6f);
    }
    // A wand, waved over the snowman for more than 500 ms. The wands' category is the last of the
    // column, below the window: the column is scrolled up first (it stops at its end) and its cell
    // tapped in its upper half, clear of the column's lower edge.
    const std::vector<ScrollMenuItem*>& menus = deco->getList()->getMenuItems();
    if (menus.size() <= static_cast<size_t>(DecoSnowman::kWandCategory)) {
        d.fail("the decoration panel has no wands' category");
        return;
    }
    QZVScrollLayer* column = deco->getList()->getMenuList();
    const engine::Rect touchRect = column->getTouchRect();
    const Vec2 columnMiddle =
        column->getParent()->convertToWorldSpace(Vec2(touchRect.getMidX(), touchRect.getMidY()));
    for (int i = 0; i < 2; ++i) {
        d.dragAt(columnMiddle, columnMiddle + Vec2(0, 300), 0.6f, 0.3f);
        d.wait(1.0f);
    }
    d.tapAt(PlayDriver::centreOf(menus[DecoSnowman::kWandCategory]) + Vec2(0, 30));
    if (!d.waitUntil([deco] { return deco->getCategory() == DecoSnowman::kWandCategory; }, 1.0f,
                     "the wands' category"))
        return;
    d.wait(0.8f);
    d.tapCell(deco->getList(), 1);
    d.wait(1.2f);
    Wand* wand = deco->getWand();
    engine::Node* placed = wand ? wand->getRecord()->node : nullptr;
    if (placed && snowman->getSnowman()) {
        const engine::Rect box = QZUtils::calculateAABBInWorld(snowman->getSnowman());
        const Vec2 over(box.getMinX() + 260, box.getMinY() + 200);
        std::vector<Vec2> wave{over};
        for (int i = 0; i < 12; ++i) wave.push_back(over + Vec2(i % 2 == 0 ? 6.0f : -6.0f, 0));
        d.dragThrough(PlayDriver::centreOf(placed), wave, 0.1f);
        d.wait(0.5f);
    }
    d.shot("P003");
    // Next opens the photo scene a second later; the script ends there, so that nothing else
    // starts a change in between.
    if (d.tapNext()) d.enterScene(GameP003TakePhotoes);
}

const PlayScript g_script(GameP003, "P003", &playSnowman);

}  // namespace

}  // namespace testing_support
