#pragma once
// A blend-equation sprite drawn with a named fragment program from the framework's program cache,
// with an optional mask texture (sampler "u_mask") and uniforms bound by a render command queued
// just before the sprite's quad. Subclasses name the program and give its fragment source.
//
// Programs are built on first use (with a current GL context) and shared by every sprite of that
// name for the rest of the run. Each shader sprite draws with a program state of its own, so its
// uniforms never leak to another sprite. Main thread; the program cache is not locked.

#include <string>
#include <unordered_map>

#include "framework/shaders/QZSpriteBlendEquation.h"

namespace engine {
class GLProgram;
class GLProgramState;
}  // namespace engine

class QZSpriteShader : public QZSpriteBlendEquation {
  public:
    // Program name -> program (one reference each), created on first use.
    static std::unordered_map<std::string, engine::GLProgram*>* s_glProgramCache;

    // The cached program of that name, or one built from the sprite vertex shader and
    // `fragmentSource`, cached and retained. Null with a log line when it does not compile or
    // there is no GL context.
    static engine::GLProgram* addShader(const std::string& name, const char* fragmentSource);
    // The cached program or null; builds nothing.
    static engine::GLProgram* getShader(const std::string& name);
    // Drops every cached program (after losing the GL context, and between tests).
    static void releaseAllShaders();

    ~QZSpriteShader() override;

    virtual const char* getShaderFrag() const = 0;
    virtual const char* getShaderName() const = 0;
    // Hook for subclasses; initialisation does not call it.
    virtual void onInit() {}
    // Binds the effect's own uniforms on the sprite's program state before each draw.
    virtual void onDrawBindParameters(engine::GLProgramState* state) { (void)state; }
    // Runs after the program has been set up by initialisation.
    virtual void onInitShaderEnded() {}
    // The uniform step of a draw (from the render queue): mask texture, effect uniforms.
    virtual void onDraw(const engine::Mat4& transform, uint32_t flags);

    // The engine's initialisation, then the program of getShaderName() (mask location looked up),
    // then onInitShaderEnded(). False when the sprite cannot be initialised.
    bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) override;
    using engine::Sprite::initWithTexture;
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

    // Retained; null removes it.
    void setMaskTexture(engine::Texture2D* texture);
    engine::Texture2D* getMaskTexture() const { return _maskTexture; }
    // Location of "u_mask" in the program; -1 when it has none (the mask is then not bound).
    int getMaskLocation() const { return _maskLocation; }

  protected:
    // Creates and initialises a shader sprite of class T from an image file (autoreleased; null
    // when the image cannot be loaded).
    template <typename T>
    static T* createFromFile(const char* file) {
        return engine::createWith<T>([&](T* sprite) { return sprite->QZSprite::initWithFile(file, true); });
    }
    // The size in pixels of the sprite's texture (1 x 1 without one).
    void texturePixels(float& width, float& height) const;

    engine::Texture2D* _maskTexture = nullptr;  // retained
    int _maskLocation = -1;
};
