/*
 * Draws nodes into render textures at once, and prepares the textures and sprite copies used for
 * that. Both drawInto forms open the target in immediate mode, pass each node to visitNode and
 * close the target before leaving immediate mode. Nodes drawn this way end up hidden whatever they
 * were before; copyInto is the exception and puts its source's visibility back.
 */
#include "game/widgets/PaintComposer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "framework/nodes/QZSprite.h"

using engine::RenderTexture;

RenderTexture* PaintComposer::createTexture(const engine::Size& size) {
    RenderTexture* texture =
        RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!texture) {
        engine::Log::print("QZUtils", "%s: %s %d", "PaintComposer", "render texture failed, width",
                           static_cast<int>(size.width));
        return nullptr;
    }
    // New render textures start transparent: a clear here would be one more pass to wait for. What
    // is queued (a canvas's own clear, say) still runs now, as it did with that clear.
    initRenderProperties(texture, size);
    if (engine::Renderer* renderer = engine::Director::getInstance()->getRenderer()) renderer->render();
    return texture;
}

// With the anchor in the middle, a 200 x 300 texture goes to (100, 150), so its lower left corner
// falls on the parent's origin and its pixels line up with the parent's coordinates.
void PaintComposer::initRenderProperties(RenderTexture* texture, const engine::Size& size) {
    if (!texture) return;
    texture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    texture->setIgnoreAnchorPointForPosition(false);
    texture->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    if (engine::Texture2D* t = texture->getTexture()) t->setAntiAliasTexParameters();
}

void PaintComposer::visitNode(engine::Node* node) {
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    if (!node || !renderer) return;
    node->setVisible(true);
    // The current model-view matrix serves as the parent transform, so the transforms of the
    // node's real parents play no part here. The flag tells the node that this transform is new.
    node->visit(renderer, renderer->getMatrix(engine::MatrixStack::ModelView),
                engine::Node::FLAGS_TRANSFORM_DIRTY);
    node->setVisible(false);
}

void PaintComposer::drawInto(RenderTexture* target, bool clearFirst,
                             std::initializer_list<engine::Node*> nodes) {
    if (!target) return;
    target->setImmediateMode(true);
    if (clearFirst)
        target->beginWithClear(0, 0, 0, 0);
    else
        target->begin();
    for (engine::Node* node : nodes) visitNode(node);
    target->end();
    target->setImmediateMode(false);
}

void PaintComposer::drawInto(RenderTexture* target, bool clearFirst,
                             std::initializer_list<engine::Node*> nodes, const engine::Rect& box) {
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    if (!target || !renderer) return;
    // Edges are rounded outwards so that partly covered pixels are included, then clipped to the
    // target: a box from 10.2 to 20.5 becomes 10 to 21, which is 11 pixels wide.
    const int x0 = std::max(0, static_cast<int>(std::floor(box.getMinX())));
    const int y0 = std::max(0, static_cast<int>(std::floor(box.getMinY())));
    const int x1 = std::min(target->getPixelsWide(), static_cast<int>(std::ceil(box.getMaxX())));
    const int y1 = std::min(target->getPixelsHigh(), static_cast<int>(std::ceil(box.getMaxY())));
    if (x1 <= x0 || y1 <= y0) return;
    target->setImmediateMode(true);
    // Opened without a clear even when one is asked for: beginWithClear would act before the
    // scissor box is set and wipe the whole target. The clear further down is held to the box by
    // the scissor.
    target->begin();
    // Set once the target is bound (binding sets the viewport), kept until the queue has run.
    const bool wasOn = renderer->isScissorEnabled();
    int was[4];
    renderer->getScissorBox(was);
    renderer->setScissorEnabled(true);
    renderer->setScissorBox(x0, y0, x1 - x0, y1 - y0);
    if (clearFirst) target->getFrameBuffer()->clear(engine::Color4F(0, 0, 0, 0));
    for (engine::Node* node : nodes) visitNode(node);
    target->end();
    renderer->setScissorBox(was[0], was[1], was[2], was[3]);
    renderer->setScissorEnabled(wasOn);
    target->setImmediateMode(false);
}

void PaintComposer::copyInto(engine::Node* source, RenderTexture* target) {
    // A texture cannot be its own source, because clearing it first would wipe the picture to be
    // copied.
    if (!source || source == target) return;
    const bool shown = source->isVisible();
    drawInto(target, true, {source});
    source->setVisible(shown);
}

void PaintComposer::clear(RenderTexture* target) {
    drawInto(target, true, {});
}

QZSprite* PaintComposer::cloneSprite(engine::Node* node) {
    QZBase* base = QZBase::convertToQZBase(node);
    return base ? dynamic_cast<QZSprite*>(base->clone(false, true)) : nullptr;
}
