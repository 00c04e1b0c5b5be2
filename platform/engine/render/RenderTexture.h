#pragma once
// A node that owns an off-screen picture (see FrameBuffer) and shows it through its own sprite.
//
// Queue mode (default): begin() opens a command group in the renderer, so what is visited until
// end() draws into this picture when the queue runs; clear() queues a clear the same way. Immediate
// mode: begin(), clear() and end() act at once, after rendering what was queued before. Between
// begin() and end() the model-view top is identity: a node visited with the renderer's model-view
// top as parent lands with local point (x, y) on pixel (x, y).
// The sprite sits at (0, 0) with anchor (0.5, 0.5), flipped in Y through its texture coordinates
// (render-texture rows run bottom-up) and blends (ONE, ONE_MINUS_SRC_ALPHA); a node at p shows the
// picture upright and centred on p. The node's own content size is zero. Main thread.

#include <string>

#include "engine/core/Node.h"
#include "engine/math/Color.h"

namespace engine {

class FrameBuffer;
class Image;
class Sprite;
class Texture2D;

class RenderTexture : public Node {
  public:
    enum class DepthStencil { None, Depth24Stencil8 };

    // RGBA8888 picture of w x h pixels. Null with a log line on a bad size or without a context.
    static RenderTexture* create(int width, int height, DepthStencil depthStencil = DepthStencil::None);
    bool initWithWidthAndHeight(int width, int height, DepthStencil depthStencil);
    ~RenderTexture() override;

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    // Also clears depth (to `depth`) and stencil (to `stencil`) when the picture has them.
    void beginWithClear(float r, float g, float b, float a, float depth, int stencil);
    void end();
    // begin-with-clear + end (queued or immediate per the mode).
    void clear(float r, float g, float b, float a);
    bool isBegun() const { return _begun; }

    void setImmediateMode(bool immediate);
    bool isImmediateMode() const { return _immediate; }

    Sprite* getSprite() const { return _sprite; }
    // Replaces the display sprite (retained); it should show this picture's texture.
    void setSprite(Sprite* sprite);
    Texture2D* getTexture() const;
    FrameBuffer* getFrameBuffer() const { return _frameBuffer; }
    int getPixelsWide() const;
    int getPixelsHigh() const;

    // Read-back now (does not flush the queue: render first). Caller owns the image (count 1).
    Image* newImage(bool flipImage = true) const;
    // Framebuffer order (bottom row first), into an image of the same size.
    bool readInto(Image* image) const;
    // Writes the picture, rows top-first, to `path` (".png" or ".jpg"). False with a log line.
    bool saveToFile(const std::string& path, bool isRGB = true) const;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  private:
    void beginInternal(bool clear, const Color4F& color, float depth, int stencil);

    FrameBuffer* _frameBuffer = nullptr;  // retained
    Sprite* _sprite = nullptr;            // retained, not a child
    bool _immediate = false;
    bool _begun = false;
};

}  // namespace engine
