#include "framework/shaders/QZSpriteShaderGray.h"

#include <new>

#include "framework/shaders/QZSpriteShader.h"
#include "framework/shaders/QZSpriteShaderSources.h"

QZSpriteShaderGray* QZSpriteShaderGray::create(const char* file) {
    auto* sprite = new (std::nothrow) QZSpriteShaderGray();
    if (sprite && sprite->initWithFile(file, true)) {
        sprite->onInit();
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

engine::GLProgram* QZSpriteShaderGray::getShader() {
    return QZSpriteShader::addShader("gray", qzshader_sprite_gray_frag);
}

void QZSpriteShaderGray::onInit() {
    setGrayEnabled(true, true);
}
