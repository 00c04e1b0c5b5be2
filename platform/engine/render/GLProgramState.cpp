/*
 * Records uniform values on the CPU and replays them into GL when a draw needs them. Each setter
 * finds or creates a slot and overwrites its contents; apply then makes the program current, sets
 * the built-ins and uploads the slots in the order they were first created. Textures are retained
 * while a slot holds them, and each texture slot keeps its own texture unit.
 */
#include "engine/render/GLProgramState.h"

#include <cstring>

#include "engine/render/GLInternal.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Texture2D.h"

namespace engine {

GLProgramState* GLProgramState::create(GLProgram* program) {
    return createAndInit<GLProgramState>(program);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program) {
    return program ? GLProgramCache::getInstance()->getSharedState(program) : nullptr;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& name) {
    // An unknown name, or a missing context, gives a null program, which passes through as a null
    // state.
    return getOrCreateWithGLProgram(GLProgramCache::getInstance()->getGLProgram(name));
}

bool GLProgramState::init(GLProgram* program) {
    if (!program) return false;
    program->retain();
    _program = program;
    return true;
}

GLProgramState::~GLProgramState() {
    for (Value& v : _values) safeRelease(v.texture);
    safeRelease(_program);
}

// Finds a slot by name, or by location when the name is empty. The two never match each other, so
// a uniform set both ways has two slots and the one created later wins in apply. The returned
// reference is valid only until the next new slot, because push_back may move the vector's
// storage.
GLProgramState::Value& GLProgramState::slot(const std::string& name, int location, Kind kind) {
    for (Value& v : _values) {
        if ((!name.empty() && v.name == name) || (name.empty() && v.name.empty() && v.location == location)) {
            // Reusing a slot may change its type; apply reads only the fields that belong to the
            // latest kind.
            v.kind = kind;
            return v;
        }
    }
    Value v;
    v.name = name;
    v.location = name.empty() ? location : -1;
    v.kind = kind;
    _values.push_back(v);
    return _values.back();
}

void GLProgramState::setUniformInt(const std::string& name, int value) {
    slot(name, -1, Kind::Int).i = value;
}
void GLProgramState::setUniformFloat(const std::string& name, float value) {
    slot(name, -1, Kind::Float).f[0] = value;
}
void GLProgramState::setUniformFloat(int location, float value) {
    slot("", location, Kind::Float).f[0] = value;
}
void GLProgramState::setUniformVec2(const std::string& name, float x, float y) {
    Value& v = slot(name, -1, Kind::Vec2);
    v.f[0] = x;
    v.f[1] = y;
}
void GLProgramState::setUniformVec2(int location, float x, float y) {
    Value& v = slot("", location, Kind::Vec2);
    v.f[0] = x;
    v.f[1] = y;
}
void GLProgramState::setUniformVec4(const std::string& name, float x, float y, float z, float w) {
    Value& v = slot(name, -1, Kind::Vec4);
    v.f[0] = x;
    v.f[1] = y;
    v.f[2] = z;
    v.f[3] = w;
}
void GLProgramState::setUniformMat3(const std::string& name, const float values[9]) {
    // Copies the nine floats, so the caller's array need not outlive the call.
    std::memcpy(slot(name, -1, Kind::Mat3).f, values, sizeof(float) * 9);
}
void GLProgramState::setUniformMat4(const std::string& name, const Mat4& value) {
    std::memcpy(slot(name, -1, Kind::Mat4).f, value.m, sizeof(float) * 16);
}
void GLProgramState::setUniformTexture(const std::string& name, Texture2D* texture) {
    Value& v = slot(name, -1, Kind::Texture);
    // Retaining first keeps the texture alive when the same one is set again.
    safeRetain(texture);
    safeRelease(v.texture);
    v.texture = texture;
    // Unit 0 means none assigned yet. The first texture slot gets 1 and the second 2; replacing a
    // texture later keeps its slot's unit.
    if (v.unit == 0) v.unit = _nextUnit++;
}
void GLProgramState::setUniformTexture(int location, Texture2D* texture) {
    Value& v = slot("", location, Kind::Texture);
    safeRetain(texture);
    safeRelease(v.texture);
    v.texture = texture;
    if (v.unit == 0) v.unit = _nextUnit++;
}

void GLProgramState::apply(const Mat4& projection, const Mat4& modelView) const {
    // Must run first, since it calls glUseProgram and the glUniform calls below write to the
    // program in use.
    _program->setUniformsForBuiltins(projection, modelView);
    for (const Value& v : _values) {
        int loc = v.name.empty() ? v.location : _program->getUniformLocation(v.name);
        // A negative location means the program has no such active uniform, so the value is kept
        // but not uploaded.
        if (loc < 0) continue;
        switch (v.kind) {
            case Kind::Int:
                glUniform1i(loc, v.i);
                break;
            case Kind::Float:
                glUniform1f(loc, v.f[0]);
                break;
            case Kind::Vec2:
                glUniform2f(loc, v.f[0], v.f[1]);
                break;
            case Kind::Vec4:
                glUniform4f(loc, v.f[0], v.f[1], v.f[2], v.f[3]);
                break;
            case Kind::Mat3:
                glUniformMatrix3fv(loc, 1, GL_FALSE, v.f);
                break;
            case Kind::Mat4:
                glUniformMatrix4fv(loc, 1, GL_FALSE, v.f);
                break;
            case Kind::Texture:
                glActiveTexture(GL_TEXTURE0 + v.unit);
                // A null texture unbinds the unit instead of leaving an earlier texture there.
                glBindTexture(GL_TEXTURE_2D, v.texture ? v.texture->getName() : 0);
                // Unit 0 is made active again so that later texture binds land on the unit
                // u_texture reads.
                glActiveTexture(GL_TEXTURE0);
                glUniform1i(loc, v.unit);
                break;
        }
    }
}

}  // namespace engine
