#pragma once
// An off-screen GL target: a framebuffer around an RGBA8888 colour texture of w x h pixels, with
// an optional depth 24 / stencil 8 buffer. One point is one pixel; y is up and row 0 of the store
// is the bottom row. New targets are cleared to transparent.
//
// bind()/unbind() switch GL to the target and back (saving the previous framebuffer, viewport
// and projection) and nest; render textures call them from their command-group callbacks.
//
// The framebuffer draws into a texture of its own; getTexture() is a copy of it, brought up to
// date by every unbind() and by a clear() outside bind(). Only the part drawn since the last copy
// is copied again: while bound, the renderer collects the extent of what it draws (DrawnRegion);
// a clear, and drawing whose extent it cannot know, count as the whole picture. Mesa's llvmpipe finishes all
// the drawing queued so far, on the spot, whenever a draw samples a texture that has been a render target:
// with the target itself on screen, every picture shown cost the frame thread a rasterisation of the frame up
// to it (1-9 ms each), in every frame, even when the picture had not changed. The copy is never a render
// target, and costs one copy per pass. The texture keeps its identity across replaceWithImage(): the target
// takes the new content over and the framebuffer is re-created around it. Main thread; needs a current GL
// context.

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/render/DrawnRegion.h"

namespace engine {

class Image;
class Renderer;
class Texture2D;

class FrameBuffer : public Ref {
  public:
    // Null with a log line on a bad size or without a GL context.
    static FrameBuffer* create(int width, int height, bool depthStencil = false);
    bool init(int width, int height, bool depthStencil);
    ~FrameBuffer() override;

    Texture2D* getTexture() const { return _texture; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    bool hasDepthStencil() const { return _depthStencil != 0; }
    unsigned getFramebufferName() const { return _fbo; }

    // Makes this the GL target: viewport (0, 0, w, h) and the renderer's projection pushed and
    // set to (0, 0)-(w, h). `renderer` may be null (projection untouched).
    void bind(Renderer* renderer);
    // Restores what bind() saved.
    void unbind(Renderer* renderer);
    // Sets every pixel (and depth / stencil when present) to the colour with no blending; an
    // enabled scissor limits it. Binds the target around the clear when it is not bound.
    void clear(const Color4F& color, float depth = 1.0f, int stencil = 0);
    // Pixels [x, x + w) x [y, y + h) of `source`'s picture (clipped to both pictures) become this
    // one's shown picture from (0, 0), as a pass of its own that drew them would show them; this
    // target's own pixels are left as they were. `source` is bound around the copy unless it is
    // bound already: several pictures drawn in one pass of `source` then wait for the rasteriser
    // once.
    void showPictureFrom(const FrameBuffer& source, int x, int y, int width, int height);
    // What has been drawn since the shown copy was last brought up to date.
    const DrawnRegion& getDrawnRegion() const { return _drawn; }
    // Changes whenever the shown picture may have changed (a pass that drew, a clear, replaced
    // content), to a value no frame buffer has had before: a picture composed from shown pictures
    // whose versions are all as they were would come out the same.
    unsigned long getVersion() const { return _version; }
    // The frame buffer whose shown picture `texture` is; null for any other texture.
    static FrameBuffer* forShownTexture(const Texture2D* texture);

    // Reads the pixels now (does not flush any renderer queue). flipped = true gives rows
    // top-first, false gives the framebuffer order (bottom row first). Caller owns the new image
    // (reference count 1, not autoreleased); its premultiplied flag is false.
    Image* newImage(bool flipped = true) const;
    // Reads into an existing image of the same size, framebuffer order. False when sizes differ.
    bool readInto(Image* image) const;
    // Reads the picture now in bands of `bandRows` rows, the top band first, handing each to
    // `band` as it lands: `rows` rows of RGBA8888 in framebuffer order (the band's top row is its
    // last), valid during the call only. Only the first band waits for the drawing queued before;
    // the rest are copies, so the caller can work on a band while the next is read. Stops when
    // `band` returns false. False (logged) without a GL context or on a bad band size.
    bool readBands(int bandRows,
                   const std::function<bool(const unsigned char* pixels, int rows)>& band) const;
    // Saves the picture as a PNG upright and with straight colours (alpha dropped with
    // `isToRGB`): read back in bands while a worker encodes the bands before. The same file as
    // newImage(false) saved with Image::savePng(path, isToRGB, bottom up, un-premultiplied). False
    // with a log line when the file cannot be written whole; a partial file is left for the
    // caller to remove.
    bool savePng(const std::string& path, bool isToRGB) const;

    // Re-attaches the colour texture (after its GL name changed); size follows the texture.
    bool recreate();
    // Runs after recreate() (render textures resize their sprite there).
    void setRecreatedCallback(std::function<void()> callback) { _recreated = std::move(callback); }

  private:
    // Attaches the target texture (and the depth / stencil buffer) to the framebuffer, made when
    // missing. With `from`, the target first takes over that texture's content through the
    // framebuffer. The previous binding is kept.
    bool attach(Texture2D* from = nullptr);
    void readPixels(unsigned char* out) const;
    // Copies pixels [x, x + w) x [y, y + h) of the bound framebuffer's picture into `into`.
    void copyBound(Texture2D* into, int x, int y, int width, int height) const;
    // Brings the shown copy up to date with what was drawn; the target must be bound.
    void copyDrawn();

    Texture2D* _texture = nullptr;  // retained, shown
    Texture2D* _target = nullptr;   // retained, attached
    int _width = 0, _height = 0;
    unsigned _fbo = 0;
    unsigned _depthStencil = 0;
    bool _wantDepthStencil = false;
    DrawnRegion _drawn;
    unsigned long _version = 0;
    void changed();
    struct Saved {
        int framebuffer;
        int viewport[4];
        Renderer* renderer;
        DrawnRegion* region;  // the renderer's before bind()
    };
    std::vector<Saved> _saved;
    std::function<void()> _recreated;
};

}  // namespace engine
