/*
 * Groups sprites of one texture under a node that checks what it is given. Both factories lead to
 * initWithTexture, which stores the texture and derives the blend function from it; the addChild
 * overloads run accepts, which compares a child with that texture and hands it the blend function
 * before Node takes it. The texture therefore has to be set before sprites are added.
 */
#include "engine/render/SpriteBatchNode.h"

#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, int capacity) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) {
        Log::print("sprite", "%s: batch node picture could not be loaded", file.c_str());
        return nullptr;
    }
    return createWithTexture(texture, capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, int capacity) {
    return createWith<SpriteBatchNode>(
        [&](SpriteBatchNode* node) { return node->initWithTexture(texture, capacity); });
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, int capacity) {
    if (!Node::init() || !texture) return false;
    setTexture(texture);
    // Zero or a negative capacity falls back to 29. The number serves only to reserve room in the
    // child list and does not limit how many sprites are accepted.
    _capacity = capacity > 0 ? capacity : DEFAULT_CAPACITY;
    _children.reserve(_capacity);
    return true;
}

SpriteBatchNode::~SpriteBatchNode() {
    safeRelease(_texture);
}

void SpriteBatchNode::setTexture(Texture2D* texture) {
    // Retaining first keeps the texture alive when the same one is set again; releasing first
    // could drop its last reference.
    safeRetain(texture);
    safeRelease(_texture);
    _texture = texture;
    _blendFunc = (!texture || texture->hasPremultipliedAlpha()) ? BlendFunc::alphaPremultiplied()
                                                                : BlendFunc::alphaNonPremultiplied();
}

// Although const, this changes the child: an accepted sprite has its blend function overwritten. A
// null child fails the cast and is refused.
bool SpriteBatchNode::accepts(Node* child) const {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        Log::print("sprite", "a sprite batch node takes only sprites");
        return false;
    }
    if (sprite->getTexture() != _texture) {
        Log::print("sprite", "a sprite batch node takes only sprites of its own texture");
        return false;
    }
    sprite->setBlendFunc(_blendFunc);
    return true;
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    if (accepts(child)) Node::addChild(child, localZOrder, tag);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    if (accepts(child)) Node::addChild(child, localZOrder, name);
}

}  // namespace engine
