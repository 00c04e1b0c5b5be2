#pragma once
// A GL texture holding RGBA8888 pixels.
//
// Texel row 0 is uploaded first (GL's bottom row in texture space); sprites map it to their top
// edge, so a decoded picture (row 0 = top) shows upright and a render texture's content (row 0 =
// bottom) shows upside down in a plain sprite. One point is one pixel. Main thread only; every
// call needs a current GL context (without one, init fails with a log line).

#include <functional>

#include "engine/base/Ref.h"
#include "engine/math/Size.h"

namespace engine {

class Image;

class Texture2D : public Ref {
  public:
    enum class Filter { Nearest, Linear };
    enum class Wrap { ClampToEdge, Repeat };
    struct TexParams {
        Filter minFilter = Filter::Linear;
        Filter magFilter = Filter::Linear;
        Wrap wrapS = Wrap::ClampToEdge;
        Wrap wrapT = Wrap::ClampToEdge;
    };

    Texture2D() = default;
    ~Texture2D() override;

    // Uploads the image's pixels and takes its premultiplied and opaque flags. False with a log
    // line on an empty image or without a GL context.
    bool initWithImage(Image* image);
    // Uploads width x height RGBA8888 pixels (null: uninitialised storage); not taken as opaque.
    bool initWithData(const void* rgba, int pixelsWide, int pixelsHigh, bool premultiplied);
    // Replaces a sub-rectangle (pixels, row 0 first); the texture is no longer taken as opaque.
    // False when it falls outside the texture.
    bool updateWithData(const void* rgba, int x, int y, int width, int height);
    // Replaces the content with the image's pixels under a new GL name (row 0 to row 0, no flip),
    // linear filtering, clamp-to-edge, size from the image; keeps the premultiplied flag. The
    // name-changed callback then runs (render textures re-create their framebuffer around it).
    bool replaceWithImage(Image* image);
    // Called after replaceWithImage() gives the texture a new GL name.
    void setNameChangedCallback(std::function<void(Texture2D*)> callback) {
        _nameChanged = std::move(callback);
    }

    void setTexParameters(const TexParams& params);
    const TexParams& getTexParameters() const { return _params; }
    // Linear filtering (antialiased) / nearest filtering; wrap modes unchanged.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    bool isAntiAlias() const { return _params.magFilter == Filter::Linear; }

    unsigned getName() const { return _name; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    // In points (one point per pixel).
    Size getContentSize() const {
        return Size(static_cast<float>(_pixelsWide), static_cast<float>(_pixelsHigh));
    }
    Size getContentSizeInPixels() const { return getContentSize(); }
    bool hasPremultipliedAlpha() const { return _premultiplied; }
    void setPremultipliedAlpha(bool value) { _premultiplied = value; }
    // True when every texel's alpha is known to be 255: made from an opaque image and not written
    // since. The renderer draws such textures without blending where that gives the same picture.
    bool isOpaque() const { return _opaque; }

  private:
    void applyParams();
    void deleteName();

    unsigned _name = 0;
    int _pixelsWide = 0, _pixelsHigh = 0;
    bool _premultiplied = false;
    bool _opaque = false;
    TexParams _params;
    std::function<void(Texture2D*)> _nameChanged;
};

}  // namespace engine
