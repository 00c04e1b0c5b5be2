// The nail salon (12): past the intro talk a second nail shape for every nail; the first nail
// opened, a pattern put on it (it counts once its picture, read back from the nail's pattern
// render texture, shows it) and a decoration; back to the whole hand with its first star and the
// Next button; two bracelets on the wrist, which bring the bin in; Next, and the star reward back
// to the hub.
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "game/scenes/P008.h"
#include "game/widgets/HandLayer.h"
#include "game/widgets/NailLayer.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollLayer.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {
namespace {

// The share of the render texture's pixels that show something.
float litShare(engine::RenderTexture* texture) {
    engine::Image* image = texture ? texture->newImage(false) : nullptr;
    if (!image) return 0;
    const int w = image->getWidth(), h = image->getHeight();
    int lit = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) lit += image->getPixel(x, y).a > 0;
    image->release();
    return w > 0 && h > 0 ? static_cast<float>(lit) / static_cast<float>(w * h) : 0;
}

// The menu's items rebuilt and the list grown back to its size (the panel takes taps meanwhile).
bool menuOpen(PlayDriver& d, HandLayer* hand, HandLayerState state, const char* what) {
    ScrollDoubleLayer* menus = hand->getDoubleScrollLayer();
    return d.waitUntil(
        [hand, menus, state] {
            return hand->getHandstate() == state &&
                   !menus->getFrameSprite()->getActionByTag(ScrollDoubleLayer::kMenuActionTag);
        },
        2, what);
}

void play(PlayDriver& d) {
    if (!d.enterScene(GameP008) || !d.skipTalk()) return;
    auto* salon = dynamic_cast<P008*>(d.scene());
    HandLayer* hand = salon ? salon->getHand() : nullptr;
    if (!hand || !salon->getStyleList()) {
        d.fail("no nail salon with its hand and shape list");
        return;
    }
    // The second shape for every nail.
    if (!d.tapCell(salon->getStyleList(), 1)) return;
    NailLayer* nail = hand->getNails().front();
    if (!d.tap(nail, "nail 1")) return;
    if (!d.waitUntil([hand] { return hand->getHandstate() == kHandStateColour; }, 2, "the zoom onto nail 1"))
        return;

    ScrollDoubleLayer* menus = hand->getDoubleScrollLayer();
    if (!d.tapMenu(menus, 1) || !menuOpen(d, hand, kHandStatePattern, "the pattern menu")) return;
    if (!d.tapCell(menus, 1)) return;
    if (!d.waitUntil(
            [nail] { return nail->getIsCompletedDraw() && litShare(nail->getPatternTexture()) > 0.2f; }, 2,
            "the pattern in the nail's picture"))
        return;
    if (!d.tapMenu(menus, 2) || !menuOpen(d, hand, kHandStateDecorate, "the decoration menu")) return;
    if (!d.tapCell(menus, 1)) return;
    if (!d.waitUntil([nail] { return !nail->getDecorLayer()->getChildren().empty(); }, 2, "a decoration"))
        return;

    if (!d.tap(hand->getBackButton(), "the back button")) return;
    if (!d.waitUntil(
            [hand, salon] {
                return hand->getHandstate() == kHandStateWhole && salon->getProgressStarNum() == 1;
            },
            2, "the whole hand with its first star"))
        return;

    ScrollLayer* bracelets = hand->getWristScrollLayer();
    if (!d.tapCell(bracelets, 1) || !d.tapCell(bracelets, 2)) return;
    QZSprite* bin = salon->getBin();
    if (!d.waitUntil([bin] { return bin && bin->getOpacity() == 255; }, 2, "the bin faded in")) return;
    d.wait(0.5f);
    d.shot("P008");

    // Next at rest: shown, and its show pulse over (its idle breathing never ends).
    QZButton* next = salon->getNextButton();
    if (!d.waitUntil(
            [&d, next] { return next && next->getUserTag() == PBase::kNextShown && d.isShown(next); }, 3,
            "the next button shown"))
        return;
    d.wait(1.0f);
    if (!d.tap(next, "the next button")) return;
    d.starDialogToHub();
}

const PlayScript s_script(GameP008, "P008", play);

}  // namespace
}  // namespace testing_support
