/*
 * Brackets a sprite's normal visit with two queued commands, one switching the renderer's blend
 * equation and one putting add back. The mode is read when those commands run, not when they are
 * queued, so a setter called between the visit and the rendering still affects that frame.
 */
#include "framework/shaders/QZSpriteBlendEquation.h"

#include "engine/core/Director.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/Renderer.h"

QZSpriteBlendEquation* QZSpriteBlendEquation::create(const char* file) {
    return engine::createWith<QZSpriteBlendEquation>(
        [&](QZSpriteBlendEquation* sprite) { return sprite->QZSprite::initWithFile(file, true); });
}

void QZSpriteBlendEquation::onBeforeVisitScissor() {
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    if (!renderer) return;
    if (_blendMode == kBlendSubtract)
        renderer->setBlendEquation(engine::BlendEquation::Subtract);
    else if (_blendMode == kBlendReverseSubtract)
        renderer->setBlendEquation(engine::BlendEquation::ReverseSubtract);
}

// In add mode neither hook touches the renderer, so the equation in force stays as it was.
void QZSpriteBlendEquation::onAfterVisitScissor() {
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    if (renderer && _blendMode != kBlendAdd) renderer->setBlendEquation(engine::BlendEquation::Add);
}

void QZSpriteBlendEquation::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
                                  uint32_t parentFlags) {
    if (!renderer) return;
    engine::CustomCommand before;
    before.globalZOrder = _globalZOrder;
    before.func = [this]() { onBeforeVisitScissor(); };
    // Queued before the base visit so that the equation is set by the time the sprite's own quad
    // is drawn.
    renderer->addCommand(before);
    QZSprite::visit(renderer, parentTransform, parentFlags);
    engine::CustomCommand after;
    after.globalZOrder = _globalZOrder;
    after.func = [this]() { onAfterVisitScissor(); };
    renderer->addCommand(after);
}
