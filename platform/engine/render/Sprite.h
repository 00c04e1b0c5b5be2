#pragma once
// A textured quad node.
//
// Colour and blending follow the texture's premultiplied flag: premultiplied textures blend
// (ONE, ONE_MINUS_SRC_ALPHA) with vertex colour (r*o, g*o, b*o, o) (opacity modifies RGB), others
// (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) with (r, g, b, o); o is the displayed opacity / 255. The
// texture rectangle is in pixels, y down from the texture's first row, so a decoded picture shows
// upright; a rectangle larger than the texture gives texture coordinates beyond 1 (for REPEAT).
// Re-initialising a sprite resets anchor (0.5, 0.5), colour, opacity and flips; children,
// position and scale stay. A sprite without a texture draws a white rectangle. Main thread.

#include <string>

#include "engine/actions/Flippable.h"
#include "engine/core/Node.h"
#include "engine/math/BlendFunc.h"
#include "engine/math/Rect.h"
#include "engine/render/QuadCommand.h"
#include "engine/render/Vertex.h"

namespace engine {

class GLProgram;
class GLProgramState;
class SpriteFrame;
class Texture2D;

class Sprite : public Node, public Flippable {
  public:
    // Every create returns null with a log line when its picture cannot be loaded.
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);

    Sprite();
    ~Sprite() override;

    bool init() override;
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& frameName);

    // Replaces the texture; the rectangle becomes the whole texture when the sprite had none.
    // Blend and opacity-modifies-RGB follow the new texture's flag.
    virtual void setTexture(Texture2D* texture);
    void setTexture(const std::string& filename);
    Texture2D* getTexture() const { return _texture; }

    // Sets the rectangle and content size.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }

    virtual void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    // A new frame describing what is shown (autoreleased).
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlippedX(bool flipped) override;
    void setFlippedY(bool flipped) override;
    bool isFlippedX() const override { return _flippedX; }
    bool isFlippedY() const override { return _flippedY; }

    // Virtual: nodes that draw through an inner node hand it on.
    virtual void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    // Null program state: the shared default sprite program.
    void setGLProgramState(GLProgramState* state);
    GLProgramState* getGLProgramState() const;
    void setGLProgram(GLProgram* program);
    GLProgram* getGLProgram() const;

    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }
    // Offset of the drawn quad inside the content size (trimmed frames), in points.
    const Vec2& getOffsetPosition() const { return _offsetPosition; }

    void setOpacityModifyRGB(bool value) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  protected:
    void resetForInit();
    void updateBlendFromTexture();
    void updateColor();
    void setTextureCoords(const Rect& rect);
    void setVertexRect(const Rect& rect);
    void updatePositions();

    Texture2D* _texture = nullptr;            // retained
    GLProgramState* _programState = nullptr;  // retained, null for the default
    BlendFunc _blendFunc = BlendFunc::alphaPremultiplied();
    Rect _rect;
    bool _rectRotated = false;
    Size _untrimmedSize;
    Vec2 _unflippedOffsetPositionFromCenter;
    Vec2 _offsetPosition;
    bool _flippedX = false, _flippedY = false;
    V3F_C4B_T2F_Quad _quad;
};

}  // namespace engine
