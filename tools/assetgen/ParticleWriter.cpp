/*
 * Turns a particle entry into a property list and sees that the picture it draws with gets made
 * too. plan() asks the pack for the picture, and write() fills a JSON object with fixed emitter
 * settings, lays the entry's own values over them and passes the result through PlistWriter. Both
 * get the picture's name from textureOf(), which keeps the planned file and the name in the plist
 * in step.
 */
#include "ParticleWriter.h"

#include <cstdio>

#include "AssetPack.h"
#include "Fields.h"
#include "PlistWriter.h"

namespace assetgen {

namespace {
// The name is relative to the plist's folder: "particles/x.plist" without a "texture" member gives
// "x.png".
std::string textureOf(const std::string& path, const rapidjson::Value& entry) {
    return Fields::text(entry, "texture", Fields::fileNameOf(Fields::withExtension(path, ".png")));
}
}  // namespace

// Builds the same kind of entry a manifest could hold for a picture and gives it to the pack. The
// size of 16 matches startParticleSize in write(), and the label is off because a path would show
// up on every particle.
void ParticleWriter::plan(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) {
    const std::string texture = textureOf(path, entry);
    rapidjson::Document picture(rapidjson::kObjectType);
    auto& pa = picture.GetAllocator();
    const std::string picturePath = Fields::folderOf(path) + texture;
    // The path is a local string, so its text is copied into the document's allocator; the
    // literals below can be stored by reference.
    picture.AddMember("picture", rapidjson::Value(picturePath.c_str(), pa), pa);
    rapidjson::Value size(rapidjson::kArrayType);
    size.PushBack(16, pa).PushBack(16, pa);
    picture.AddMember("size", size, pa);
    picture.AddMember("shape", "mask", pa);
    picture.AddMember("label", false, pa);
    pack.require(picture);
}

bool ParticleWriter::write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) {
    if (!Fields::has(entry, "duration")) {
        // Progress can wait on a system's end, so every file says which kind it is.
        std::fprintf(stderr, "assetgen: %s: a particle system needs a \"duration\" (-1 for endless)\n",
                     path.c_str());
        return false;
    }
    const double duration = Fields::number(entry, "duration", -1);
    const std::string texture = textureOf(path, entry);

    rapidjson::Document plist(rapidjson::kObjectType);
    auto& a = plist.GetAllocator();
    // StringRef keeps only the pointer, so keys passed here must be literals or otherwise outlive
    // plist. The double parameter also fixes the output type: add("angle", 90) is written as a
    // real, while addInt gives an integer.
    auto add = [&](const char* key, double value) { plist.AddMember(rapidjson::StringRef(key), value, a); };
    auto addInt = [&](const char* key, int value) { plist.AddMember(rapidjson::StringRef(key), value, a); };
    addInt("emitterType", 0);
    add("duration", duration);
    addInt("maxParticles", 20);
    add("particleLifespan", 0.5);
    add("particleLifespanVariance", 0.1);
    add("angle", 90);
    add("angleVariance", 30);
    add("speed", 60);
    add("speedVariance", 10);
    add("gravityx", 0);
    add("gravityy", -50);
    add("radialAcceleration", 0);
    add("radialAccelVariance", 0);
    add("tangentialAcceleration", 0);
    add("tangentialAccelVariance", 0);
    add("sourcePositionx", 0);
    add("sourcePositiony", 0);
    add("sourcePositionVariancex", 10);
    add("sourcePositionVariancey", 10);
    // Particles shrink from about 16 to 4 over their life while the colours below go from opaque
    // orange to transparent white.
    add("startParticleSize", 16);
    add("startParticleSizeVariance", 4);
    add("finishParticleSize", 4);
    add("finishParticleSizeVariance", 0);
    add("rotationStart", 0);
    add("rotationStartVariance", 0);
    add("rotationEnd", 0);
    add("rotationEndVariance", 0);
    add("rotatePerSecond", 0);
    add("rotatePerSecondVariance", 0);
    add("maxRadius", 0);
    add("maxRadiusVariance", 0);
    add("minRadius", 0);
    add("minRadiusVariance", 0);
    add("startColorRed", 1);
    add("startColorGreen", 0.8);
    add("startColorBlue", 0.4);
    add("startColorAlpha", 1);
    add("startColorVarianceRed", 0);
    add("startColorVarianceGreen", 0);
    add("startColorVarianceBlue", 0);
    add("startColorVarianceAlpha", 0);
    add("finishColorRed", 1);
    add("finishColorGreen", 1);
    add("finishColorBlue", 1);
    add("finishColorAlpha", 0);
    add("finishColorVarianceRed", 0);
    add("finishColorVarianceGreen", 0);
    add("finishColorVarianceBlue", 0);
    add("finishColorVarianceAlpha", 0);
    addInt("blendFuncSource", 770);
    addInt("blendFuncDestination", 1);
    addInt("positionType", 0);
    plist.AddMember("textureFileName", rapidjson::Value(texture.c_str(), a), a);
    // Applied last so that the entry wins over the defaults above. A known key keeps its place in
    // the file and takes the new value with its type, so 90 given here becomes an integer; an
    // unknown key goes to the end. The planned picture follows "texture" alone, not a
    // textureFileName set here.
    if (const rapidjson::Value* values = Fields::object(entry, "values")) {
        if (values->IsObject()) {
            for (const auto& m : values->GetObject()) {
                auto found = plist.FindMember(m.name);
                if (found != plist.MemberEnd())
                    found->value.CopyFrom(m.value, a);
                else
                    plist.AddMember(rapidjson::Value(m.name, a), rapidjson::Value(m.value, a), a);
            }
        }
    }
    return pack.writeFile(path, PlistWriter::write(plist));
}

}  // namespace assetgen
