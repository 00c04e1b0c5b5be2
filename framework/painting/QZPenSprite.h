#pragma once
// The stamp a pen places along its strokes: an engine sprite that, in immediate mode (see
// QZCanvas), draws itself with GL at once instead of queueing a command. Made in immediate mode,
// it uses the position-texture-colour program that applies the model-view-projection matrix
// itself, since it draws outside the render queue. Main thread.

#include <string>

#include "engine/render/Sprite.h"

namespace engine {
class Texture2D;
}

class QZPenSprite : public engine::Sprite {
  public:
    // Null (with the sprite's log line) when the picture cannot be loaded.
    static QZPenSprite* create(const std::string& file);
    static QZPenSprite* createWithTexture(engine::Texture2D* texture);

    bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) override;
    using engine::Sprite::initWithTexture;

    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

  protected:
    // Immediate mode: the quad drawn now into the bound target as a strip of 4 vertices.
    void drawNow(engine::Renderer* renderer, const engine::Mat4& transform);
};
