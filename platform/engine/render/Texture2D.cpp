/*
 * Owns one GL texture object: its upload, partial updates, replacement and sampling parameters.
 * Both image paths go through initWithData, which makes a new GL name, uploads, resets the flags
 * and applies the stored parameters; the callers then set the opaque flag from the image. The
 * parameters live in the object and applyParams pushes them to GL, so they can be set before a
 * name exists and they outlast a later initWithData.
 */
#include "engine/render/Texture2D.h"

#include "engine/base/Log.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLInternal.h"
#include "engine/render/GLWorkClock.h"
#include "engine/render/Image.h"

namespace engine {

namespace {
GLint glFilter(Texture2D::Filter f) {
    return f == Texture2D::Filter::Linear ? GL_LINEAR : GL_NEAREST;
}
GLint glWrap(Texture2D::Wrap w) {
    return w == Texture2D::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
}
}  // namespace

Texture2D::~Texture2D() {
    deleteName();
}

// A GL name has meaning only within its context, so with none current the name is just forgotten.
// Zeroing it makes a second call do nothing.
void Texture2D::deleteName() {
    if (_name && GLContext::current()) glDeleteTextures(1, &_name);
    _name = 0;
}

bool Texture2D::initWithImage(Image* image) {
    if (!image || image->isEmpty()) {
        Log::print("texture", "cannot make a texture from an empty image");
        return false;
    }
    // Read through the const view: the writable one forgets what the decoder noted about alpha.
    const Image& picture = *image;
    if (!initWithData(picture.getData(), picture.getWidth(), picture.getHeight(),
                      picture.hasPremultipliedAlpha()))
        return false;
    // Has to follow initWithData, which clears the flag on each upload.
    _opaque = picture.isOpaque();
    return true;
}

bool Texture2D::initWithData(const void* rgba, int pixelsWide, int pixelsHigh, bool premultiplied) {
    if (!GLContext::current()) {
        Log::print("texture", "no GL context: texture of %dx%d not created", pixelsWide, pixelsHigh);
        return false;
    }
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        Log::print("texture", "bad texture size %dx%d", pixelsWide, pixelsHigh);
        return false;
    }
    // The checks above come first, so a refused call leaves the former texture and its size as
    // they were.
    deleteName();
    glGenTextures(1, &_name);
    glBindTexture(GL_TEXTURE_2D, _name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    {
        const GLWorkClock::Scope timed;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixelsWide, pixelsHigh, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _premultiplied = premultiplied;
    _opaque = false;
    // A new GL texture starts with a minifying filter that expects mipmaps. Only level 0 is
    // uploaded, so without this step the texture would be incomplete for sampling.
    applyParams();
    ENGINE_CHECK_GL();
    return true;
}

bool Texture2D::updateWithData(const void* rgba, int x, int y, int width, int height) {
    // The far edge may touch the border: in a texture 64 pixels wide, x = 60 with width 4 ends at
    // 64 and passes, while width 5 is refused. Null pixels are refused here, unlike in
    // initWithData.
    if (!_name || !rgba || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > _pixelsWide ||
        y + height > _pixelsHigh) {
        Log::print("texture", "sub-rectangle (%d, %d, %d, %d) outside the %dx%d texture", x, y, width, height,
                   _pixelsWide, _pixelsHigh);
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, _name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    {
        const GLWorkClock::Scope timed;
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
    // The new pixels are not scanned for alpha, so nothing is known about it any more.
    _opaque = false;
    ENGINE_CHECK_GL();
    return true;
}

bool Texture2D::replaceWithImage(Image* image) {
    if (!image || image->isEmpty()) {
        Log::print("texture", "cannot replace texture content with an empty image");
        return false;
    }
    bool premultiplied = _premultiplied;
    // A fresh name rather than re-specifying the old one, so that framebuffers still attached to
    // the old name never see a size change under them.
    _params = TexParams();
    const Image& picture = *image;
    if (!initWithData(picture.getData(), picture.getWidth(), picture.getHeight(), premultiplied))
        return false;
    // A texture with a framebuffer around it is drawn into after this: its alpha is never known.
    _opaque = !_nameChanged && picture.isOpaque();
    // Runs last, so the callback sees the new name, size and flags.
    if (_nameChanged) _nameChanged(this);
    return true;
}

void Texture2D::setTexParameters(const TexParams& params) {
    _params = params;
    applyParams();
}

void Texture2D::setAntiAliasTexParameters() {
    _params.minFilter = _params.magFilter = Filter::Linear;
    applyParams();
}

void Texture2D::setAliasTexParameters() {
    _params.minFilter = _params.magFilter = Filter::Nearest;
    applyParams();
}

void Texture2D::applyParams() {
    if (!_name || !GLContext::current()) return;
    glBindTexture(GL_TEXTURE_2D, _name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, glFilter(_params.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, glFilter(_params.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glWrap(_params.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glWrap(_params.wrapT));
    ENGINE_CHECK_GL();
}

}  // namespace engine
