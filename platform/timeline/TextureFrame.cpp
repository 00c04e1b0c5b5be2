/*
 * Switches a sprite's picture on entry, trying the sprite-frame cache before the texture cache.
 * Nothing is blended, so the next key frame is ignored.
 */
#include "timeline/TextureFrame.h"

#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace timeline {

Frame* TextureFrame::clone() {
    TextureFrame* copy = TextureFrame::create();
    copy->cloneProperty(*this);
    copy->_textureName = _textureName;
    return copy;
}

void TextureFrame::onEnter(Frame*, int) {
    Node* node = getNode();
    if (!node) return;
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (!sprite) {
        Log::print("timeline", "texture key frame at %d: node \"%s\" is not a sprite", _frameIndex,
                   node->getName().c_str());
        return;
    }
    if (_textureName.empty()) {
        Log::print("timeline", "texture key frame at %d names no picture", _frameIndex);
        return;
    }
    // The frame cache goes first because a name found there must not be treated as a file path;
    // setSpriteFrame then does all the work.
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(_textureName)) {
        sprite->setSpriteFrame(frame);
        return;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(_textureName);
    if (!texture) {
        Log::print("timeline", "%s: picture of the texture key frame at %d could not be loaded",
                   _textureName.c_str(), _frameIndex);
        return;
    }
    sprite->setTexture(texture);
    // The rect is taken from the new picture's size, so a smaller rect set by an earlier sprite
    // frame does not crop it.
    sprite->setTextureRect(Rect(Vec2(), texture->getContentSize()));
}

}  // namespace timeline
}  // namespace engine
