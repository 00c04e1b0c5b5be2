#pragma once
// A pen stamp drawn through the "hue" program: every texel's colour is turned about the grey axis
// of RGB by the sprite's hue, so one stamp picture in one colour paints every colour of the circle.
//
// The program is built once from "shader/hueChange.vsh" and "shader/hueChange.fsh" and shared by
// every hue stamp; a stamp draws with a program state holding "u_hue" (the 3 x 3 hue matrix times
// the opacity) and "u_alpha" (the opacity), uploaded when the stamp draws, so stamps of different
// hues queued together each draw with their own. A stamp has a state of its own unless it shares
// another stamp's (shareProgramStateOf): stamps that always take the same hue and opacity, such
// as the stamps of one pen, share one so that the renderer draws them in one call. The vertex
// colour is not used: the opacity reaches the picture through the two uniforms. Main thread.

#include <string>
#include <unordered_map>

#include "framework/painting/QZPenSprite.h"

namespace engine {
class GLProgram;
class Texture2D;
}  // namespace engine

// 3 x 3 matrices, row-major (m[row][column]).
void xRotateMat(float m[3][3], float s, float c);
void yRotateMat(float m[3][3], float s, float c);
void zRotateMat(float m[3][3], float s, float c);
// out = b * a; out may be a or b.
void matrixMult(const float a[3][3], const float b[3][3], float out[3][3]);
// The rotation of colour space by `angle` radians about the grey axis, for a row-vector colour:
// the turned colour's component j is the sum over i of rgb[i] * m[i][j].
void hueMatrix(float m[3][3], float angle);
void premultiplyAlpha(float m[3][3], float a);

class SpriteWithHue : public QZPenSprite {
  public:
    // Program name -> program (one reference each), made on first use and kept for the run.
    static std::unordered_map<std::string, engine::GLProgram*>* s_glProgramHueCache;

    // Autoreleased; null (logged) when the picture cannot be loaded.
    static SpriteWithHue* create(const std::string& file);
    // The whole texture, turned by `hue` radians; null for a null texture.
    static SpriteWithHue* createWithTexture(engine::Texture2D* texture, float hue);
    // Drops the cached programs (after losing the GL context, and between tests).
    static void releaseAllShaders();

    bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) override;
    using QZPenSprite::initWithTexture;

    // The cached program of that name (built from the two shader files on first use), applied to
    // this sprite. Null with a log line when the files are missing or do not compile; the sprite
    // then keeps the plain stamp program.
    engine::GLProgram* addShader(const std::string& name);

    virtual float getHue() const { return _hue; }
    // Hue 0, not uploaded.
    virtual void setupDefaultSettings() { _hue = 0; }
    // Looks up "u_hue" and "u_alpha" in the sprite's current program (-1 when absent).
    virtual void getUniformLocations();
    // The hue matrix times alpha(), as "u_hue".
    virtual void updateColorMatrix();
    // alpha() as "u_alpha".
    virtual void updateAlpha();
    // The displayed opacity over 255.
    virtual float alpha() const;
    // A program of its own, outside the cache (the sprite holds its only reference). Not used by
    // the pens, which share the cached one.
    virtual void initShader();
    // Radians.
    virtual void setHue(float hue);
    // Draws with `model`'s program state from now on (null or a stamp without one: nothing
    // changes) and gives it this stamp's hue and opacity: from then on a change to either stamp's
    // hue or opacity is the other's too, until one of them takes a program of its own again.
    void shareProgramStateOf(SpriteWithHue* model);

    // The sprite's colour, then both uniforms (an opacity change reaches the matrix too).
    void updateColor();
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const engine::Color3B& parentColor) override;

    int getHueLocation() const { return _hueLocation; }
    int getAlphaLocation() const { return _alphaLocation; }

  private:
    // The program over the two shader files; null (logged) when they cannot be read or built.
    static engine::GLProgram* buildProgram();
    void useProgram(engine::GLProgram* program);

    int _hueLocation = -1;
    int _alphaLocation = -1;
    float _hue = 0;
};
