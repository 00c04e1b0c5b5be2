/*
 * Describes a picture by its texture, rectangle, rotation, trimming offset and untrimmed size. The
 * factories and clone lead to the five-argument createWithTexture, whose arguments reach init. A
 * frame owns one reference to its texture, taken in setTexture and given back in the destructor.
 */
#include "engine/render/SpriteFrame.h"

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) return nullptr;
    return createWithTexture(texture, rect);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    // Untrimmed case: no offset, and a 40 by 30 rectangle also gives an original size of 40 by 30.
    return createWithTexture(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    return createAndInit<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize) {
    if (!texture) {
        Log::print("sprite", "sprite frame without a texture");
        return false;
    }
    setTexture(texture);
    _rect = rect;
    _rotated = rotated;
    _offset = offset;
    _originalSize = originalSize;
    return true;
}

SpriteFrame::~SpriteFrame() {
    safeRelease(_texture);
}

void SpriteFrame::setTexture(Texture2D* texture) {
    // Retain before release, so that setting the current texture again cannot destroy it.
    safeRetain(texture);
    safeRelease(_texture);
    _texture = texture;
}

SpriteFrame* SpriteFrame::clone() const {
    // The copy shares the texture under its own reference. After setTexture(nullptr) cloning
    // yields null, because init refuses a null texture.
    return createWithTexture(_texture, _rect, _rotated, _offset, _originalSize);
}

}  // namespace engine
