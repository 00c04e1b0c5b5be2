/*
 * Hides watched panels while nothing visible in them can touch the widened visible area, and shows
 * them again once something can. Each visit outside a capture first runs a refresh, which measures
 * a panel's subtree in world space and then flips its visibility. The `hidden` flag beside each
 * panel tells this node's own hiding from hiding done elsewhere, so flag and visibility have to
 * change together.
 */
#include "game/widgets/OffScreenPanels.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vec2.h"
#include "engine/render/ParticleSystem.h"
#include "framework/utils/QZUtils.h"

using namespace engine;

namespace {

// The node's content box through `world` (its node-to-world transform), as a world box.
Rect worldBox(const Node* node, const Mat4& world) {
    // Four corners are needed because a turned node can have any of them as its extreme: a 10 x 20
    // box turned by 90 degrees about its origin spans 20 x 10.
    const Size size = node->getContentSize();
    const Vec2 corners[] = {world.transformPoint(Vec2(0, 0)), world.transformPoint(Vec2(size.width, 0)),
                            world.transformPoint(Vec2(0, size.height)),
                            world.transformPoint(Vec2(size.width, size.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Whether some visible part of the subtree can draw into `area`.
bool reaches(const Node* node, const Mat4& world, const Rect& area) {
    if (dynamic_cast<const ParticleSystem*>(node)) return true;
    const Size size = node->getContentSize();
    if (size.width > 0 && size.height > 0 && worldBox(node, world).intersectsRect(area)) return true;
    // A node that is empty or out of reach does not settle the question, since children may lie
    // outside their parent's box. The root's own visibility is not tested, or a panel hidden here
    // could not be measured for its return.
    for (const Node* child : node->getChildren())
        if (child->isVisible() && reaches(child, world * child->getNodeToParentTransform(), area))
            return true;
    return false;
}

}  // namespace

OffScreenPanels* OffScreenPanels::create() {
    return createAndInit<OffScreenPanels>();
}

void OffScreenPanels::watch(Node* panel) {
    if (!panel) return;
    for (const Watched& w : _panels)
        if (w.panel.get() == panel) return;
    _panels.push_back(Watched{RefPtr<Node>(panel), false});
}

bool OffScreenPanels::isHiding(const Node* panel) const {
    for (const Watched& w : _panels)
        if (w.panel.get() == panel) return w.hidden && !panel->isVisible();
    return false;
}

bool OffScreenPanels::liesOutside(const Node* node, const Rect& area) {
    return node && !reaches(node, node->getNodeToWorldTransform(), area);
}

void OffScreenPanels::refresh() {
    Director* director = Director::getInstance();
    const Vec2 origin = director->getVisibleOrigin();
    const Size size = director->getVisibleSize();
    // With a visible area of 1000 x 600 at (0, 0) and a margin of 8, this is 1016 x 616 starting
    // at (-8, -8).
    const Rect area(origin.x - kMargin, origin.y - kMargin, size.width + 2 * kMargin,
                    size.height + 2 * kMargin);
    for (Watched& w : _panels) {
        Node* panel = w.panel.get();
        // Shown again by someone else since: it is theirs to hide, and watched afresh.
        if (w.hidden && panel->isVisible()) w.hidden = false;
        // Hidden by someone else: left alone.
        if (!w.hidden && !panel->isVisible()) continue;
        // A panel that has left the scene is not drawn anyway.
        if (!panel->getParent()) continue;
        const bool outside = liesOutside(panel, area);
        if (!w.hidden && outside) {
            panel->setVisible(false);
            w.hidden = true;
        } else if (w.hidden && !outside) {
            panel->setVisible(true);
            w.hidden = false;
        }
    }
}

void OffScreenPanels::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!QZUtils::s_isCaptureScreen) refresh();
    Node::visit(renderer, parentTransform, parentFlags);
}
