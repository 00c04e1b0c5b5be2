/*
 * Saves redrawing a render texture when nothing that goes into its picture has changed. compose()
 * flattens the target and the listed node trees into a byte key and compares it, together with the
 * target's frame-buffer version, with what was recorded after the last drawing. On a difference it
 * redraws through PaintComposer and records afresh. If some node cannot be described, no valid key
 * is kept and the next call draws again.
 */
#include "game/widgets/PaintInputs.h"

#include <cstring>
#include <typeinfo>

#include "engine/core/Node.h"
#include "engine/math/Mat4.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "framework/nodes/QZLayer.h"
#include "framework/nodes/QZSprite.h"
#include "framework/painting/QZCanvas.h"
#include "framework/painting/QZPen.h"
#include "framework/painting/QZPenDouble.h"
#include "game/widgets/PaintComposer.h"
#include "game/widgets/QZPenHue.h"

using engine::Node;

namespace {

// Appends the raw bytes, so pointers count by address and not by what they point to. Values that
// are equal but differ in bytes, such as 0.0f and -0.0f, only cost a needless redraw.
template <typename T>
void put(std::vector<unsigned char>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

void putTexture(std::vector<unsigned char>& out, const engine::Texture2D* texture) {
    put(out, texture);
    if (!texture) return;
    // A new GL name is new content; a render texture's shown picture changes under one name.
    put(out, texture->getName());
    const engine::FrameBuffer* fb = engine::FrameBuffer::forShownTexture(texture);
    put(out, fb ? fb->getVersion() : 0UL);
}

// The kinds whose drawing is the default sprite quad, a render texture's sprite or nothing but
// their children.
enum class Kind { Unknown, Container, Sprite, RenderTexture };

// Compares exact types, because a subclass may draw in its own way: NailLayer is a QZLayer but
// overrides visit, so it comes out as Unknown. A type added here must draw nothing that
// describeNode leaves out.
Kind kindOf(const Node* node) {
    const std::type_info& type = typeid(*node);
    if (type == typeid(engine::Sprite) || type == typeid(QZSprite)) return Kind::Sprite;
    if (type == typeid(engine::RenderTexture)) return Kind::RenderTexture;
    if (type == typeid(Node) || type == typeid(QZPen) || type == typeid(QZPenDouble) ||
        type == typeid(QZPenHue))
        return Kind::Container;
    if (type == typeid(QZLayer) || type == typeid(QZCanvas)) {
        const auto* layer = static_cast<const QZLayer*>(node);
        return layer->isClipAreaEnabled() || layer->hasProtectedNode() ? Kind::Unknown : Kind::Container;
    }
    return Kind::Unknown;
}

bool describeSprite(const engine::Sprite* sprite, std::vector<unsigned char>& out) {
    // Uniform values of a state's own may change without the sprite; the built-ins (the matrices)
    // are the pass's.
    const engine::GLProgramState* state = sprite->getGLProgramState();
    if (!state || state->hasUniformValues()) return false;
    put(out, state);
    put(out, state->getGLProgram());
    put(out, sprite->getQuad());
    put(out, sprite->getBlendFunc());
    putTexture(out, sprite->getTexture());
    return true;
}

// Returns false when the subtree cannot be described. A hidden node adds just its address and the
// hidden flag, so changes beneath it cause no redraw, and an unknown kind there does no harm.
bool describeNode(Node* node, std::vector<unsigned char>& out, bool drawnAnyway) {
    put(out, node);
    // PaintComposer shows each listed node for the moment it draws it.
    const bool visible = drawnAnyway || node->isVisible();
    put(out, visible);
    if (!visible) return true;
    const Kind kind = kindOf(node);
    if (kind == Kind::Unknown) return false;
    put(out, node->getNodeToParentTransform());
    put(out, node->getLocalZOrder());
    put(out, node->getGlobalZOrder());
    put(out, node->getCameraMask());
    if (kind == Kind::Sprite && !describeSprite(static_cast<engine::Sprite*>(node), out)) return false;
    if (kind == Kind::RenderTexture) {
        auto* rt = static_cast<engine::RenderTexture*>(node);
        const engine::Sprite* sprite = rt->getSprite();
        put(out, sprite);
        if (sprite) {
            if (kindOf(sprite) != Kind::Sprite || !describeSprite(sprite, out)) return false;
            // The inner sprite does not go through describeNode here, so its transform has to be
            // added separately.
            put(out, sprite->getNodeToParentTransform());
        }
    }
    const std::vector<Node*>& children = node->getChildren();
    // The count keeps different tree shapes apart: a node with two leaf children gives 2, 0, 0,
    // while a chain of three nodes gives 1, 1, 0.
    put(out, children.size());
    for (Node* child : children)
        if (!describeNode(child, out, false)) return false;
    return true;
}

}  // namespace

bool PaintInputs::describe(engine::RenderTexture* target, std::initializer_list<Node*> nodes,
                           std::vector<unsigned char>& out) {
    out.clear();
    if (!target || !target->getFrameBuffer()) return false;
    put(out, target);
    for (Node* node : nodes) {
        if (!node) continue;
        if (!describeNode(node, out, true)) return false;
    }
    return true;
}

bool PaintInputs::unchanged(engine::RenderTexture* target, std::initializer_list<Node*> nodes) const {
    // The version reveals drawing into the target by other code, such as a clear, which the node
    // key cannot show. It is also checked before the costlier key is built.
    if (!_valid || !target || !target->getFrameBuffer() ||
        target->getFrameBuffer()->getVersion() != _targetVersion)
        return false;
    std::vector<unsigned char> key;
    return describe(target, nodes, key) && key == _key;
}

// Call this after the drawing. A version taken before it would already be out of date at the next
// check, and the target would be redrawn each time.
void PaintInputs::drawn(engine::RenderTexture* target, std::initializer_list<Node*> nodes) {
    _valid = describe(target, nodes, _key);
    _targetVersion = _valid ? target->getFrameBuffer()->getVersion() : 0;
}

void PaintInputs::compose(engine::RenderTexture* target, std::initializer_list<Node*> nodes) {
    if (!target || unchanged(target, nodes)) return;
    PaintComposer::drawInto(target, true, nodes);
    drawn(target, nodes);
}
