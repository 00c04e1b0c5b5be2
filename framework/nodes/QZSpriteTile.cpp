/*
 * Makes a sprite whose picture repeats once its texture rectangle runs past the picture: a
 * rectangle 300 pixels wide over a 100-pixel picture shows it three times.
 */
#include "framework/nodes/QZSpriteTile.h"

#include "engine/render/Texture2D.h"

QZSpriteTile* QZSpriteTile::create(const char* file, const engine::Rect& rect) {
    return engine::createWith<QZSpriteTile>([&](QZSpriteTile* sprite) {
        if (!sprite->initWithFile(file, rect, true)) return false;
        // These settings belong to the texture, so they also apply to other sprites drawing with
        // it.
        engine::Texture2D::TexParams params;
        params.minFilter = engine::Texture2D::Filter::Linear;
        params.magFilter = engine::Texture2D::Filter::Linear;
        params.wrapS = engine::Texture2D::Wrap::Repeat;
        params.wrapT = engine::Texture2D::Wrap::Repeat;
        sprite->getTexture()->setTexParameters(params);
        return true;
    });
}
