// The make-up room (11): the talk is skipped, the sponge wipes over the freckles until their star
// comes, eyebrows, eyeshadow and cheeks are brushed from the panel onto the face, the eraser wipes
// a little, a lipstick goes on the lips and two stickers on the face, Next leads behind the
// curtain to the photo frames, frame 2 is chosen, a photo is taken and closed, and the second Next
// ends with the star dialog and the way back to the hub.
#include "engine/core/Node.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/scenes/P007_MakeUp.h"
#include "game/shell/SavePhotoDialog.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollLayer.h"
#include "game/widgets/ScrollMenuItem.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {

namespace {

P007_MakeUp* makeUp(PlayDriver& d) {
    return dynamic_cast<P007_MakeUp*>(d.scene());
}

bool wipeFreckles(PlayDriver& d, P007_MakeUp* scene) {
    if (!d.waitUntil(
            [&d, scene] { return d.isShown(scene->getFace()) && d.isShown(scene->getFreckleTool()); },
            "the face and the sponge"))
        return false;
    const engine::Vec2 freckles = scene->getFace()->getBoneWorldPosition("queban");
    // Each pass runs from the sponge's place across the freckles and beyond; the faint stamps
    // need a few passes.
    for (int pass = 0; pass < 12 && !scene->isFrecklesCleared(); ++pass) {
        QZSprite* tool = scene->getFreckleTool();
        if (!tool) break;
        const float wander = pass % 2 == 0 ? 20.0f : -20.0f;
        d.drag(tool, freckles + engine::Vec2(-120, wander), 0.6f);
        d.wait(0.6f);
    }
    return d.waitUntil([scene] { return scene->getStep() == P007_MakeUp::kStepEyebrows; },
                       "the make-up steps");
}

bool chooseMenu(PlayDriver& d, P007_MakeUp* scene, int menu) {
    ScrollDoubleLayer* list = scene->getList();
    // The last category sits at the column's foot: the column is pushed up first.
    if (menu == 4 && list && list->getMenuItems().size() > 3) {
        const engine::Vec2 from = PlayDriver::centreOf(list->getMenuItems()[3]);
        d.dragAt(from, from + engine::Vec2(0, 250), 0.4f);
        d.wait(0.5f);
    }
    if (!d.tapMenu(list, menu)) return false;
    d.wait(0.8f);
    return d.panelReady(list);
}

// A colour dragged from the panel onto the layer on `bone`: the brush's tip sits a little left
// of the finger.
void brush(PlayDriver& d, P007_MakeUp* scene, int menu, int cell, const char* bone) {
    if (!chooseMenu(d, scene, menu)) return;
    const engine::Vec2 target = scene->getFace()->getBoneWorldPosition(bone) + engine::Vec2(24, 6);
    d.dragOut(PlayDriver::cellIcon(scene->getList(), cell), target, 0.6f, 0.3f);
    d.wait(0.5f);
}

// The eraser wipes a short stroke over the cheeks' edge.
void erase(PlayDriver& d, P007_MakeUp* scene) {
    QZSprite* eraser = scene->getEraser();
    if (!d.waitUntil([&d, eraser] { return d.isShown(eraser); }, "the eraser")) return;
    const engine::Vec2 cheeks = scene->getFace()->getBoneWorldPosition("saihong");
    d.dragThrough(PlayDriver::centreOf(eraser),
                  {cheeks + engine::Vec2(150, 0), cheeks + engine::Vec2(190, 0)}, 0.5f);
    d.wait(0.8f);
}

// A lipstick from the panel over the lips, then its brush once more over them (which counts the
// step).
void lipstick(PlayDriver& d, P007_MakeUp* scene, int cell) {
    if (!chooseMenu(d, scene, 3)) return;
    const engine::Vec2 lips = scene->getFace()->getBoneWorldPosition("kouhong");
    d.dragOut(PlayDriver::cellIcon(scene->getList(), cell), lips + engine::Vec2(24, 6), 0.6f, 0.3f);
    d.wait(0.6f);
    QZSprite* tool = scene->getBrushTool();
    if (!tool) return;
    d.dragThrough(PlayDriver::centreOf(tool), {lips + engine::Vec2(-20, 0), lips + engine::Vec2(40, 10)},
                  0.5f);
    d.wait(0.8f);
}

// One sticker placed at random by a tap, one dragged onto the forehead.
void stickers(PlayDriver& d, P007_MakeUp* scene) {
    if (!chooseMenu(d, scene, 4)) return;
    d.tapCell(scene->getList(), 1);
    d.wait(0.5f);
    const engine::Vec2 forehead = scene->getFace()->getBoneWorldPosition("face") + engine::Vec2(30, 200);
    d.dragOut(PlayDriver::cellIcon(scene->getList(), 2), forehead, 0.6f);
    d.wait(0.8f);
}

void playMakeUp(PlayDriver& d) {
    if (!d.enterScene(GameP007MakeUp)) return;
    P007_MakeUp* scene = makeUp(d);
    if (!scene) return;
    d.skipTalk();
    if (!wipeFreckles(d, scene)) return;
    if (!d.panelReady(scene->getList())) return;
    brush(d, scene, 0, 1, "meimaol");
    brush(d, scene, 1, 0, "yanying");
    brush(d, scene, 2, 0, "saihong");
    erase(d, scene);
    lipstick(d, scene, 2);
    stickers(d, scene);
    d.shot("P007_MakeUp");
    if (!d.tapNext()) return;
    if (!d.waitUntil([scene] { return scene->getStep() == P007_MakeUp::kStepFrame && scene->getFrameList(); },
                     "the photo frames"))
        return;
    if (!d.panelReady(scene->getFrameList())) return;
    d.tapCell(scene->getFrameList(), 1);
    d.wait(2.2f);
    d.tap(scene->getPhotoButton(), "the photo button");
    SavePhotoDialog* dialog = nullptr;
    if (!d.waitUntil(
            [&d, &dialog] {
                dialog = d.findFirst<SavePhotoDialog>();
                return dialog && dialog->getLayerJson();
            },
            "the photo dialog"))
        return;
    d.wait(0.6f);
    d.tap(dialog->getLayerJson()->getSubNode("cancle"), "the photo dialog's cancel");
    d.waitUntil([&d] { return !d.findFirst<SavePhotoDialog>(); }, "the photo dialog closed");
    if (!d.tapNext()) return;
    d.starDialogToHub();
}

const PlayScript s_script(GameP007MakeUp, "P007_MakeUp", playMakeUp);

}  // namespace

}  // namespace testing_support
