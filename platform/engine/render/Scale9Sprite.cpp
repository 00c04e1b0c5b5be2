/*
 * Draws one picture as up to nine quads that are rebuilt on the CPU whenever the size, insets,
 * colour or opacity changes. The create and initWith functions build an inner Sprite and hand it
 * to init, which keeps it as the source of texture, texture coordinates and blend mode. rebuild
 * then cuts the content rectangle into a grid and stores the result in _quads, and draw passes
 * that list to the renderer as one command. A setter that changes something the quads depend on
 * must therefore end in rebuild.
 */
#include "engine/render/Scale9Sprite.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
const char* const kGreyProgramName = "ShaderUIGrayScale";

// The program is compiled on first use and then found in the cache by name. Null means it could
// not be built; draw then passes the same null state as for NORMAL. The weights add up to 1, so
// white stays white, and because the sum is linear a premultiplied colour gives a premultiplied
// grey.
GLProgramState* greyState() {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* program = cache->getGLProgram(kGreyProgramName);
    if (!program) {
        program =
            GLProgram::createWithSources(GLProgram::positionTextureColorNoMvpVertexSource(),
                                         "precision mediump float;\n"
                                         "varying lowp vec4 v_fragmentColor;\n"
                                         "varying mediump vec2 v_texCoord;\n"
                                         "uniform sampler2D u_texture;\n"
                                         "void main() {\n"
                                         "  vec4 c = v_fragmentColor * texture2D(u_texture, v_texCoord);\n"
                                         "  float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));\n"
                                         "  gl_FragColor = vec4(grey, grey, grey, c.a);\n"
                                         "}\n");
        if (!program) return nullptr;
        cache->addGLProgram(program, kGreyProgramName);
    }
    return GLProgramState::getOrCreateWithGLProgram(program);
}
}  // namespace

Scale9Sprite* Scale9Sprite::create() {
    return createAndInit<Scale9Sprite>();
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    return createWith<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithFile(file); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    return createWith<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return createWith<Scale9Sprite>(
        [&](Scale9Sprite* s) { return s->initWithSpriteFrame(frame, capInsets); });
}

// The lookup is done here, before any object is made, so that the log can name the missing frame.
Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        Log::print("sprite", "nine-slice frame \"%s\" not in the cache", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame, capInsets);
}

Scale9Sprite::Scale9Sprite() {
    _anchorPoint = Vec2(0.5f, 0.5f);
    _cascadeColorEnabled = true;
    _cascadeOpacityEnabled = true;
}

Scale9Sprite::~Scale9Sprite() {
    safeRelease(_sprite);
}

bool Scale9Sprite::init() {
    return Node::init();
}

bool Scale9Sprite::initWithFile(const std::string& file) {
    Sprite* sprite = Sprite::create(file);
    if (!sprite) return false;
    return init(sprite, Rect(), Rect());
}

// A rectangle without a positive width and height selects the whole picture. The cut is made by
// the Sprite itself, so init gets an empty rectangle and does not cut again.
bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Sprite* sprite =
        rect.size.width > 0 && rect.size.height > 0 ? Sprite::create(file, rect) : Sprite::create(file);
    if (!sprite) return false;
    return init(sprite, Rect(), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    Sprite* sprite = frame ? Sprite::createWithSpriteFrame(frame) : nullptr;
    if (!sprite) return false;
    return init(sprite, Rect(), capInsets);
}

// With a non-empty rect the given sprite supplies just its texture and rotation flag, and a new
// inner sprite is made for that part; otherwise the given sprite itself is kept. Both failure
// returns come before any member changes, so an earlier picture survives a failed call.
bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets) {
    if (!sprite) {
        Log::print("sprite", "nine-slice sprite from a null sprite");
        return false;
    }
    Sprite* inner = sprite;
    if (rect.size.width > 0 && rect.size.height > 0) {
        inner = Sprite::createWithTexture(sprite->getTexture(), rect, sprite->isTextureRectRotated());
        if (!inner) return false;
    }
    // Retain comes before release because inner may be the sprite already held, which the release
    // could otherwise destroy.
    safeRetain(inner);
    safeRelease(_sprite);
    _sprite = inner;
    _blendFunc = _sprite->getBlendFunc();
    // This is the size of the texture rectangle, not the sprite's content size, so for a trimmed
    // frame the insets are measured without the cut-off margin.
    _originalSize = _sprite->getTextureRect().size;
    _capInsets = capInsets;
    // The base version is called directly because the override would rebuild the quads, and that
    // happens once just below.
    Node::setContentSize(_originalSize);
    rebuild();
    return true;
}

void Scale9Sprite::setScale9Enabled(bool enabled) {
    _scale9Enabled = enabled;
    rebuild();
}

void Scale9Sprite::setCapInsets(const Rect& insets) {
    _capInsets = insets;
    rebuild();
}

void Scale9Sprite::setState(State state) {
    // No rebuild is needed: the state is read in draw, where it selects the program, and does not
    // affect the quads.
    _state = state;
}

void Scale9Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    rebuild();
}

// Must match how the texture stores its colours: premultiplied textures need the vertex colour
// scaled by opacity too. Without a sprite or texture, premultiplied is assumed.
Color4B Scale9Sprite::vertexColor() const {
    bool premultiplied = !_sprite || !_sprite->getTexture() || _sprite->getTexture()->hasPremultipliedAlpha();
    return premultiplied ? premultipliedColor(_displayedColor, _displayedOpacity)
                         : Color4B(_displayedColor, _displayedOpacity);
}

// Recomputes all quads from the inner sprite's texture coordinates and this node's size and
// displayed colour. The inner sprite's own vertex positions and colours are not used. Without a
// sprite the list stays empty, so setters may run before a picture is loaded.
void Scale9Sprite::rebuild() {
    _quads.clear();
    if (!_sprite) return;
    const V3F_C4B_T2F_Quad& src = _sprite->getQuad();
    // Texture coordinate at a point (s, t) of the picture, s to the right, t downwards, both 0..1;
    // interpolating the sprite's corners covers rotated and flipped frames alike.
    auto uv = [&src](float s, float t) {
        // First interpolates along the top and bottom edges by s, then between those two points by
        // t.
        Tex2F top{src.tl.texCoords.u + (src.tr.texCoords.u - src.tl.texCoords.u) * s,
                  src.tl.texCoords.v + (src.tr.texCoords.v - src.tl.texCoords.v) * s};
        Tex2F bottom{src.bl.texCoords.u + (src.br.texCoords.u - src.bl.texCoords.u) * s,
                     src.bl.texCoords.v + (src.br.texCoords.v - src.bl.texCoords.v) * s};
        return Tex2F{top.u + (bottom.u - top.u) * t, top.v + (bottom.v - top.v) * t};
    };
    const Color4B color = vertexColor();
    const float W = _originalSize.width, H = _originalSize.height;
    const float cw = _contentSize.width, ch = _contentSize.height;
    auto addQuad = [&](float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1) {
        // (x, y) node space y up; (s, t) picture space t down; y1 > y0 pairs with t0 < t1.
        if (x1 <= x0 || y1 <= y0) return;
        V3F_C4B_T2F_Quad q;
        q.tl = {{x0, y1, 0}, color, uv(s0, t0)};
        q.tr = {{x1, y1, 0}, color, uv(s1, t0)};
        q.bl = {{x0, y0, 0}, color, uv(s0, t1)};
        q.br = {{x1, y0, 0}, color, uv(s1, t1)};
        _quads.push_back(q);
    };
    // A picture without area also takes this path, which keeps the divisions by W and H below from
    // dividing by zero.
    if (!_scale9Enabled || W <= 0 || H <= 0) {
        addQuad(0, 0, cw, ch, 0, 0, 1, 1);
        return;
    }
    Rect insets = _capInsets;
    // The default applies only when all four values are zero or less. One positive value is enough
    // for the insets to be taken as given.
    if (insets.size.width <= 0 && insets.size.height <= 0 && insets.origin.x <= 0 && insets.origin.y <= 0)
        insets = Rect(W / 3, H / 3, W / 3, H / 3);
    float left = std::clamp(insets.origin.x, 0.0f, W);
    float top = std::clamp(insets.origin.y, 0.0f, H);
    // The right border is what remains after left border and centre: W = 90, left 20 and centre 50
    // leave 20. Insets wider than the picture give 0 instead of a negative border.
    float right = std::max(0.0f, W - left - std::max(0.0f, insets.size.width));
    float bottom = std::max(0.0f, H - top - std::max(0.0f, insets.size.height));
    // Borders larger than the content shrink proportionally.
    float sx = left + right > cw && left + right > 0 ? cw / (left + right) : 1;
    // For example, borders of 30 + 30 in a height of 40 scale by 2/3 to 20 + 20. The middle row
    // then has no height left, and addQuad drops such rows.
    float sy = top + bottom > ch && top + bottom > 0 ? ch / (top + bottom) : 1;
    // The grid lines in node space. With W = 90, default insets and cw = 200 they are 0, 30, 170,
    // 200, so the middle column takes all the stretching.
    const float xs[4] = {0, left * sx, cw - right * sx, cw};
    const float ys[4] = {ch, ch - top * sy, bottom * sy, 0};  // from the top edge down
    // The matching picture fractions use the unscaled borders, here 0, 1/3, 2/3, 1, so a shrunken
    // border still shows its whole part of the picture.
    const float ss[4] = {0, left / W, (W - right) / W, 1};
    const float ts[4] = {0, top / H, (H - bottom) / H, 1};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            addQuad(xs[col], ys[row + 1], xs[col + 1], ys[row], ss[col], ts[row], ss[col + 1], ts[row + 1]);
}

// The colour is baked into the vertices, so a cascaded change has to regenerate them, after the
// base class has updated the displayed colour.
void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    rebuild();
}

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    rebuild();
}

void Scale9Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    // The list is empty when the content width or height is zero or less.
    if (!renderer || !_sprite || _quads.empty()) return;
    QuadCommand cmd;
    cmd.globalZOrder = _globalZOrder;
    cmd.texture = _sprite->getTexture();
    cmd.programState = _state == State::GRAY ? greyState() : nullptr;
    cmd.blendFunc = _blendFunc;
    cmd.quads = _quads.data();
    cmd.quadCount = _quads.size();
    cmd.modelView = transform;
    renderer->addCommand(cmd);
}

}  // namespace engine
