/*
 * Turns a pair of shader sources into a linked program and feeds it uniforms. A build compiles
 * both stages, attaches them, fixes the attribute slots, links, then looks up the built-in uniform
 * locations once and keeps them. When drawing, setUniformsForBuiltins comes before the direct
 * setters, because it makes the program current and the setters write to whichever program is in
 * use. A failed build leaves the program name at 0, which the location lookups answer with -1.
 */
#include "engine/render/GLProgram.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLInternal.h"
#include "engine/render/GLWorkClock.h"

namespace engine {

const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* const GLProgram::SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";

const char* GLProgram::positionTextureColorNoMvpVertexSource() {
    return "attribute vec4 a_position;\n"
           "attribute vec4 a_color;\n"
           "attribute vec2 a_texCoord;\n"
           "uniform mat4 u_PMatrix;\n"
           "varying lowp vec4 v_fragmentColor;\n"
           "varying mediump vec2 v_texCoord;\n"
           "void main() {\n"
           "  gl_Position = u_PMatrix * a_position;\n"
           "  v_fragmentColor = a_color;\n"
           "  v_texCoord = a_texCoord;\n"
           "}\n";
}

namespace {
// Returns the shader name, or 0 after logging the compiler's message. A failed shader is deleted
// here, so the caller has nothing to free for it.
GLuint compile(GLenum type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    {
        // The inner braces end the timed scope right after the compile call, leaving the status
        // query and log handling outside it.
        const GLWorkClock::Scope timed;
        glCompileShader(shader);
    }
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zero byte is allocated even when no log is reported, so %s below gets a
        // terminated string.
        std::vector<char> log(length > 1 ? length : 1, '\0');
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        Log::print("shader", "%s shader failed to compile: %s",
                   type == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

GLProgram* GLProgram::createWithSources(const std::string& vertexSource, const std::string& fragmentSource) {
    return createWith<GLProgram>(
        [&](GLProgram* program) { return program->initWithSources(vertexSource, fragmentSource); });
}

bool GLProgram::initWithSources(const std::string& vertexSource, const std::string& fragmentSource) {
    if (!GLContext::current()) {
        Log::print("shader", "no GL context: program not built");
        return false;
    }
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
    // The fragment stage is skipped when the vertex stage failed, so on the error path only vs can
    // still need deleting.
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragmentSource) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return false;
    }
    _program = glCreateProgram();
    glAttachShader(_program, vs);
    glAttachShader(_program, fs);
    // Slot bindings take effect at link time, so they must precede glLinkProgram. Binding a name
    // the shaders do not declare is allowed, as with a program that has no a_color.
    glBindAttribLocation(_program, VERTEX_ATTRIB_POSITION, "a_position");
    glBindAttribLocation(_program, VERTEX_ATTRIB_COLOR, "a_color");
    glBindAttribLocation(_program, VERTEX_ATTRIB_TEX_COORD, "a_texCoord");
    {
        const GLWorkClock::Scope timed;
        glLinkProgram(_program);
    }
    // Attached shaders are only marked for deletion; GL frees them together with the program,
    // which is now the one object left to clean up.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(_program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(length > 1 ? length : 1, '\0');
        glGetProgramInfoLog(_program, static_cast<GLsizei>(log.size()), nullptr, log.data());
        Log::print("shader", "program failed to link: %s", log.data());
        glDeleteProgram(_program);
        // Cleared so that the destructor does not delete the name again.
        _program = 0;
        return false;
    }
    // A uniform the linked program does not use gives -1, and setUniformsForBuiltins skips it.
    _uP = glGetUniformLocation(_program, "u_PMatrix");
    _uMV = glGetUniformLocation(_program, "u_MVMatrix");
    _uMVP = glGetUniformLocation(_program, "u_MVPMatrix");
    _uTexture = glGetUniformLocation(_program, "u_texture");
    ENGINE_CHECK_GL();
    return true;
}

GLProgram::~GLProgram() {
    // GL calls need a current context, so without one the name is simply dropped.
    if (_program && GLContext::current()) glDeleteProgram(_program);
}

void GLProgram::use() const {
    glUseProgram(_program);
}

// Stores each answer, -1 included, so a missing name is also asked of GL just once however often a
// state is applied.
int GLProgram::getUniformLocation(const std::string& name) const {
    auto it = _locations.find(name);
    if (it != _locations.end()) return it->second;
    int location = _program ? glGetUniformLocation(_program, name.c_str()) : -1;
    _locations.emplace(name, location);
    return location;
}

int GLProgram::getAttribLocation(const std::string& name) const {
    return _program ? glGetAttribLocation(_program, name.c_str()) : -1;
}

void GLProgram::setUniformsForBuiltins(const Mat4& projection, const Mat4& modelView) const {
    glUseProgram(_program);
    // GL ES 2 accepts only GL_FALSE for the transpose argument, so the matrix data has to be
    // column-major already.
    if (_uP >= 0) glUniformMatrix4fv(_uP, 1, GL_FALSE, projection.m);
    if (_uMV >= 0) glUniformMatrix4fv(_uMV, 1, GL_FALSE, modelView.m);
    if (_uMVP >= 0) {
        // The order matters: a vertex is multiplied by the model-view matrix first and by the
        // projection second.
        Mat4 mvp = projection * modelView;
        glUniformMatrix4fv(_uMVP, 1, GL_FALSE, mvp.m);
    }
    // The sampler reads unit 0, while GLProgramState numbers its own textures from 1, so the two
    // do not collide.
    if (_uTexture >= 0) glUniform1i(_uTexture, 0);
}

void GLProgram::setUniformLocationWith1i(int l, int v) const {
    if (l >= 0) glUniform1i(l, v);
}
void GLProgram::setUniformLocationWith1f(int l, float v) const {
    if (l >= 0) glUniform1f(l, v);
}
void GLProgram::setUniformLocationWith2f(int l, float x, float y) const {
    if (l >= 0) glUniform2f(l, x, y);
}
void GLProgram::setUniformLocationWith4f(int l, float x, float y, float z, float w) const {
    if (l >= 0) glUniform4f(l, x, y, z, w);
}
// n counts matrices, not floats: v must hold 9 * n values, so n = 2 reads 18.
void GLProgram::setUniformLocationWithMatrix3fv(int l, const float* v, int n) const {
    if (l >= 0) glUniformMatrix3fv(l, n, GL_FALSE, v);
}
// Here v must hold 16 * n values.
void GLProgram::setUniformLocationWithMatrix4fv(int l, const float* v, int n) const {
    if (l >= 0) glUniformMatrix4fv(l, n, GL_FALSE, v);
}

}  // namespace engine
