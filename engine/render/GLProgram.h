#pragma once
// Shader programs from source text. A program keeps its texts and its build result; the drawing backend
// compiles and links them behind a handle (engine/render/GpuDevice.h) on first use in a context (so the
// null backend can hold programs without GL), and again after the backend lost its objects.
//
// Attributes every program may use: a_position (vec4, location 0), a_color (vec4, 1), a_texCoord (vec2, 2).
// Uniforms the renderer sets when a program declares them: u_MVPMatrix (projection x model-view),
// u_PMatrix (projection only), u_texture (sampler on unit 0). The built-in vertex stages hand
// v_color and v_texCoord to the fragment stage; custom fragment shaders read those and u_texture.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class GpuDevice;

class GLProgram : public Ref {
public:
    // Built-in program names in the program cache.
    static const char* const kPositionTextureColor;        // positions through u_MVPMatrix
    static const char* const kPositionTextureColorNoMVP;   // positions through u_PMatrix only
    static const char* const kPositionTextureColorAlphaTest;  // discards texels with alpha <= u_alphaValue
    static const char* const kPositionColor;               // untextured colour
    static const char* const kLabelDistanceFree;           // alias of kPositionTextureColor (labels)

    // Uniform and attribute names.
    static const char* const kUniformMVPMatrix;
    static const char* const kUniformPMatrix;
    static const char* const kUniformSampler0;
    static const char* const kUniformAlphaValue;
    enum Attrib { kAttribPosition = 0, kAttribColor = 1, kAttribTexCoord = 2 };

    // The built-in vertex stage texts (with and without the model-view-projection matrix).
    static const char* builtinVertexShader();
    static const char* builtinVertexShaderNoMVP();

    // Autoreleased. The fragment text gets the mobile precision preamble when it lacks one.
    static GLProgram* createWithByteArrays(const std::string& vertexSource, const std::string& fragmentSource);
    // Reads both files through FileUtils; null when either cannot be read.
    static GLProgram* createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile);

    const std::string& getVertexSource() const { return vertexSource_; }
    const std::string& getFragmentSource() const { return fragmentSource_; }

    // Compiles and links in the current context (once per GL generation). False, with the compiler's log
    // logged and kept, when the sources do not build; false without a context.
    bool link();
    bool hasBuildError() const { return buildFailed_; }
    const std::string& getBuildLog() const { return buildLog_; }
    // The backend's name of the program (the GL name; linking on demand); 0 without a context or on error.
    unsigned getProgram();
    // Location of a uniform by name (-1 when absent); cached.
    int getUniformLocation(const std::string& name);
    bool use();
    // Ids start at 100 (the renderer's first custom program id); findById gives the live program.
    uint32_t getId() const { return id_; }
    static GLProgram* findById(uint32_t id);

private:
    friend class GLProgramCache;
    GLProgram();
    ~GLProgram() override;
    std::string vertexSource_;
    std::string fragmentSource_;
    GpuDevice* device_ = nullptr;  // the device that gave the handle (not owned)
    uint32_t handle_ = 0;
    bool buildFailed_ = false;
    std::string buildLog_;
    std::unordered_map<std::string, int> uniformLocations_;
    uint32_t id_;
};

// Programs by name; the built-in ones are there from the first use.
class GLProgramCache {
public:
    static GLProgramCache& getInstance();
    GLProgram* getGLProgram(const std::string& key);
    void addGLProgram(GLProgram* program, const std::string& key);
    void removeGLProgram(const std::string& key);
    // Restores the built-in programs only (tests).
    void reset();

private:
    GLProgramCache();
    void loadDefaults();
    std::map<std::string, RefPtr<GLProgram>> programs_;
};

class Texture2D;

// A program with the values of its uniforms, set by name: what one node draws with.
// Values are kept and applied whenever the program is used, so they survive GL loss.
class GLProgramState : public Ref {
public:
    static GLProgramState* create(GLProgram* program);  // autoreleased, a state of its own
    // The one shared state of a program (made on first request and owned by the shared table until
    // clearSharedStates; not autoreleased).
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& name);
    // Drops the shared states (tests).
    static void clearSharedStates();

    GLProgram* getGLProgram() const { return program_.get(); }

    void setUniformFloat(const std::string& name, float v);
    void setUniformVec2(const std::string& name, float x, float y);
    void setUniformVec3(const std::string& name, float x, float y, float z);
    void setUniformVec4(const std::string& name, float x, float y, float z, float w);
    void setUniformMat4(const std::string& name, const float m[16]);
    void setUniformInt(const std::string& name, int v);
    // Textures get units from 1 up (unit 0 is the node's own texture, u_texture).
    void setUniformTexture(const std::string& name, Texture2D* texture);

    bool hasUniform(const std::string& name) const { return uniforms_.count(name) != 0; }
    // The float values of a uniform (empty when not set); for tests and tools.
    std::vector<float> getUniformValue(const std::string& name) const;

    // Uses the program and sets the stored uniforms plus the matrices. False without GL or on error.
    bool apply(const float projection[16], const float modelView[16]);
    // Changes whenever a uniform value changes; the batcher compares it.
    uint64_t getStateVersion() const { return version_; }
    uint32_t getId() const { return id_; }

private:
    GLProgramState();
    ~GLProgramState() override;
    struct Uniform {
        enum Kind { Float, Int, Mat4, Tex } kind = Float;
        int count = 1;
        float f[16] = {};
        int i = 0;
        RefPtr<Texture2D> texture;
        int unit = 0;
    };
    Uniform& slot(const std::string& name);
    RefPtr<GLProgram> program_;
    std::map<std::string, Uniform> uniforms_;
    int nextUnit_ = 1;
    uint64_t version_ = 1;
    uint32_t id_;
};

}  // namespace engine
