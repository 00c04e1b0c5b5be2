// The colouring drawing (19): the first pen on the colour tool, one sweep of the tool over the
// three regions (each counts once its canvas, read back from the render texture, is half
// painted), Next into the box stage, the second glitter box swept over them too, Next into the
// show (20).
#include <vector>

#include "engine/math/Rect.h"
#include "engine/render/Image.h"
#include "framework/base/QZBase.h"
#include "framework/nodes/QZSprite.h"
#include "framework/painting/QZCanvas.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/scenes/P011_Draw.h"
#include "game/shell/PUtils.h"
#include "game/widgets/DrawLayer.h"
#include "game/widgets/ScrollLayer.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {
namespace {

using engine::Vec2;

Vec2 worldOf(engine::Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

// The world rectangle all the regions cover.
engine::Rect regionsBox(P011_Draw* draw) {
    engine::Rect box;
    for (const auto& layer : draw->getDrawLayers()) {
        const engine::Rect r = layer->getContentRectInWorld();
        box = box.size.width > 0 ? box.unionWithRect(r) : r;
    }
    return box;
}

// Finger stops whose paint, landing at the finger plus `tip`, sweeps the rectangle row by row.
std::vector<Vec2> sweep(const engine::Rect& box, const Vec2& tip) {
    std::vector<Vec2> stops;
    const float step = 24;
    bool leftToRight = true;
    for (float y = box.getMinY() + 8; y <= box.getMaxY() - 4; y += step) {
        stops.push_back(Vec2(leftToRight ? box.getMinX() - 8 : box.getMaxX() + 8, y) - tip);
        stops.push_back(Vec2(leftToRight ? box.getMaxX() + 8 : box.getMinX() - 8, y) - tip);
        leftToRight = !leftToRight;
    }
    return stops;
}

bool regionPainted(DrawLayer* layer) {
    engine::Image* image = layer->getCanvas()->getCanvasImageNew();
    const bool painted = image && PUtils::getImgBlankspace(image) <= P011_Draw::kDoneBlankShare;
    if (image) image->release();
    return painted;
}

void play(PlayDriver& driver) {
    if (!driver.enterScene(GameP011Draw)) return;
    auto* draw = dynamic_cast<P011_Draw*>(driver.scene());
    if (!draw || draw->getDrawLayers().size() != P011_Draw::kRegions || !draw->getColourTool()) {
        driver.fail("no colouring drawing with its three regions and its colour tool");
        return;
    }
    if (!driver.panelReady(draw->getList()) || !driver.tapCell(draw->getList(), 0)) return;
    QZSprite* tool = draw->getColourTool();
    if (!driver.waitUntil([tool] { return tool->isMoveAble() && tool->getOpacity() == 255; }, 3,
                          "the colour tool shown"))
        return;
    driver.wait(1.6f);  // the pulse
    // The tool jumps under the finger (10 points lower) and paints 102 points above its tip.
    const Vec2 start = PlayDriver::centreOf(tool);
    driver.dragThrough(start, sweep(regionsBox(draw), Vec2(-18, 92)), 0.25f);
    for (const auto& layer : draw->getDrawLayers())
        if (!regionPainted(layer.get())) driver.fail("a region's canvas is not half painted");
    if (!driver.waitUntil([draw] { return draw->getProgressStarNum() == 2; }, 2,
                          "two stars for three regions"))
        return;

    if (!driver.tapNextSettled()) return;
    if (!driver.waitUntil([draw] { return draw->getStage() == P011_Draw::kStageBox; }, 5, "the box stage"))
        return;
    driver.wait(1.0f);  // the press before lies 2.5 s back
    // The second box: the first cell's icon lies under the Next button at the top right.
    if (driver.panelReady(draw->getList()) && driver.tapCell(draw->getList(), 1)) {
        QZSkeletonAnimation* box = draw->getBox();
        driver.wait(1.6f);
        const engine::Rect area = box->getContentRectInWorld();
        const Vec2 from(area.getMidX(), area.getMidY());
        // The box's stroke starts at its own place (120 to its left, 10 below), then follows.
        const Vec2 tip = worldOf(box) - from + Vec2(-120, -10);
        driver.dragThrough(from, sweep(regionsBox(draw), tip), 0.25f);
        driver.wait(0.5f);
    }
    driver.shot("P011_Draw");
    if (!driver.tapNextSettled()) return;
    driver.enterScene(GameP011Show);
}

const PlayScript s_script(GameP011Draw, "P011_Draw", play);

}  // namespace
}  // namespace testing_support
