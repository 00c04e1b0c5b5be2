/*
 * Draws a sprite whose colours are rotated in RGB space by a matrix computed on the CPU and
 * applied by a shader. Setting the texture leads to addShader, which finds or builds the program;
 * useProgram then gives the sprite a program state, looks up the uniform locations and uploads the
 * values. Later changes of hue, opacity or displayed colour are written into whatever state the
 * sprite holds. The program cache is static, while hue and locations belong to the sprite.
 */
#include "game/widgets/SpriteWithHue.h"

#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/FileUtils.h"

using engine::GLProgram;
using engine::GLProgramState;

namespace {

const char* const kTag = "QZUtils";
const char* const kVertexFile = "shader/hueChange.vsh";
const char* const kFragmentFile = "shader/hueChange.fsh";
const char* const kHueProgram = "hue";

void setRows(float m[3][3], const float r0[3], const float r1[3], const float r2[3]) {
    std::memcpy(m[0], r0, sizeof(float) * 3);
    std::memcpy(m[1], r1, sizeof(float) * 3);
    std::memcpy(m[2], r2, sizeof(float) * 3);
}

}  // namespace

// ---------------------------------------------------------------- matrices

void xRotateMat(float m[3][3], float s, float c) {
    const float r0[3] = {1, 0, 0}, r1[3] = {0, c, s}, r2[3] = {0, -s, c};
    setRows(m, r0, r1, r2);
}

void yRotateMat(float m[3][3], float s, float c) {
    const float r0[3] = {c, 0, -s}, r1[3] = {0, 1, 0}, r2[3] = {s, 0, c};
    setRows(m, r0, r1, r2);
}

void zRotateMat(float m[3][3], float s, float c) {
    const float r0[3] = {c, s, 0}, r1[3] = {-s, c, 0}, r2[3] = {0, 0, 1};
    setRows(m, r0, r1, r2);
}

void matrixMult(const float a[3][3], const float b[3][3], float out[3][3]) {
    // The product is built in tmp because out may be a or b, and writing straight into it would
    // spoil entries still to be read.
    float tmp[3][3];
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) tmp[y][x] = b[y][0] * a[0][x] + b[y][1] * a[1][x] + b[y][2] * a[2][x];
    std::memcpy(out, tmp, sizeof(tmp));
}

void hueMatrix(float m[3][3], float angle) {
    // Tip the grey axis onto z, turn about z, tip it back.
    const float invSqrt2 = 0.70710677f;
    const float invSqrt3 = 0.57735026f;
    const float sqrt2OverSqrt3 = 0.81649655f;
    float tmp[3][3];
    // Every matrixMult(tmp, m, m) below appends tmp on the right, so a row-vector colour meets the
    // turns in the order written.
    xRotateMat(m, invSqrt2, invSqrt2);
    // White shows why this works: (1, 1, 1) becomes (1, 0, 1.414) after the x turn and (0, 0,
    // 1.732) after this one, so it lies on z and the hue turn leaves it alone.
    yRotateMat(tmp, -invSqrt3, sqrt2OverSqrt3);
    matrixMult(tmp, m, m);
    // An angle of 2 pi / 3 takes red to green and green to blue; at 0 the whole product is the
    // identity, up to rounding.
    zRotateMat(tmp, std::sin(angle), std::cos(angle));
    matrixMult(tmp, m, m);
    yRotateMat(tmp, invSqrt3, sqrt2OverSqrt3);
    matrixMult(tmp, m, m);
    xRotateMat(tmp, -invSqrt2, invSqrt2);
    matrixMult(tmp, m, m);
}

void premultiplyAlpha(float m[3][3], float a) {
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) m[y][x] *= a;
}

// ---------------------------------------------------------------- creation

std::unordered_map<std::string, GLProgram*>* SpriteWithHue::s_glProgramHueCache = nullptr;

SpriteWithHue* SpriteWithHue::create(const std::string& file) {
    return engine::createWith<SpriteWithHue>([&](SpriteWithHue* s) { return s->initWithFile(file); });
}

SpriteWithHue* SpriteWithHue::createWithTexture(engine::Texture2D* texture, float hue) {
    return engine::createWith<SpriteWithHue>([&](SpriteWithHue* s) {
        if (!texture) return false;
        // The hue must be set before the init, because initWithTexture already uploads the matrix
        // through addShader and useProgram.
        s->_hue = hue;
        return s->initWithTexture(texture, engine::Rect(engine::Vec2(), texture->getContentSize()), false);
    });
}

bool SpriteWithHue::initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) {
    if (!QZPenSprite::initWithTexture(texture, rect, rotated)) return false;
    addShader(kHueProgram);
    return true;
}

void SpriteWithHue::releaseAllShaders() {
    if (!s_glProgramHueCache) return;
    // Gives back the reference taken in addShader. The map has to be emptied as well, or addShader
    // would hand out released pointers; afterwards it builds the program anew.
    for (auto& entry : *s_glProgramHueCache) entry.second->release();
    s_glProgramHueCache->clear();
}

GLProgram* SpriteWithHue::buildProgram() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string vertex = files->getStringFromFile(kVertexFile);
    const std::string fragment = files->getStringFromFile(kFragmentFile);
    if (vertex.empty() || fragment.empty()) {
        engine::Log::print(kTag, "%s: %s", "SpriteWithHue", "hue shader files missing or empty");
        return nullptr;
    }
    GLProgram* program = GLProgram::createWithSources(vertex, fragment);
    if (!program) engine::Log::print(kTag, "%s: %s", "SpriteWithHue", "hue program could not be built");
    return program;
}

// The name is just the cache key: buildProgram reads the same two files whatever it is.
GLProgram* SpriteWithHue::addShader(const std::string& name) {
    if (!s_glProgramHueCache) s_glProgramHueCache = new std::unordered_map<std::string, GLProgram*>();
    GLProgram* program = nullptr;
    auto it = s_glProgramHueCache->find(name);
    if (it != s_glProgramHueCache->end()) {
        program = it->second;
    } else {
        program = buildProgram();
        // A failure is not cached, so the next call tries the build again.
        if (!program) return nullptr;
        program->retain();
        (*s_glProgramHueCache)[name] = program;
    }
    useProgram(program);
    return program;
}

void SpriteWithHue::initShader() {
    if (GLProgram* program = buildProgram()) useProgram(program);
}

void SpriteWithHue::shareProgramStateOf(SpriteWithHue* model) {
    GLProgramState* state = model && model != this ? model->getGLProgramState() : nullptr;
    if (!state) return;
    // Both sprites now write the same two uniforms, so the last upload by either decides what both
    // draw with. The locations are looked up again because this sprite's program may have changed.
    setGLProgramState(state);
    getUniformLocations();
    updateColor();
}

void SpriteWithHue::useProgram(GLProgram* program) {
    // A new state keeps this sprite's uniforms apart from others on the same program. The
    // locations must be known before updateColor, since the uploads return early on -1.
    setGLProgramState(GLProgramState::create(program));
    getUniformLocations();
    updateColor();
}

// ---------------------------------------------------------------- uniforms

void SpriteWithHue::getUniformLocations() {
    GLProgram* program = getGLProgram();
    _hueLocation = program ? program->getUniformLocation("u_hue") : -1;
    _alphaLocation = program ? program->getUniformLocation("u_alpha") : -1;
}

void SpriteWithHue::setHue(float hue) {
    _hue = hue;
    updateColorMatrix();
}

float SpriteWithHue::alpha() const {
    return static_cast<float>(getDisplayedOpacity()) / 255.0f;
}

void SpriteWithHue::updateColorMatrix() {
    GLProgramState* state = getGLProgramState();
    if (!state || _hueLocation < 0) return;
    float m[3][3];
    hueMatrix(m, _hue);
    premultiplyAlpha(m, alpha());
    // Row order, untransposed: the shader's matrix times the texel's rgb is then rgb * m.
    state->setUniformMat3("u_hue", &m[0][0]);
}

void SpriteWithHue::updateAlpha() {
    GLProgramState* state = getGLProgramState();
    if (!state || _alphaLocation < 0) return;
    state->setUniformFloat(_alphaLocation, alpha());
}

void SpriteWithHue::updateColor() {
    Sprite::updateColor();
    updateColorMatrix();
    updateAlpha();
}

void SpriteWithHue::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Node's version runs first because alpha() reads the displayed opacity; updateColor then
    // carries the new value into both uniforms.
    Node::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void SpriteWithHue::updateDisplayedColor(const engine::Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    updateColor();
}
