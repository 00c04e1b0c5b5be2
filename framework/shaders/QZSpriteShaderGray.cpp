/*
 * Loads a sprite and at once turns it grey through the inherited grey state. It is not a
 * QZSpriteShader and only borrows that class's program cache.
 */
#include "framework/shaders/QZSpriteShaderGray.h"

#include "framework/shaders/QZSpriteShader.h"
#include "framework/shaders/QZSpriteShaderSources.h"

QZSpriteShaderGray* QZSpriteShaderGray::create(const char* file) {
    return engine::createWith<QZSpriteShaderGray>([&](QZSpriteShaderGray* sprite) {
        if (!sprite->initWithFile(file, true)) return false;
        sprite->onInit();
        return true;
    });
}

engine::GLProgram* QZSpriteShaderGray::getShader() {
    return QZSpriteShader::addShader("gray", qzshader_sprite_gray_frag);
}

void QZSpriteShaderGray::onInit() {
    setGrayEnabled(true, true);
}
