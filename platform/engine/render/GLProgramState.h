#pragma once
// A program plus the uniform values one node draws with. The values are uploaded when a command
// using the state executes (apply), not when they are set, so a value changed after a node was
// visited but before render() is the one drawn with. Main thread.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Mat4.h"

namespace engine {

class GLProgram;
class Texture2D;

class GLProgramState : public Ref {
  public:
    // A new state over `program` (retained). Null when program is null.
    static GLProgramState* create(GLProgram* program);
    // The shared state of a program with no uniform values of its own: nodes that use it batch
    // together. Owned by the program cache; null when the program is null.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& name);

    bool init(GLProgram* program);
    ~GLProgramState() override;

    GLProgram* getGLProgram() const { return _program; }

    // Uniform values by name or location. Unknown names are kept and ignored at apply time.
    void setUniformInt(const std::string& name, int value);
    void setUniformFloat(const std::string& name, float value);
    void setUniformFloat(int location, float value);
    void setUniformVec2(const std::string& name, float x, float y);
    void setUniformVec2(int location, float x, float y);
    void setUniformVec4(const std::string& name, float x, float y, float z, float w);
    void setUniformMat3(const std::string& name, const float values[9]);
    void setUniformMat4(const std::string& name, const Mat4& value);
    // Binds `texture` (retained) to a texture unit >= 1 and points the sampler at it.
    void setUniformTexture(const std::string& name, Texture2D* texture);
    void setUniformTexture(int location, Texture2D* texture);
    bool hasUniformValues() const { return !_values.empty(); }

    // Uses the program, sets its built-ins, uploads every value.
    void apply(const Mat4& projection, const Mat4& modelView) const;

  private:
    enum class Kind { Int, Float, Vec2, Vec4, Mat3, Mat4, Texture };
    struct Value {
        std::string name;  // empty when set by location
        int location = -1;
        Kind kind = Kind::Float;
        float f[16] = {};
        int i = 0;
        Texture2D* texture = nullptr;  // retained
        int unit = 0;
    };
    Value& slot(const std::string& name, int location, Kind kind);

    GLProgram* _program = nullptr;  // retained
    std::vector<Value> _values;
    int _nextUnit = 1;
};

}  // namespace engine
