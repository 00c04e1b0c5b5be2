/*
 * Draws into one texture and shows another, copying between them just the area that changed.
 * bind() saves the GL state and has the renderer report what it draws into _drawn; unbind() hands
 * the renderer back its earlier region, copies the drawn area to the shown texture and restores
 * GL. clear() takes the same path, with its own copy when the target is not bound. When the shown
 * texture gets a new GL name, its callback runs recreate(), which carries the content the other
 * way, into the target. Read-backs take their pixels from the target's framebuffer, not from the
 * shown copy.
 */
#include "engine/render/FrameBuffer.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLInternal.h"
#include "engine/render/GLWorkClock.h"
#include "engine/render/Image.h"
#include "engine/render/PngBandWriter.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
// Shown textures of the live frame buffers (main thread).
std::unordered_map<const Texture2D*, FrameBuffer*>& shownTextures() {
    static std::unordered_map<const Texture2D*, FrameBuffer*> map;
    return map;
}
// One counter serves all frame buffers, so two of them cannot carry the same version once each has
// changed.
unsigned long s_lastVersion = 0;
}  // namespace

FrameBuffer* FrameBuffer::forShownTexture(const Texture2D* texture) {
    auto it = shownTextures().find(texture);
    return it == shownTextures().end() ? nullptr : it->second;
}

void FrameBuffer::changed() {
    _version = ++s_lastVersion;
}

FrameBuffer* FrameBuffer::create(int width, int height, bool depthStencil) {
    return createAndInit<FrameBuffer>(width, height, depthStencil);
}

// Builds both textures, registers the shown one, attaches the target and clears it. An early
// return leaves whatever was already made to the destructor, which copes with a half-built object.
bool FrameBuffer::init(int width, int height, bool depthStencil) {
    if (!GLContext::current()) {
        Log::print("render", "no GL context: render target %dx%d not created", width, height);
        return false;
    }
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        Log::print("render", "bad render target size %dx%d", width, height);
        return false;
    }
    // Render-texture pictures are premultiplied: sprites made from them blend (ONE,
    // ONE_MINUS_SRC_ALPHA) and copy semi-transparent paint exactly.
    _texture = new (std::nothrow) Texture2D();
    _target = new (std::nothrow) Texture2D();
    if (!_texture || !_texture->initWithData(nullptr, width, height, true)) return false;
    if (!_target || !_target->initWithData(nullptr, width, height, true)) return false;
    // Set after the texture's own initWithData(), so that the first creation does not run
    // recreate() on a target that is not ready.
    _texture->setNameChangedCallback([this](Texture2D*) { recreate(); });
    shownTextures()[_texture] = this;
    _wantDepthStencil = depthStencil;
    _width = width;
    _height = height;
    // The region needs its size before clear() below marks the whole picture as drawn.
    _drawn.setSize(width, height);
    if (!attach()) return false;
    // Both textures were made without data. The target is not bound at this point, so this clear
    // also copies the transparent picture into the shown texture.
    clear(Color4F(0, 0, 0, 0));
    return true;
}

FrameBuffer::~FrameBuffer() {
    // Destroyed while bound: the renderer must not go on adding to this region.
    for (auto it = _saved.rbegin(); it != _saved.rend(); ++it)
        if (it->renderer && it->renderer->getDrawnRegion() == &_drawn)
            it->renderer->setDrawnRegion(it->region, it->viewport);
    if (GLContext::current()) {
        if (_fbo) glDeleteFramebuffers(1, &_fbo);
        if (_depthStencil) glDeleteRenderbuffers(1, &_depthStencil);
    }
    if (_texture) {
        // The callback captures this, and others may still hold the texture after the release
        // below, so it must be removed first.
        _texture->setNameChangedCallback(nullptr);
        auto it = shownTextures().find(_texture);
        if (it != shownTextures().end() && it->second == this) shownTextures().erase(it);
    }
    safeRelease(_texture);
    safeRelease(_target);
}

bool FrameBuffer::attach(Texture2D* from) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    if (!_fbo) glGenFramebuffers(1, &_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    if (from) {
        GLenum fromStatus = 0;
        {
            const GLWorkClock::Scope timed;
            // The source texture takes the colour attachment just long enough to be copied out of;
            // the target replaces it further down. If the driver cannot render to it, the copy is
            // skipped.
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, from->getName(), 0);
            fromStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        }
        if (fromStatus == GL_FRAMEBUFFER_COMPLETE) copyBound(_target, 0, 0, _width, _height);
    }
    GLenum status = 0;
    {
        // Attaching storage and checking completeness is where the driver allocates it.
        const GLWorkClock::Scope timed;
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _target->getName(), 0);
        if (_wantDepthStencil) {
            // The buffer is made anew on each attach because recreate() may have changed the size,
            // and all attachments must match it.
            if (_depthStencil) glDeleteRenderbuffers(1, &_depthStencil);
            glGenRenderbuffers(1, &_depthStencil);
            glBindRenderbuffer(GL_RENDERBUFFER, _depthStencil);
            // Packed depth 24 / stencil 8 needs OES_packed_depth_stencil; fall back to depth 16 alone.
            bool packed = GLContext::current()->hasExtension("GL_OES_packed_depth_stencil");
            glRenderbufferStorage(GL_RENDERBUFFER, packed ? GL_DEPTH24_STENCIL8_OES : GL_DEPTH_COMPONENT16,
                                  _width, _height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
            if (packed)
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                          _depthStencil);
        }
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    // The caller's binding comes back before the status is judged, so a failure leaves it intact
    // too.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    ENGINE_CHECK_GL();
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::print("render", "render target %dx%d incomplete (0x%x)", _width, _height, status);
        return false;
    }
    return true;
}

bool FrameBuffer::recreate() {
    if (!GLContext::current() || !_texture || !_target) return false;
    // The shown texture already has its new content and size, and everything else follows from it.
    _width = _texture->getPixelsWide();
    _height = _texture->getPixelsHigh();
    // Both pictures hold the new content afterwards: nothing is left to copy.
    _drawn.setSize(_width, _height);
    changed();
    // The new content came into the shown texture: the target takes it over through the
    // framebuffer, with the shown texture attached for that one copy.
    bool ok = _target->initWithData(nullptr, _width, _height, true) && attach(_texture);
    // Runs on failure as well, because the size has changed either way.
    if (_recreated) _recreated();
    return ok;
}

// Reads from whichever framebuffer is bound, so callers bind the right one first. The area keeps
// its position: pixel (x, y) of the framebuffer lands at (x, y) of the texture. The caller's
// texture binding is restored.
void FrameBuffer::copyBound(Texture2D* into, int x, int y, int width, int height) const {
    if (width <= 0 || height <= 0) return;
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glBindTexture(GL_TEXTURE_2D, into->getName());
    {
        const GLWorkClock::Scope timed;
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x, y, x, y, width, height);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    ENGINE_CHECK_GL();
}

void FrameBuffer::showPictureFrom(const FrameBuffer& source, int x, int y, int width, int height) {
    if (!GLContext::current() || !source._fbo || !_texture) return;
    // Cut to what the source has left from x and to this picture's own width: asking for 200 from
    // x = 700 of an 800 wide source, into a 256 wide picture, gives 100.
    width = std::min({width, source._width - x, _width});
    height = std::min({height, source._height - y, _height});
    // A start past the source's edge has made the size negative by now. A negative x or y is
    // refused rather than clipped.
    if (x < 0 || y < 0 || width <= 0 || height <= 0) return;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    // Rebinding is skipped when the source is already the target, so a pass in progress on it is
    // not interrupted.
    const bool bound = static_cast<GLuint>(previous) == source._fbo;
    if (!bound) glBindFramebuffer(GL_FRAMEBUFFER, source._fbo);
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glBindTexture(GL_TEXTURE_2D, _texture->getName());
    {
        const GLWorkClock::Scope timed;
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    if (!bound) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // The version moves although _drawn does not: the shown picture has changed while the target's
    // own pixels have not.
    changed();
    ENGINE_CHECK_GL();
}

// Copies the pending area and empties it. The version moves only if something was drawn, so a bind
// and unbind with no drawing in between leaves compositions of this picture valid.
void FrameBuffer::copyDrawn() {
    if (!_drawn.isEmpty()) changed();
    copyBound(_texture, _drawn.x0(), _drawn.y0(), _drawn.x1() - _drawn.x0(), _drawn.y1() - _drawn.y0());
    _drawn.reset();
}

void FrameBuffer::bind(Renderer* renderer) {
    Saved s{};
    // The state is read before anything is switched; unbind() needs these values to put it back.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.framebuffer);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    s.renderer = renderer;
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glViewport(0, 0, _width, _height);
    if (renderer) {
        const int viewport[4] = {0, 0, _width, _height};
        // From here the renderer adds the extent of its drawing to _drawn. The region it used
        // before is kept, which lets binds of different targets nest.
        s.region = renderer->setDrawnRegion(&_drawn, viewport);
        renderer->pushMatrix(MatrixStack::Projection);
        renderer->loadMatrix(MatrixStack::Projection,
                             Renderer::projection2D(static_cast<float>(_width), static_cast<float>(_height)));
    } else {
        // Nothing collects the extent of what is drawn until unbind().
        _drawn.addWhole();
    }
    _saved.push_back(s);
}

void FrameBuffer::unbind(Renderer* renderer) {
    if (_saved.empty()) {
        Log::print("render", "render target unbound without a bind");
        return;
    }
    // Binds are undone last in, first out, so nested pairs must close in the reverse order.
    Saved s = _saved.back();
    _saved.pop_back();
    // The region goes back to the renderer given to bind(), while the projection below is popped
    // from the argument: pass the same renderer to both calls.
    if (s.renderer) s.renderer->setDrawnRegion(s.region, s.viewport);
    // Must run before the previous framebuffer is bound again, because the copy reads from the
    // bound one.
    copyDrawn();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s.framebuffer));
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    if (renderer) renderer->popMatrix(MatrixStack::Projection);
}

void FrameBuffer::clear(const Color4F& c, float depth, int stencil) {
    if (!GLContext::current()) return;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    const bool bound = static_cast<GLuint>(previous) == _fbo;
    if (!bound) glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glClearColor(c.r, c.g, c.b, c.a);
    GLbitfield bits = GL_COLOR_BUFFER_BIT;
    // Depth and stencil are cleared only when the target has a buffer for them.
    if (_depthStencil) {
        glClearDepthf(depth);
        glClearStencil(stencil);
        bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    {
        const GLWorkClock::Scope timed;
        glClear(bits);
    }
    // glClear obeys the scissor, so with one enabled just its box has changed and needs copying.
    if (glIsEnabled(GL_SCISSOR_TEST)) {
        GLint box[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        _drawn.addPixels(box[0], box[1], box[2], box[3]);
    } else {
        _drawn.addWhole();
    }
    // While bound, unbind() copies; a clear of its own updates the shown picture here.
    if (!bound) {
        copyDrawn();
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    }
    ENGINE_CHECK_GL();
}

// The caller provides width x height x 4 bytes, so 100x50 needs 20000. Rows arrive bottom first
// and without padding.
void FrameBuffer::readPixels(unsigned char* out) const {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    {
        const GLWorkClock::Scope timed;
        glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    ENGINE_CHECK_GL();
}

Image* FrameBuffer::newImage(bool flipped) const {
    if (!GLContext::current() || !_fbo) return nullptr;
    // Read straight into the picture's own storage: no second copy of a whole screen.
    Image* image = new (std::nothrow) Image();
    if (!image) return nullptr;
    if (!image->initWithSize(_width, _height, false)) {
        image->release();
        return nullptr;
    }
    readPixels(image->getData());
    // GL delivers the bottom row first; flipping gives the usual top-first order.
    if (flipped) image->flipVertical();
    return image;
}

bool FrameBuffer::readInto(Image* image) const {
    if (!image || image->getWidth() != _width || image->getHeight() != _height || !GLContext::current()) {
        Log::print("render", "read-back needs an image of %dx%d", _width, _height);
        return false;
    }
    readPixels(image->getData());
    image->setPremultipliedAlpha(false);
    return true;
}

namespace {
// Rows of a band: small enough that the encoder starts soon after the first lands, large enough
// that a band's read costs little more than its copy.
constexpr int kPngBandRows = 64;
}  // namespace

// The target stays bound while the callback runs, so the callback must not leave another
// framebuffer bound: the next band would be read from there.
bool FrameBuffer::readBands(int bandRows,
                            const std::function<bool(const unsigned char* pixels, int rows)>& band) const {
    if (!GLContext::current() || !_fbo) {
        Log::print("render", "read-back of a %dx%d target without a GL context", _width, _height);
        return false;
    }
    if (bandRows <= 0) {
        Log::print("render", "read-back in bands of %d rows", bandRows);
        return false;
    }
    // A band is no taller than the picture, which keeps the buffer small for low pictures.
    const int rows = bandRows < _height ? bandRows : _height;
    std::vector<unsigned char> pixels(static_cast<size_t>(_width) * rows * 4);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Goes down from the top edge, and the last band takes the remainder: a height of 150 in bands
    // of 64 reads rows 86-149, then 22-85, then 0-21.
    for (int top = _height; top > 0; top -= rows) {
        const int count = top < rows ? top : rows;
        {
            const GLWorkClock::Scope timed;
            glReadPixels(0, top - count, _width, count, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        }
        // Stopping early still restores the binding and counts as success.
        if (!band(pixels.data(), count)) break;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    ENGINE_CHECK_GL();
    return true;
}

bool FrameBuffer::savePng(const std::string& path, bool isToRGB) const {
    PngBandWriter writer;
    if (!writer.start(path, _width, _height, isToRGB)) return false;
    int done = 0;
    const bool read = readBands(kPngBandRows, [&](const unsigned char* pixels, int rows) {
        // The band comes bottom row first; the file wants its top row first.
        const size_t stride = static_cast<size_t>(_width) * 4;
        // Walks the band backwards while done counts file rows across bands: in a first band of
        // 64, row 63 becomes file row 0 and row 0 becomes file row 63.
        for (int i = rows - 1; i >= 0; --i, ++done)
            Image::toPngRow(pixels + i * stride, _width, isToRGB, true, writer.row(done));
        // Announced only after the rows are filled in, as the worker may encode them from this
        // moment.
        writer.rowsReady(done);
        return true;
    });
    // Kept in a variable of its own so that the writer is finished even when the read failed;
    // inside the return, && would skip it.
    const bool written = writer.finish();
    return read && written;
}

}  // namespace engine
