/*
 * Places, stacks, raises and removes card decorations without keeping any state of its own: scene,
 * list and rules come in with each call. A removal takes the decoration out of the scene's vector
 * and the list's stack together, and settleMoved() relies on remove() for both of its flinging
 * cases. Points are tested in the card's space for bounds and for `stays`, but in world space for
 * `refused`.
 */
#include "game/widgets/CardDecorations.h"

#include <cmath>

#include "engine/core/Node.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/PBase.h"
#include "game/shell/PUtils.h"
#include "game/widgets/ScrollDoubleLayer.h"

using engine::Node;
using engine::Vec2;

int CardDecorations::alphaAt(const engine::Image* mask, const engine::Size& size, const Vec2& point) {
    if (!mask || point.x < 0 || point.y < 0) return 0;
    const int x = static_cast<int>(std::floor(point.x));
    const int y = static_cast<int>(std::floor(point.y));
    const int height = static_cast<int>(size.height);
    if (x >= static_cast<int>(size.width) || y >= height) return 0;
    // Image rows count from the top and node points from the bottom: at height 100, y = 0 reads
    // row 99.
    return mask->getPixel(x, height - y - 1).a;
}

bool CardDecorations::randomPlace(Node* card, const std::function<int(const Vec2&)>& alphaAt,
                                  const std::function<bool(const Vec2&)>& refused, int draws, Vec2* world) {
    if (!card) return false;
    const int width = static_cast<int>(card->getContentSize().width);
    const int height = static_cast<int>(card->getContentSize().height);
    if (width <= 0 || height <= 0) return false;
    for (int draw = 0; draw < draws; ++draw) {
        const Vec2 point(static_cast<float>(QZUtils::randomInt(width)),
                         static_cast<float>(QZUtils::randomInt(height)));
        // The cheap pixel test comes first; a miss of either kind uses up one draw.
        if (alphaAt(point) < 1) continue;
        const Vec2 at = card->convertToWorldSpace(point);
        if (refused && refused(at)) continue;
        // Written on success alone, so after a false result the caller's point is unchanged.
        if (world) *world = at;
        return true;
    }
    return false;
}

bool CardDecorations::pushOntoStack(ScrollDoubleLayer* list, QZSprite* decoration) {
    decoration->setScale(1);
    if (list && list->addNodeIntoStack(decoration)) return true;
    decoration->removeFromParentAndCleanup(true);
    return false;
}

void CardDecorations::remove(PBase* scene, ScrollDoubleLayer* list, QZSprite* decoration) {
    if (!list) return;
    if (decoration) {
        // The scene lets go of the decoration before the list deletes it.
        scene->ereaseDecoFromVector(decoration);
        list->deleteNodeFromInStack(decoration, true);
    } else if (QZSprite* top = list->getStackTopSprite()) {
        scene->ereaseDecoFromVector(top);
        list->deleteNodeFromStackTop(true);
    }
    scene->runLittleDecoAction(nullptr);
    // Comes after the deletion, so that textures nobody else uses by then can be dropped.
    engine::TextureCache::getInstance()->removeUnusedTextures();
}

void CardDecorations::takeDragged(QZSprite* icon, Node* object) {
    if (!icon || !object) return;
    icon->setVisible(false);
    // Ends any following before the object leaves its parent.
    if (QZBase* base = QZBase::convertToQZBase(object)) base->followNode(nullptr);
    object->removeFromParentAndCleanup(true);
}

void CardDecorations::raise(Node* decoration, int* zCounter) {
    // With the counter at 5, a decoration at z 3 moves to 6 and the counter becomes 6. One already
    // at the counter's value or above stays, so repeated touches don't drive the counter up.
    if (decoration && decoration->getParent() && decoration->getLocalZOrder() < *zCounter)
        decoration->getParent()->reorderChild(decoration, ++*zCounter);
}

void CardDecorations::settleMoved(PBase* scene, ScrollDoubleLayer* list, QZSprite* decoration, Node* card,
                                  float backSeconds, const std::function<bool(const Vec2&)>& refused,
                                  const std::function<bool(const Vec2&)>& stays) {
    if (!decoration || !card) return;
    const Vec2 world = PUtils::getPositionWorld(decoration);
    const Vec2 point = card->convertToNodeSpace(world);
    const engine::Size size = card->getContentSize();
    // The right and top edges count as off the card, matching the bounds in alphaAt().
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height) {
        remove(scene, list, decoration);
        return;
    }
    if (refused(world)) {
        decoration->restoreSavedPosition(backSeconds);
        scene->runLittleDecoAction(decoration);
        return;
    }
    // Saved before `stays` is asked; a later refused move glides back to this place.
    decoration->saveCurrentPosition();
    if (stays(point))
        scene->runLittleDecoAction(decoration);
    else
        remove(scene, list, decoration);
}
