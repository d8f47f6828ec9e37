/*
 * Turns shader files into program states through three caches: texts by file name, compiled
 * programs by their text pair, and states by file name or joined names. A request with useCache
 * looks for a stored state first; failing that, sourceOf supplies the texts, programFor the
 * program, and a state is made over it. Programs are shared even when the caller declines the
 * state cache.
 */
#include "qelCore/shader/ShaderManager.h"

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"

namespace fw {

ShaderManager& ShaderManager::getInstance() {
    // Never destroyed: programs and states stay valid for anything that still draws during exit.
    static ShaderManager* instance = new ShaderManager();
    return *instance;
}

bool ShaderManager::checkShaderSourceCached(const std::string& name) const { return shaderSources_.count(name) != 0; }

bool ShaderManager::checkShaderGLProgramStateCached(const std::string& key) const {
    return programStates_.count(key) != 0;
}

std::string ShaderManager::getCachedShaderSource(const std::string& name) const {
    auto it = shaderSources_.find(name);
    return it == shaderSources_.end() ? std::string() : it->second;
}

engine::GLProgramState* ShaderManager::getCachedGLProgramState(const std::string& key) const {
    auto it = programStates_.find(key);
    return it == programStates_.end() ? nullptr : it->second.get();
}

void ShaderManager::addShaderSource(const std::string& name, const std::string& text) { shaderSources_[name] = text; }

void ShaderManager::addShaderProgramState(const std::string& key, engine::GLProgramState* state) {
    programStates_[key] = state;
}

bool ShaderManager::sourceOf(const std::string& file, std::string& text) {
    // A cached text wins over the file, so one set by addShaderSource stands in for it, and later
    // changes on disk are not seen until clear.
    auto it = shaderSources_.find(file);
    if (it != shaderSources_.end()) {
        text = it->second;
        return true;
    }
    engine::FileUtils& fu = engine::FileUtils::getInstance();
    // A miss is not remembered, so a file that appears later is found by the next request.
    if (!fu.isFileExist(file)) return false;
    text = fu.getStringFromFile(fu.fullPathForFilename(file));
    shaderSources_[file] = text;
    return true;
}

engine::GLProgram* ShaderManager::programFor(const std::string& vertexText, const std::string& fragmentText) {
    std::string key = vertexText;
    // The separator keeps pairs apart: without it "ab" with "c" and "a" with "bc" would share one
    // key.
    key.push_back('\0');
    key += fragmentText;
    auto it = programs_.find(key);
    if (it != programs_.end()) return it->second.get();
    engine::GLProgram* program = engine::GLProgram::createWithByteArrays(vertexText, fragmentText);
    programs_[key] = program;
    return program;
}

engine::GLProgramState* ShaderManager::getOrCreateWithGLProgram(const std::string& fshFileName, bool useCache) {
    if (useCache) {
        // A stored state is returned before any text is looked at, so a text replaced by
        // addShaderSource does not reach it.
        if (engine::GLProgramState* cached = getCachedGLProgramState(fshFileName)) return cached;
    }
    std::string fragment;
    if (!sourceOf(fshFileName, fragment)) {
        engine::logError("shader %s: no such file", fshFileName.c_str());
        return nullptr;
    }
    engine::GLProgram* program = programFor(engine::GLProgram::builtinVertexShaderNoMVP(), fragment);
    // Makes a separate state over the shared program, unlike the two-file overload and
    // initGLProgram, which take the program's common state.
    engine::GLProgramState* state = engine::GLProgramState::create(program);
    if (useCache) addShaderProgramState(fshFileName, state);
    return state;
}

engine::GLProgramState* ShaderManager::getOrCreateWithGLProgram(const std::string& vshFileName,
                                                                const std::string& fshFileName, bool useCache) {
    const std::string key = vshFileName + fshFileName;
    if (useCache) {
        if (engine::GLProgramState* cached = getCachedGLProgramState(key)) return cached;
    }
    std::string fragment, vertex;
    // Both texts must be there before anything is compiled or stored, so a failure leaves no
    // program or state behind.
    if (!sourceOf(fshFileName, fragment) || !sourceOf(vshFileName, vertex)) {
        engine::logError("shader %s / %s: no such file", vshFileName.c_str(), fshFileName.c_str());
        return nullptr;
    }
    engine::GLProgramState* state = engine::GLProgramState::getOrCreateWithGLProgram(programFor(vertex, fragment));
    if (useCache) addShaderProgramState(key, state);
    return state;
}

bool ShaderManager::initGLProgram(engine::Sprite* sprite, const std::string& fshFileName) {
    if (!sprite) return false;
    std::string fragment;
    if (!sourceOf(fshFileName, fragment)) {
        return GD_FAIL("shader %s: no such file; the sprite keeps its program", fshFileName.c_str());
    }
    engine::GLProgram* program = programFor(engine::GLProgram::builtinVertexShaderNoMVP(), fragment);
    // Sprites given the same file get the same state, so a change to that state shows on all of
    // them.
    sprite->setGLProgramState(engine::GLProgramState::getOrCreateWithGLProgram(program));
    return true;
}

void ShaderManager::clear() {
    // Only the manager's own references are dropped; a state or program retained elsewhere lives
    // on, and the next request builds anew.
    shaderSources_.clear();
    programStates_.clear();
    programs_.clear();
}

}  // namespace fw
