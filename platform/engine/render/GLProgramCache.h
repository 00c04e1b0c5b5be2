#pragma once
// The registry of GL programs by name, holding the built-in programs (see GLProgram's names).
// Built-ins are compiled on first lookup with a current context. The cache is tied to the GL
// context: destroying the context destroys it. Main thread.

#include <string>
#include <unordered_map>

namespace engine {

class GLProgram;
class GLProgramState;

class GLProgramCache {
  public:
    static GLProgramCache* getInstance();
    static void destroyInstance();

    // The program registered under `name`, or null (without a context, or unknown name).
    GLProgram* getGLProgram(const std::string& name);
    // Registers (retains) a program, replacing one of the same name.
    void addGLProgram(GLProgram* program, const std::string& name);
    // The shared uniform-less state of a program (see GLProgramState::getOrCreateWithGLProgram).
    GLProgramState* getSharedState(GLProgram* program);

    ~GLProgramCache();

  private:
    GLProgramCache() = default;
    void loadDefaultGLPrograms();

    bool _defaultsLoaded = false;
    std::unordered_map<std::string, GLProgram*> _programs;
    std::unordered_map<GLProgram*, GLProgramState*> _sharedStates;
};

}  // namespace engine
