#pragma once
// Custom fragment shaders for nodes: fragment (and vertex) shader texts cached by file name, program
// states cached by key, and programs built from a fragment file over the engine's built-in
// position-texture-colour vertex stage without the model-view transform (the renderer hands vertices
// over already in world space).
//
// Compiled programs are shared per shader text pair, so asking again for a file compiles nothing new;
// a program state is made per request unless the caller asks for the cached one. Lookups never insert:
// asking for a text or a state that is not cached answers empty and leaves the caches as they were.
//
// GL thread only. Reached through ShaderManager::getInstance(); texts and stored states live until exit.
#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/render/GLProgram.h"

namespace engine {
class Sprite;
}

namespace fw {

class ShaderManager {
public:
    static ShaderManager& getInstance();

    bool checkShaderSourceCached(const std::string& name) const;
    bool checkShaderGLProgramStateCached(const std::string& key) const;
    // A copy of the cached text; empty when none is cached (nothing is added).
    std::string getCachedShaderSource(const std::string& name) const;
    // The cached state; null when none is cached (nothing is added).
    engine::GLProgramState* getCachedGLProgramState(const std::string& key) const;
    void addShaderSource(const std::string& name, const std::string& text);
    // Keeps a reference on the state (a replaced state is released).
    void addShaderProgramState(const std::string& key, engine::GLProgramState* state);

    // The program state of a fragment shader file over the built-in vertex stage. With useCache the state
    // stored under the file name is returned (made and stored on first use); without it every call gives
    // a new state. Null (logged) when the file does not exist.
    engine::GLProgramState* getOrCreateWithGLProgram(const std::string& fshFileName, bool useCache);
    // The same from a vertex and a fragment file; the state is the program's shared one, cached under
    // the two names joined. Null (logged) when either file does not exist.
    engine::GLProgramState* getOrCreateWithGLProgram(const std::string& vshFileName, const std::string& fshFileName,
                                                     bool useCache);
    // Gives the sprite the shared state of the fragment file's program. A missing file keeps the
    // sprite's current program and logs; false then.
    bool initGLProgram(engine::Sprite* sprite, const std::string& fshFileName);

    // The compiled program of (vertex text, fragment text), shared by every caller that asks with the
    // same texts. Autoreleased when new; kept alive by the manager.
    engine::GLProgram* programFor(const std::string& vertexText, const std::string& fragmentText);

    // Forgets every text, state and program (tests).
    void clear();

private:
    ShaderManager() = default;
    // The text of a shader file, read once and cached; false when the file does not exist.
    bool sourceOf(const std::string& file, std::string& text);

    std::map<std::string, std::string> shaderSources_;
    std::map<std::string, engine::RefPtr<engine::GLProgramState>> programStates_;
    std::map<std::string, engine::RefPtr<engine::GLProgram>> programs_;  // by vertex + '\0' + fragment text
};

}  // namespace fw
