#pragma once
// A picture inside a texture: a pixel rectangle (y down from the texture's top row), rotated when
// a sheet stored it turned 90 degrees clockwise, and the trimming offset and untrimmed size.

#include <string>

#include "engine/base/Ref.h"
#include "engine/math/Rect.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
  public:
    // The file's texture (loaded through the cache); null with a log line when it fails.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    // Null when texture is null.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize);
    bool init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
              const Size& originalSize);
    ~SpriteFrame() override;

    SpriteFrame* clone() const;

    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);
    const Rect& getRect() const { return _rect; }
    void setRect(const Rect& rect) { _rect = rect; }
    bool isRotated() const { return _rotated; }
    // Offset of the trimmed picture's centre from the untrimmed centre, in points, y up.
    const Vec2& getOffset() const { return _offset; }
    const Size& getOriginalSize() const { return _originalSize; }

  private:
    Texture2D* _texture = nullptr;  // retained
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
};

}  // namespace engine
