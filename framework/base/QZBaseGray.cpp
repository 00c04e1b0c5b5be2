/*
 * Switches a node's sprite between the grey shader and the standard one and carries the switch
 * down the tree. The stored flag guards just the node's own program: children are visited even
 * when it has not changed.
 */
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Sprite.h"
#include "framework/base/QZBase.h"
#include "framework/shaders/QZSpriteShaderGray.h"

namespace {
// Grey: the grey program; normal: the engine's standard sprite program (by its name).
void applyGreyProgram(engine::Sprite* sprite, bool grey) {
    if (!sprite) return;
    if (grey)
        sprite->setGLProgram(QZSpriteShaderGray::getShader());
    else
        sprite->setGLProgramState(engine::GLProgramState::getOrCreateWithGLProgramName(
            engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
}
}  // namespace

void QZBase::setGrayEnabled(bool grey, bool recursive) {
    engine::Node* node = nodeInstance();
    if (grey != _grey) {
        _grey = grey;
        applyGreyProgram(dynamic_cast<engine::Sprite*>(node), grey);
    }
    if (!recursive || !node) return;
    for (engine::Node* child : node->getChildren()) {
        // A plain engine child is switched itself, but its own children are not reached.
        if (QZBase* base = convertToQZBase(child))
            base->setGrayEnabled(grey, true);
        else
            applyGreyProgram(dynamic_cast<engine::Sprite*>(child), grey);
    }
}
