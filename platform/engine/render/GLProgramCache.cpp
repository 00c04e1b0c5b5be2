/*
 * Keeps one retained program per name and one retained shared state per program. The first lookup
 * made with a current context compiles the built-in set from the sources below, and later lookups
 * are plain map searches. Shared states are created on demand and hold their own reference to the
 * program. Destroying the instance releases both maps, and the next getInstance starts empty, so
 * the built-ins are compiled again for a new context.
 */
#include "engine/render/GLProgramCache.h"

#include "engine/base/Log.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"

namespace engine {

namespace {
GLProgramCache* sInstance = nullptr;

// Paired with two vertex shaders, so its varyings must keep the names and types that both of them
// declare.
const char* kTextureColorFrag =
    "precision mediump float;\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "varying mediump vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main() { gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord); }\n";

const char* kTextureColorMvpVert =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    "attribute vec2 a_texCoord;\n"
    "uniform mat4 u_MVPMatrix;\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "varying mediump vec2 v_texCoord;\n"
    "void main() {\n"
    "  gl_Position = u_MVPMatrix * a_position;\n"
    "  v_fragmentColor = a_color;\n"
    "  v_texCoord = a_texCoord;\n"
    "}\n";

const char* kPositionColorVert =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    "uniform mat4 u_MVPMatrix;\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "void main() { gl_Position = u_MVPMatrix * a_position; v_fragmentColor = a_color; }\n";
const char* kPositionColorFrag =
    "precision mediump float;\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "void main() { gl_FragColor = v_fragmentColor; }\n";

// Takes no a_color attribute, since the colour is a uniform. gl_PointSize matters only when points
// are drawn.
const char* kUColorVert =
    "attribute vec4 a_position;\n"
    "uniform mat4 u_MVPMatrix;\n"
    "uniform float u_pointSize;\n"
    "void main() { gl_Position = u_MVPMatrix * a_position; gl_PointSize = u_pointSize; }\n";
const char* kUColorFrag =
    "precision mediump float;\n"
    "uniform vec4 u_color;\n"
    "void main() { gl_FragColor = u_color; }\n";

// The test uses the texel's own alpha, before the vertex colour is multiplied in, so fading a node
// does not change which fragments are cut. With u_alpha_value 0.5, a texel alpha of 0.5 is
// discarded and 0.6 is drawn.
const char* kAlphaTestFrag =
    "precision mediump float;\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "varying mediump vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "uniform float u_alpha_value;\n"
    "void main() {\n"
    "  vec4 texColor = texture2D(u_texture, v_texCoord);\n"
    "  if (texColor.a <= u_alpha_value) discard;\n"
    "  gl_FragColor = texColor * v_fragmentColor;\n"
    "}\n";
}  // namespace

GLProgramCache* GLProgramCache::getInstance() {
    if (!sInstance) sInstance = new GLProgramCache();
    return sInstance;
}

void GLProgramCache::destroyInstance() {
    delete sInstance;
    sInstance = nullptr;
}

GLProgramCache::~GLProgramCache() {
    for (auto& entry : _sharedStates) entry.second->release();
    for (auto& entry : _programs) entry.second->release();
}

void GLProgramCache::loadDefaultGLPrograms() {
    // Without a context the flag stays false, so a lookup made too early does not prevent loading
    // later.
    if (_defaultsLoaded || !GLContext::current()) return;
    // Set before compiling, so a built-in that fails is logged once and not recompiled on every
    // lookup; its name then finds null.
    _defaultsLoaded = true;
    struct Builtin {
        const char* name;
        const char* vert;
        const char* frag;
    };
    const Builtin builtins[] = {
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP,
         GLProgram::positionTextureColorNoMvpVertexSource(), kTextureColorFrag},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, kTextureColorMvpVert, kTextureColorFrag},
        {GLProgram::SHADER_NAME_POSITION_COLOR, kPositionColorVert, kPositionColorFrag},
        {GLProgram::SHADER_NAME_POSITION_U_COLOR, kUColorVert, kUColorFrag},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, kTextureColorMvpVert, kAlphaTestFrag},
    };
    for (const Builtin& b : builtins) {
        GLProgram* program = GLProgram::createWithSources(b.vert, b.frag);
        if (program)
            addGLProgram(program, b.name);
        else
            Log::print("shader", "built-in program %s failed", b.name);
    }
}

GLProgram* GLProgramCache::getGLProgram(const std::string& name) {
    loadDefaultGLPrograms();
    auto it = _programs.find(name);
    return it == _programs.end() ? nullptr : it->second;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& name) {
    if (!program) return;
    // Retained before the old entry is released, so registering the same program again under its
    // name cannot destroy it in between.
    program->retain();
    auto it = _programs.find(name);
    if (it != _programs.end()) {
        it->second->release();
        it->second = program;
    } else {
        _programs.emplace(name, program);
    }
}

// Returns the same state for the same program, which lets nodes be compared by state pointer. The
// state retains its program, so a key's address cannot be reused by another program while the
// entry exists.
GLProgramState* GLProgramCache::getSharedState(GLProgram* program) {
    auto it = _sharedStates.find(program);
    if (it != _sharedStates.end()) return it->second;
    GLProgramState* state = GLProgramState::create(program);
    // Creation fails for a null program, and nothing is stored then.
    if (!state) return nullptr;
    state->retain();
    _sharedStates.emplace(program, state);
    return state;
}

}  // namespace engine
