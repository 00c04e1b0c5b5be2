#include "framework/shaders/QZSpriteBlendEquation.h"

#include <new>

#include "engine/core/Director.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/Renderer.h"

QZSpriteBlendEquation* QZSpriteBlendEquation::create(const char* file) {
    auto* sprite = new (std::nothrow) QZSpriteBlendEquation();
    if (sprite && sprite->QZSprite::initWithFile(file, true)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

void QZSpriteBlendEquation::onBeforeVisitScissor() {
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    if (!renderer) return;
    if (_blendMode == kBlendSubtract)
        renderer->setBlendEquation(engine::BlendEquation::Subtract);
    else if (_blendMode == kBlendReverseSubtract)
        renderer->setBlendEquation(engine::BlendEquation::ReverseSubtract);
}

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
    renderer->addCommand(before);
    QZSprite::visit(renderer, parentTransform, parentFlags);
    engine::CustomCommand after;
    after.globalZOrder = _globalZOrder;
    after.func = [this]() { onAfterVisitScissor(); };
    renderer->addCommand(after);
}
