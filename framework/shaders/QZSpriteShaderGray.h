#pragma once
// A framework sprite that starts grey: its static program is the grey program that the mix-in's
// grey state (QZBase::setGrayEnabled) draws with.

#include "framework/nodes/QZSprite.h"

namespace engine {
class GLProgram;
}

class QZSpriteShaderGray : public QZSprite {
  public:
    // Autoreleased and grey; null when the image cannot be loaded.
    static QZSpriteShaderGray* create(const char* file);
    // The shared "gray" program: luminance 0.299 r + 0.587 g + 0.114 b of the tinted texel, alpha
    // kept. Null without a GL context.
    static engine::GLProgram* getShader();

    // Turns the sprite and its current children grey.
    virtual void onInit();
};
