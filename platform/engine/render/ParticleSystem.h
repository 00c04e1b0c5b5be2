#pragma once
// A particle emitter read from the particle plist format (gravity or radius emitters), drawn as
// textured quads in one command. Duration -1 emits forever. Position types: FREE (particles stay
// where they were emitted in the world), RELATIVE (they follow the parent but not the emitter's own
// moves), GROUPED (they move with the emitter). With auto-remove the system leaves its parent once
// it has stopped and its last particle has died. Random numbers come from a seeded generator
// (setRandomSeed) so runs repeat. With a premultiplied texture the particle colours are
// premultiplied and a SRC_ALPHA source factor from the file becomes ONE, which draws the same
// picture without applying alpha twice. The picture is the file "textureFileName" names beside
// the plist, or else the one embedded in "textureImageData" (base64 of a gzip'd PNG, JPEG or TIFF
// file), kept in the texture cache under the plist's folder, the picture's name and "#embedded".
// Updates on the scheduler while running. Main thread.

#include <random>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/core/Node.h"
#include "engine/math/BlendFunc.h"
#include "engine/render/Vertex.h"

namespace engine {

class Texture2D;

class ParticleSystem : public Node {
  public:
    enum class Mode { GRAVITY, RADIUS };
    enum class PositionType { FREE, RELATIVE, GROUPED };
    static constexpr float DURATION_INFINITY = -1;

    // Null with a log line when the plist is missing or damaged or names no usable texture.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithTotalParticles(int count);

    ParticleSystem();
    ~ParticleSystem() override;
    bool initWithFile(const std::string& plistFile);
    // The picture file initWithFile would load first for `plistFile`, so that it can be decoded
    // ahead of the first emission; empty when the plist is unreadable or its picture is embedded
    // or missing. Reads the plist at its first use; any thread.
    static std::string getTextureFileOf(const std::string& plistFile);
    // Plists are read once and their dictionaries kept by full path for the rest of the run
    // (asset files do not change while it runs); this forgets them, so that the next emission
    // reads its file again. Any thread.
    static void purgeCachedFiles();
    bool initWithTotalParticles(int count);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // Stops emitting; live particles finish their lives.
    void stopSystem();
    // Kills every particle and emits again from the start.
    void resetSystem();
    bool isActive() const { return _active; }
    bool isFull() const { return _particles.size() >= static_cast<size_t>(_totalParticles); }
    size_t getParticleCount() const { return _particles.size(); }

    void setAutoRemoveOnFinish(bool value) { _autoRemoveOnFinish = value; }
    bool isAutoRemoveOnFinish() const { return _autoRemoveOnFinish; }
    void setPositionType(PositionType type) { _positionType = type; }
    PositionType getPositionType() const { return _positionType; }
    void setDuration(float seconds) { _duration = seconds; }
    float getDuration() const { return _duration; }
    Mode getEmitterMode() const { return _mode; }
    void setEmissionRate(float perSecond) { _emissionRate = perSecond; }
    float getEmissionRate() const { return _emissionRate; }
    int getTotalParticles() const { return _totalParticles; }
    void setTotalParticles(int count);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }
    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setRandomSeed(unsigned seed) { _random.seed(seed); }
    void setGravity(const Vec2& gravity) { _gravity = gravity; }
    const Vec2& getGravity() const { return _gravity; }
    void setPosVar(const Vec2& var) { _posVar = var; }
    const Vec2& getPosVar() const { return _posVar; }
    void setLife(float life, float var = 0) {
        _life = life;
        _lifeVar = var;
    }
    float getLife() const { return _life; }
    void setStartColor(const Color4F& c, const Color4F& var = Color4F(0, 0, 0, 0)) {
        _startColor = c;
        _startColorVar = var;
    }
    void setEndColor(const Color4F& c, const Color4F& var = Color4F(0, 0, 0, 0)) {
        _endColor = c;
        _endColorVar = var;
    }
    void setStartSize(float size, float var = 0) {
        _startSize = size;
        _startSizeVar = var;
    }
    // -1 keeps the start size.
    void setEndSize(float size, float var = 0) {
        _endSize = size;
        _endSizeVar = var;
    }
    void setSpeed(float speed, float var = 0) {
        _speed = speed;
        _speedVar = var;
    }
    // Degrees, 0 = right, counter-clockwise.
    void setAngle(float degrees, float var = 0) {
        _angle = degrees;
        _angleVar = var;
    }

  private:
    struct Particle {
        Vec2 pos, startPos;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };
    bool initWithDictionary(const ValueMap& dict, const std::string& directory);
    void addParticle();
    float rand11();
    Vec2 emitterWorldPosition() const;

    std::vector<Particle> _particles;
    std::vector<V3F_C4B_T2F_Quad> _quads;
    std::mt19937 _random{1};
    int _totalParticles = 0;
    float _emissionRate = 0, _emitCounter = 0, _elapsed = 0;
    float _duration = DURATION_INFINITY;
    bool _active = true;
    bool _autoRemoveOnFinish = false;
    Mode _mode = Mode::GRAVITY;
    PositionType _positionType = PositionType::FREE;
    Texture2D* _texture = nullptr;  // retained
    BlendFunc _blendFunc = BlendFunc::alphaPremultiplied();
    bool _opacityModifyRGB = false;

    Vec2 _posVar;
    float _life = 1, _lifeVar = 0;
    float _angle = 90, _angleVar = 0;
    Color4F _startColor, _startColorVar{0, 0, 0, 0}, _endColor, _endColorVar{0, 0, 0, 0};
    float _startSize = 16, _startSizeVar = 0, _endSize = -1, _endSizeVar = 0;
    float _startSpin = 0, _startSpinVar = 0, _endSpin = 0, _endSpinVar = 0;
    // Gravity mode.
    Vec2 _gravity;
    float _speed = 0, _speedVar = 0;
    float _radialAccel = 0, _radialAccelVar = 0, _tangentialAccel = 0, _tangentialAccelVar = 0;
    bool _rotationIsDir = false;
    // Radius mode.
    float _startRadius = 0, _startRadiusVar = 0, _endRadius = -1, _endRadiusVar = 0;
    float _rotatePerSecond = 0, _rotatePerSecondVar = 0;
};

// The quad-drawing particle system is the only kind; the alias keeps the familiar name.
using ParticleSystemQuad = ParticleSystem;

}  // namespace engine
