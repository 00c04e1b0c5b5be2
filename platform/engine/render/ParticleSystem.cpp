/*
 * Turns a particle plist into a running emitter. The parsed dictionary comes from a mutex-guarded
 * cache shared by the emitters, is copied field by field into the emitter's settings, and the
 * texture is resolved last. On the stage, update() emits at the configured rate, then ages and
 * moves the particles and drops the dead ones; draw() turns the survivors into quads and submits
 * them as one command. A particle's position is kept relative to its emission point, and the
 * position type decides how draw() brings that point back into node space.
 */
#include "engine/render/ParticleSystem.h"

#include <climits>
#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/render/DataCodec.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/Plist.h"

namespace engine {

namespace {
// Multiplying by this turns degrees into radians; dividing by it turns the result of atan2 back
// into degrees.
constexpr float kDegToRad = static_cast<float>(M_PI) / 180.0f;
// An embedded picture larger than this once inflated is taken as damage.
constexpr size_t kMaxEmbeddedImage = 64u << 20;

// Gives Value::Null for an absent key, so callers need no check of their own. A found value is
// returned by reference into `d` and is valid only while `d` lives unchanged.
const Value& member(const ValueMap& d, const std::string& key) {
    auto it = d.find(key);
    return it == d.end() ? Value::Null : it->second;
}

bool isScalar(const Value& v) {
    return !v.isNull() && v.getType() != Value::Type::VECTOR && v.getType() != Value::Type::MAP;
}

// A number of the particle dictionary; `fallback` when the key is absent or holds no scalar, or
// a value that is no number at all (NaN would survive every clamp on its way to a colour byte).
float number(const ValueMap& d, const std::string& key, float fallback = 0) {
    const Value& v = member(d, key);
    const float f = isScalar(v) ? v.asFloat() : fallback;
    return std::isnan(f) ? fallback : f;
}

// A whole number, truncated; values beyond int clamp to its range, so that the range checks of the
// callers see them instead of an undefined conversion.
int integer(const ValueMap& d, const std::string& key, int fallback = 0) {
    const Value& v = member(d, key);
    if (!isScalar(v)) return fallback;
    // Read as double because it holds every int exactly; a float would already turn 16777217 into
    // 16777216.
    const double x = v.asDouble();
    if (std::isnan(x)) return fallback;
    if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(x);
}

// The picture files "textureFileName" may name, in the order they are tried, those that exist:
// beside the plist (or the absolute path), then as a name of the search paths.
std::vector<std::string> textureFiles(const ValueMap& d, const std::string& directory) {
    std::vector<std::string> files;
    const std::string name = member(d, "textureFileName").asString();
    if (name.empty()) return files;
    FileUtils* fileUtils = FileUtils::getInstance();
    // The name is appended as it stands, so `directory` has to bring its own trailing separator:
    // "fx/" and "spark.png" give "fx/spark.png".
    const std::string beside = name[0] == '/' ? name : directory + name;
    if (!fileUtils->existingFullPath(beside).empty()) files.push_back(beside);
    // For an absolute name both candidates are the same path, and the first comparison keeps it
    // from being listed twice.
    if (beside != name && !fileUtils->existingFullPath(name).empty()) files.push_back(name);
    return files;
}

// The dictionaries of the plists read so far, by full path. An effect is emitted again and again
// (every tap's sparkle, every star's burst); the file and its parse are the same each time, so
// only the first emission reads it. Damaged files are not kept: each attempt logs again.
struct DescriptionCache {
    // Guards byPath only. The dictionaries are const and shared, so a caller goes on reading its
    // own one without the lock.
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const ValueMap>> byPath;
};

DescriptionCache& descriptions() {
    static DescriptionCache* cache = new DescriptionCache();  // outlives every emitter at exit
    return *cache;
}

// The dictionary of the plist at `fullPath`, read at its first use; null when it holds none.
std::shared_ptr<const ValueMap> descriptionOf(const std::string& fullPath) {
    DescriptionCache& cache = descriptions();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        auto it = cache.byPath.find(fullPath);
        if (it != cache.byPath.end()) return it->second;
    }
    // Read outside the lock: a worker asking for another file need not wait for this one.
    ValueMap dict = Plist::readValueMapFromFile(fullPath);
    // A file that parses to an empty dictionary is treated like an unreadable one: nothing is
    // cached and the caller gets null.
    if (dict.empty()) return nullptr;
    auto read = std::make_shared<const ValueMap>(std::move(dict));
    std::lock_guard<std::mutex> lock(cache.mutex);
    // Two threads may have parsed the same file at the same time. emplace leaves an entry that is
    // already there untouched, so the slower thread drops its copy and returns the one stored
    // first.
    return cache.byPath.emplace(fullPath, std::move(read)).first->second;
}

// The texture of a picture embedded as base64 of a gzip'd PNG, JPEG or, as particle editors
// write, TIFF file, cached under `key`; null with a log line when it does not decode.
Texture2D* decodeEmbedded(const std::string& base64, const std::string& name, const std::string& key) {
    std::vector<unsigned char> bytes;
    if (!DataCodec::inflateBounded(DataCodec::decodeBase64(base64), kMaxEmbeddedImage, bytes)) {
        // The shift turns the byte limit back into megabytes for the message: 67108864 >> 20
        // prints 64.
        Log::print("particle", "\"%s\": the embedded picture is no complete gzip stream of at most %zu MB",
                   name.c_str(), kMaxEmbeddedImage >> 20);
        return nullptr;
    }
    Image* image =
        createWith<Image>([&](Image* i) { return i->initWithImageData(bytes.data(), bytes.size(), name); });
    return image ? TextureCache::getInstance()->addImage(image, key) : nullptr;
}

float clamp01(float v) {
    return v > 0 ? (v < 1 ? v : 1) : 0;  // NaN reads as 0
}
}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return createWith<ParticleSystem>([&](ParticleSystem* p) { return p->initWithFile(plistFile); });
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
    return createWith<ParticleSystem>([&](ParticleSystem* p) { return p->initWithTotalParticles(count); });
}

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
    // Balances the retain taken in setTexture().
    safeRelease(_texture);
}

// Makes an emitter that can draw without a plist, using the white texture. initWithDictionary()
// runs this first and then replaces the defaults with the file's values.
bool ParticleSystem::initWithTotalParticles(int count) {
    if (!Node::init()) return false;
    if (count <= 0) {
        Log::print("particle", "particle system needs a positive particle count (got %d)", count);
        return false;
    }
    setTotalParticles(count);
    _active = true;
    _positionType = PositionType::FREE;
    // Emitting the full count once per lifetime keeps the system about full: 100 particles living
    // 2 s give 50 per second. A life of 0 or less counts as 1 s. A later setLife() does not
    // recompute the rate.
    _emissionRate = count / (_life > 0 ? _life : 1);
    setTexture(TextureCache::getInstance()->getWhiteTexture());
    return true;
}

// A negative count becomes 0, which makes isFull() true at once, so nothing is emitted. Lowering
// the count below the number of live particles kills none of them; emission pauses until enough
// have died.
void ParticleSystem::setTotalParticles(int count) {
    _totalParticles = count > 0 ? count : 0;
    _particles.reserve(_totalParticles);
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    std::string full = FileUtils::getInstance()->existingFullPath(plistFile);
    if (full.empty()) {
        Log::print("particle", "%s: particle file not found", plistFile.c_str());
        return false;
    }
    const std::shared_ptr<const ValueMap> dict = descriptionOf(full);
    if (!dict) {
        Log::print("particle", "%s: not a particle dictionary", full.c_str());
        return false;
    }
    return initWithDictionary(*dict, FileUtils::directoryOf(full));
}

std::string ParticleSystem::getTextureFileOf(const std::string& plistFile) {
    const std::string full = FileUtils::getInstance()->existingFullPath(plistFile);
    if (full.empty()) {
        Log::print("particle", "%s: particle file not found", plistFile.c_str());
        return std::string();
    }
    const std::shared_ptr<const ValueMap> dict = descriptionOf(full);
    if (!dict) return std::string();
    const std::vector<std::string> files = textureFiles(*dict, FileUtils::directoryOf(full));
    return files.empty() ? std::string() : files.front();
}

// Drops the cache's own references only. An init under way on another thread keeps its dictionary
// through the shared pointer it holds, and emitters already set up have copied their values.
void ParticleSystem::purgeCachedFiles() {
    std::lock_guard<std::mutex> lock(descriptions().mutex);
    descriptions().byPath.clear();
}

bool ParticleSystem::initWithDictionary(const ValueMap& d, const std::string& directory) {
    int maxParticles = integer(d, "maxParticles", 0);
    // The upper bound limits the memory reserved for particles. A huge value such as 3e9 arrives
    // here clamped to INT_MAX by integer() and is refused as well.
    if (maxParticles <= 0 || maxParticles > 100000) {
        Log::print("particle", "particle file: bad maxParticles %d", maxParticles);
        return false;
    }
    // Has to come before the fields are read, because it sets the emission rate, position type and
    // texture that the lines below overwrite.
    if (!initWithTotalParticles(maxParticles)) return false;
    _angle = number(d, "angle");
    _angleVar = number(d, "angleVariance");
    _duration = number(d, "duration", -1);
    // The blend factors must be stored before setTexture() runs at the end, since that call adapts
    // the source factor to the texture. Stored later, a SRC_ALPHA from the file would stay in
    // place beside premultiplied colours.
    _blendFunc.src = static_cast<uint32_t>(integer(d, "blendFuncSource", 1));
    _blendFunc.dst = static_cast<uint32_t>(integer(d, "blendFuncDestination", 0x0303));
    // Builds the four keys from a prefix, as in "startColor" + "Red". A missing channel reads as
    // 0, so a colour without its alpha key is fully transparent.
    auto color = [&d](const char* prefix) {
        std::string p(prefix);
        return Color4F(number(d, p + "Red"), number(d, p + "Green"), number(d, p + "Blue"),
                       number(d, p + "Alpha"));
    };
    _startColor = color("startColor");
    _startColorVar = color("startColorVariance");
    _endColor = color("finishColor");
    _endColorVar = color("finishColorVariance");
    _startSize = number(d, "startParticleSize");
    _startSizeVar = number(d, "startParticleSizeVariance");
    // An absent key means 0 here, so the particles shrink to nothing; a negative value such as -1
    // keeps the start size, because addParticle() then leaves deltaSize at 0.
    _endSize = number(d, "finishParticleSize");
    _endSizeVar = number(d, "finishParticleSizeVariance");
    // The file's source position becomes the node's position, so a caller's own setPosition() has
    // to come after loading.
    setPosition(number(d, "sourcePositionx"), number(d, "sourcePositiony"));
    _posVar = Vec2(number(d, "sourcePositionVariancex"), number(d, "sourcePositionVariancey"));
    _startSpin = number(d, "rotationStart");
    _startSpinVar = number(d, "rotationStartVariance");
    _endSpin = number(d, "rotationEnd");
    _endSpinVar = number(d, "rotationEndVariance");
    // Only the value 1 selects radius mode; an absent or other value means gravity.
    _mode = integer(d, "emitterType", 0) == 1 ? Mode::RADIUS : Mode::GRAVITY;
    if (_mode == Mode::GRAVITY) {
        _gravity = Vec2(number(d, "gravityx"), number(d, "gravityy"));
        _speed = number(d, "speed");
        _speedVar = number(d, "speedVariance");
        _radialAccel = number(d, "radialAcceleration");
        _radialAccelVar = number(d, "radialAccelVariance");
        _tangentialAccel = number(d, "tangentialAcceleration");
        _tangentialAccelVar = number(d, "tangentialAccelVariance");
        _rotationIsDir = member(d, "rotationIsDir").asBool();
    } else {
        // Particles start at the file's maxRadius and move towards its minRadius. Without a
        // minRadius the end is 0, so they spiral into the centre.
        _startRadius = number(d, "maxRadius");
        _startRadiusVar = number(d, "maxRadiusVariance");
        _endRadius = number(d, "minRadius");
        _endRadiusVar = number(d, "minRadiusVariance", 0);
        _rotatePerSecond = number(d, "rotatePerSecond");
        _rotatePerSecondVar = number(d, "rotatePerSecondVariance");
    }
    _life = number(d, "particleLifespan", 1);
    _lifeVar = number(d, "particleLifespanVariance");
    // Computed again because initWithTotalParticles() used the life from before the file was read:
    // 200 particles living 0.5 s give 400 per second.
    _emissionRate =
        d.count("emissionRate") ? number(d, "emissionRate") : _totalParticles / (_life > 0 ? _life : 1);
    // Without this key the FREE set by initWithTotalParticles() stays; unknown numbers also give
    // FREE.
    if (d.count("positionType")) {
        int t = integer(d, "positionType", 0);
        _positionType =
            t == 1 ? PositionType::RELATIVE : (t == 2 ? PositionType::GROUPED : PositionType::FREE);
    }

    Texture2D* texture = nullptr;
    const std::string textureName = member(d, "textureFileName").asString();
    for (const std::string& file : textureFiles(d, directory)) {
        // A file can exist and still fail to load, so the next candidate gets its turn before the
        // embedded picture is considered.
        texture = TextureCache::getInstance()->addImage(file);
        if (texture) break;
    }
    if (!texture && d.count("textureImageData")) {
        // Plists in one folder that name the same picture share this entry: "fx/" and "star.png"
        // give "fx/star.png#embedded" for both.
        const std::string key = directory + textureName + "#embedded";
        // Decoded at an earlier emission and still in the texture cache: nothing to decode.
        texture = TextureCache::getInstance()->getTextureForKey(key);
        if (!texture) texture = decodeEmbedded(member(d, "textureImageData").asString(), textureName, key);
    }
    // Loading fails as a whole here; the white texture set earlier is not used as a substitute.
    if (!texture) {
        Log::print("particle", "particle texture \"%s\" could not be loaded", textureName.c_str());
        return false;
    }
    setTexture(texture);
    return true;
}

void ParticleSystem::setTexture(Texture2D* texture) {
    // Retained before the old one is released, so that setting the current texture again cannot
    // free it in between.
    safeRetain(texture);
    safeRelease(_texture);
    _texture = texture;
    // Premultiplied pictures get premultiplied particle colours; a straight-alpha source factor
    // would then apply alpha twice, so SRC_ALPHA becomes ONE (the destination factor stays).
    _opacityModifyRGB = _texture && _texture->hasPremultipliedAlpha();
    if (_opacityModifyRGB && _blendFunc.src == blend::SRC_ALPHA) _blendFunc.src = blend::ONE;
}

// The scheduler drives update() only between onEnter() and onExit(), so away from the stage the
// particles stand still and the duration does not run.
void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// Scales a variance: base + var * rand11() lies within var of the base. Each call advances
// _random, so adding, removing or moving a draw changes the particles that follow for a given
// seed.
float ParticleSystem::rand11() {
    return std::uniform_real_distribution<float>(-1.0f, 1.0f)(_random);
}

Vec2 ParticleSystem::emitterWorldPosition() const {
    return convertToWorldSpace(getAnchorPointInPoints());
}

void ParticleSystem::stopSystem() {
    _active = false;
    _elapsed = _duration;
    // Drops the emission time collected so far, so nothing is left over for a later start.
    _emitCounter = 0;
}

void ParticleSystem::resetSystem() {
    _active = true;
    _elapsed = 0;
    _emitCounter = 0;
    // clear() keeps the capacity reserved by setTotalParticles(), so emitting again needs no new
    // allocation.
    _particles.clear();
}

// Draws all random values once at birth and stores the changes as rates per second, so update()
// only has to add them up: size 16 shrinking to 0 over 2 s gives a deltaSize of -8. The caller
// checks isFull(); nothing here limits the count.
void ParticleSystem::addParticle() {
    Particle p;
    // A variance as large as the life can give 0; such a particle is removed by the ageing loop of
    // the same update() and is not drawn.
    p.timeToLive = std::max(0.0f, _life + _lifeVar * rand11());
    // Only gravity mode keeps this spread; in radius mode update() computes the position anew from
    // angle and radius.
    p.pos = Vec2(_posVar.x * rand11(), _posVar.y * rand11());
    auto col = [this](const Color4F& c, const Color4F& v) {
        return Color4F(clamp01(c.r + v.r * rand11()), clamp01(c.g + v.g * rand11()),
                       clamp01(c.b + v.b * rand11()), clamp01(c.a + v.a * rand11()));
    };
    // Both ends are clamped before the difference is taken, so the fade spans the whole life: 0.9
    // plus 0.3 starts at 1, not at 1.2.
    Color4F start = col(_startColor, _startColorVar);
    Color4F end = col(_endColor, _endColorVar);
    p.color = start;
    // Divisor for the rates below; 1 stands in for a life of 0 to avoid dividing by zero.
    float life = p.timeToLive > 0 ? p.timeToLive : 1;
    p.deltaColor = Color4F((end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                           (end.a - start.a) / life);
    p.size = std::max(0.0f, _startSize + _startSizeVar * rand11());
    if (_endSize >= 0) p.deltaSize = (std::max(0.0f, _endSize + _endSizeVar * rand11()) - p.size) / life;
    float startSpin = _startSpin + _startSpinVar * rand11();
    float endSpin = _endSpin + _endSpinVar * rand11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / life;
    // The emission point is fixed at birth, in world space for FREE and in the parent's space for
    // RELATIVE. GROUPED needs none, since its particles move with the node.
    if (_positionType == PositionType::FREE)
        p.startPos = emitterWorldPosition();
    else if (_positionType == PositionType::RELATIVE)
        p.startPos = _position;
    float a = (_angle + _angleVar * rand11()) * kDegToRad;
    if (_mode == Mode::GRAVITY) {
        float s = _speed + _speedVar * rand11();
        // An angle of 90 degrees at speed 100 gives (0, 100), straight up.
        p.dir = Vec2(std::cos(a) * s, std::sin(a) * s);
        p.radialAccel = _radialAccel + _radialAccelVar * rand11();
        p.tangentialAccel = _tangentialAccel + _tangentialAccelVar * rand11();
        // Points the picture along its flight. Rotation is clockwise while atan2 counts
        // counter-clockwise, hence the minus: flying straight up gives -90. deltaRotation still
        // turns the particle from there.
        if (_rotationIsDir) p.rotation = -std::atan2(p.dir.y, p.dir.x) / kDegToRad;
    } else {
        p.radius = _startRadius + _startRadiusVar * rand11();
        // A negative end radius keeps the start radius. Otherwise going from 100 to 20 in 4 s
        // gives -20 per second.
        p.deltaRadius = _endRadius < 0 ? 0 : (_endRadius + _endRadiusVar * rand11() - p.radius) / life;
        p.angle = a;
        // Holds radians per second despite its name, to match p.angle.
        p.degreesPerSecond = (_rotatePerSecond + _rotatePerSecondVar * rand11()) * kDegToRad;
    }
    _particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (_active && _emissionRate > 0) {
        // Seconds per particle. At 50 per second this is 0.02, so a dt of 0.05 emits two particles
        // and carries about 0.01 over to the next update.
        float rate = 1.0f / _emissionRate;
        // No time is collected while the system is full; otherwise freed places would be filled in
        // a burst later.
        if (!isFull()) _emitCounter += dt;
        while (!isFull() && _emitCounter > rate) {
            addParticle();
            _emitCounter -= rate;
        }
        _elapsed += dt;
        // Only exactly -1 runs forever. A duration of 0 still emits during its first update and
        // then stops.
        if (_duration != DURATION_INFINITY && _duration < _elapsed) stopSystem();
    }
    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle takes the dead one's slot, which avoids shifting the rest. `i` is
            // not advanced, so the moved particle is still updated in this pass. Drawing order
            // changes as a result.
            _particles[i] = _particles.back();
            _particles.pop_back();
            continue;
        }
        if (_mode == Mode::GRAVITY) {
            Vec2 radial;
            float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
            // Exactly at the emission point there is no outward direction, and dividing by a
            // length of 0 would give NaN.
            if (len > 0) radial = Vec2(p.pos.x / len, p.pos.y / len);
            // The radial direction turned 90 degrees counter-clockwise: (1, 0) becomes (0, 1).
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel(radial.x * p.radialAccel + tangential.x * p.tangentialAccel + _gravity.x,
                       radial.y * p.radialAccel + tangential.y * p.tangentialAccel + _gravity.y);
            // Speed is changed before position, so the new speed already counts in this step: from
            // rest, gravity -100 and dt 0.1 give a speed of -10 and a move of -1.
            p.dir.x += accel.x * dt;
            p.dir.y += accel.y * dt;
            p.pos.x += p.dir.x * dt;
            p.pos.y += p.dir.y * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The minus signs put the particle opposite its angle: angle 0 and radius 50 place it
            // at x = -50.
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r = clamp01(p.color.r + p.deltaColor.r * dt);
        p.color.g = clamp01(p.color.g + p.deltaColor.g * dt);
        p.color.b = clamp01(p.color.b + p.deltaColor.b * dt);
        p.color.a = clamp01(p.color.a + p.deltaColor.a * dt);
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    if (!_active && _particles.empty() && _autoRemoveOnFinish) {
        unscheduleUpdate();
        // Removal may free this node: nothing may touch members afterwards.
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer || _particles.empty()) return;
    _quads.resize(_particles.size());
    // Needed only for FREE, and taken once per draw since it is the same for all particles.
    const Mat4 worldToNode = _positionType == PositionType::FREE ? getWorldToNodeTransform() : Mat4();
    const Vec2 here = _position;
    const float opacity = _displayedOpacity / 255.0f;
    for (size_t i = 0; i < _particles.size(); ++i) {
        const Particle& p = _particles[i];
        Vec2 c = p.pos;
        if (_positionType == PositionType::FREE) {
            // Going from world to node space cancels the emitter's current transform, which the
            // command's modelView applies again, so the particle stays put in the world.
            c = worldToNode.transformPoint(Vec2(p.startPos.x + p.pos.x, p.startPos.y + p.pos.y));
        } else if (_positionType == PositionType::RELATIVE) {
            // Takes back the emitter's move since birth: emitted at x = 100 with the emitter now
            // at 130, the particle is shifted by -30.
            c = Vec2(p.pos.x + p.startPos.x - here.x + _anchorPointInPoints.x,
                     p.pos.y + p.startPos.y - here.y + _anchorPointInPoints.y);
        } else {
            c = Vec2(p.pos.x + _anchorPointInPoints.x, p.pos.y + _anchorPointInPoints.y);
        }
        float half = p.size / 2;
        // Negated because rotation is clockwise in degrees, while the corner formula turns
        // counter-clockwise.
        float r = -p.rotation * kDegToRad;
        float cr = std::cos(r), sr = std::sin(r);
        auto corner = [&](float x, float y) { return Vec3{c.x + x * cr - y * sr, c.y + x * sr + y * cr, 0}; };
        Color4F col = p.color;
        col.a *= opacity;
        // Node opacity is already in the alpha at this point, so fading the node also dims the
        // premultiplied colour: red 1 with alpha 0.5 becomes (0.5, 0, 0, 0.5).
        if (_opacityModifyRGB) col = Color4F(col.r * col.a, col.g * col.a, col.b * col.a, col.a);
        Color4B b = col.toColor4B();
        V3F_C4B_T2F_Quad& q = _quads[i];
        // Texture rows run from the top down, so the bottom corners take v = 1 and the top corners
        // v = 0.
        q.bl = {corner(-half, -half), b, {0, 1}};
        q.br = {corner(half, -half), b, {1, 1}};
        q.tl = {corner(-half, half), b, {0, 0}};
        q.tr = {corner(half, half), b, {1, 0}};
    }
    QuadCommand cmd;
    cmd.globalZOrder = _globalZOrder;
    cmd.texture = _texture;
    cmd.blendFunc = _blendFunc;
    // The command carries a pointer, not a copy. _quads is a member so that the storage outlives
    // this call; the next draw() overwrites it.
    cmd.quads = _quads.data();
    cmd.quadCount = _quads.size();
    cmd.modelView = transform;
    renderer->addCommand(cmd);
}

}  // namespace engine
