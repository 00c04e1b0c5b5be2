#pragma once
// A linked GLSL ES 1.00 program.
//
// Attributes are bound before linking: "a_position" 0, "a_color" 1, "a_texCoord" 2. Built-in
// uniforms, set by setUniformsForBuiltins() when the program declares them: "u_PMatrix"
// (projection), "u_MVMatrix" (model-view), "u_MVPMatrix" (both), "u_texture" (sampler, unit 0).
// Main thread; needs a current GL context.

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/math/Mat4.h"

namespace engine {

class GLProgram : public Ref {
  public:
    static constexpr int VERTEX_ATTRIB_POSITION = 0;
    static constexpr int VERTEX_ATTRIB_COLOR = 1;
    static constexpr int VERTEX_ATTRIB_TEX_COORD = 2;

    // Names of the built-in programs in the program cache.
    // Position, texture, colour; applies only the projection (sprite quads arrive transformed).
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    // Position, texture, colour; applies the model-view-projection matrix itself.
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR;
    // Position and vertex colour, with the model-view-projection matrix.
    static const char* const SHADER_NAME_POSITION_COLOR;
    // Position and one colour in the uniform "u_color"; point size in "u_pointSize".
    static const char* const SHADER_NAME_POSITION_U_COLOR;
    // Position, texture, colour; discards fragments whose texel alpha is not above "u_alpha_value".
    static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;

    // The vertex shader source of the sprite program, for effect programs that pair their own
    // fragment shader with it (varyings "v_fragmentColor" and "v_texCoord").
    static const char* positionTextureColorNoMvpVertexSource();

    // Compiles and links; null with the compiler's log on failure.
    static GLProgram* createWithSources(const std::string& vertexSource, const std::string& fragmentSource);
    bool initWithSources(const std::string& vertexSource, const std::string& fragmentSource);
    ~GLProgram() override;

    void use() const;
    unsigned getProgram() const { return _program; }
    // -1 when the program has no active uniform of that name.
    int getUniformLocation(const std::string& name) const;
    int getAttribLocation(const std::string& name) const;

    // Uses the program and sets the built-in uniforms it declares.
    void setUniformsForBuiltins(const Mat4& projection, const Mat4& modelView) const;

    // Direct uploads (the program must be in use); location -1 is ignored.
    void setUniformLocationWith1i(int location, int value) const;
    void setUniformLocationWith1f(int location, float value) const;
    void setUniformLocationWith2f(int location, float x, float y) const;
    void setUniformLocationWith4f(int location, float x, float y, float z, float w) const;
    void setUniformLocationWithMatrix3fv(int location, const float* values, int count = 1) const;
    void setUniformLocationWithMatrix4fv(int location, const float* values, int count = 1) const;

  private:
    unsigned _program = 0;
    int _uP = -1, _uMV = -1, _uMVP = -1, _uTexture = -1;
    mutable std::unordered_map<std::string, int> _locations;
};

}  // namespace engine
