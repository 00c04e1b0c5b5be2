// The invitation card's posting: once the cards lie in their places, each is dragged by its
// picture into the mouth of the mailbox showing its number; after the fifth the star dialog and
// back to the hub.
#include "framework/nodes/QZLayer.h"
#include "game/scenes/P010_Post.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {

namespace {

bool post(PlayDriver& d, P010_Post* scene, size_t place) {
    QZLayer* card = scene->getPlaces()[place].card;
    engine::Node* picture = card ? card->getChildByName("basic") : nullptr;
    const int number = card ? static_cast<int>(card->getUserTag()) : -1;
    engine::Node* mouth = scene->getMouth(P010_Post::findPostIndex(scene->getKeys(), number));
    if (!picture || !mouth) {
        d.fail("no card picture or mailbox mouth at place " + std::to_string(place));
        return false;
    }
    if (!d.waitUntil([card] { return card->isEnabled() && card->getNumberOfRunningActions() == 0; }, 3.0f,
                     "card " + std::to_string(number + 1) + " at rest"))
        return false;
    const engine::Vec2 from = PlayDriver::centreOf(picture);
    d.dragAt(from, from + (PlayDriver::centreOf(mouth) - from), 0.5f);
    return d.waitUntil([scene, place] { return scene->getPlaces()[place].posted; }, 1.0f,
                       "card " + std::to_string(number + 1) + " posted");
}

void playPost(PlayDriver& d) {
    if (!d.enterScene(GameP010Post)) return;
    auto* scene = dynamic_cast<P010_Post*>(d.scene());
    if (!scene || !d.waitUntil([scene] { return scene->isArranged(); }, 2.0f, "the cards arranged")) return;
    d.wait(1.5f);
    d.shot("P010_Post");
    for (size_t place = 0; place < scene->getPlaces().size(); ++place) {
        if (!post(d, scene, place)) return;
        d.wait(0.6f);
    }
    d.starDialogToHub();
}

const PlayScript g_script(GameP010Post, "P010_Post", &playPost);

}  // namespace

}  // namespace testing_support
