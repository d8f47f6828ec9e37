/*
 * Holds shader programs, a cache of them by name, and states that pair a program with uniform
 * values. Creating a program only stores its source; the device object is built by link(), which
 * getProgram(), getUniformLocation() and use() call first, so a current device is needed only
 * then. A state gathers values by name without touching the device, and apply() makes its program
 * current and uploads them. Programs get an id on construction and stay in a registry until
 * destroyed; shared states are keyed by that id.
 */
#include "engine/render/GLProgram.h"

#include <cstring>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GLDevice.h"
#include "engine/render/Texture2D.h"

namespace engine {

const char* const GLProgram::kPositionTextureColor = "ShaderPositionTextureColor";
const char* const GLProgram::kPositionTextureColorNoMVP = "ShaderPositionTextureColor_noMVP";
const char* const GLProgram::kPositionTextureColorAlphaTest = "ShaderPositionTextureColorAlphaTest";
const char* const GLProgram::kPositionColor = "ShaderPositionColor";
const char* const GLProgram::kLabelDistanceFree = "ShaderLabel";
const char* const GLProgram::kUniformMVPMatrix = "u_MVPMatrix";
const char* const GLProgram::kUniformPMatrix = "u_PMatrix";
const char* const GLProgram::kUniformSampler0 = "u_texture";
const char* const GLProgram::kUniformAlphaValue = "u_alphaValue";

namespace {
const char* kVertMVP = R"(attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";
// Applies the projection alone, so positions must arrive with the model-view transform already in
// them.
const char* kVertNoMVP = R"(attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_PMatrix;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_PMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";
const char* kFragTextureColor = R"(varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";
// The test looks at the texture's own alpha, before the vertex color is multiplied in, and drops
// equality too: with u_alphaValue 0.5 a texel of 0.5 is discarded and one of 0.6 drawn.
const char* kFragAlphaTest = R"(varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaValue;
void main() {
    vec4 texel = texture2D(u_texture, v_texCoord);
    if (texel.a <= u_alphaValue) discard;
    gl_FragColor = v_color * texel;
}
)";
const char* kVertColor = R"(attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
}
)";
const char* kFragColor = R"(varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";
// GLSL ES fragment shaders have no default float precision, so floats need this line there; the
// #ifdef hides it from desktop GLSL.
const char* kPrecision = "#ifdef GL_ES\nprecision mediump float;\n#endif\n";

uint32_t gNextProgramId = 100;
// Holds plain pointers and owns nothing. As a function static it is made by the first program,
// hence before the cache's constructor finishes, and so outlives the cache at exit, when
// ~GLProgram still erases from it.
static std::unordered_map<uint32_t, GLProgram*>& programRegistry() {
    static std::unordered_map<uint32_t, GLProgram*> m;
    return m;
}
uint32_t gNextStateId = 1;

// Adds a default precision unless the text "precision " occurs anywhere in the source, a comment
// included; such a source is returned unchanged.
std::string withPrecision(const std::string& src) {
    if (src.find("precision ") != std::string::npos) return src;
    // A #version line must stay first.
    if (src.compare(0, 8, "#version") == 0) {
        size_t nl = src.find('\n');
        // A source that is only an unfinished #version line gets its newline first, or the
        // precision text would run on into it.
        if (nl == std::string::npos) return src + "\n" + kPrecision;
        return src.substr(0, nl + 1) + kPrecision + src.substr(nl + 1);
    }
    return kPrecision + src;
}

}  // namespace

const char* GLProgram::builtinVertexShader() { return kVertMVP; }
const char* GLProgram::builtinVertexShaderNoMVP() { return kVertNoMVP; }

GLProgram::GLProgram() : id_(gNextProgramId++) { programRegistry()[id_] = this; }

// The result is borrowed and may be null: the registry does not keep a program alive.
GLProgram* GLProgram::findById(uint32_t id) {
    auto it = programRegistry().find(id);
    return it == programRegistry().end() ? nullptr : it->second;
}

GLProgram::~GLProgram() {
    programRegistry().erase(id_);
    // Both are set only by link(), so a program that was never used has nothing to destroy.
    if (device_ && handle_) device_->destroyProgram(handle_);
}

// Nothing is compiled here, so faulty source shows up only at first use. Only the fragment source
// gets a default precision, as vertex shaders have one built in.
GLProgram* GLProgram::createWithByteArrays(const std::string& vertexSource, const std::string& fragmentSource) {
    auto* p = new GLProgram();
    p->vertexSource_ = vertexSource;
    p->fragmentSource_ = withPrecision(fragmentSource);
    return autoreleased(p);
}

GLProgram* GLProgram::createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile) {
    auto& fu = FileUtils::getInstance();
    if (!fu.isFileExist(vertexFile) || !fu.isFileExist(fragmentFile)) {
        logError("GLProgram: shader file missing (\"%s\", \"%s\")", vertexFile.c_str(), fragmentFile.c_str());
        return nullptr;
    }
    return createWithByteArrays(fu.getStringFromFile(vertexFile), fu.getStringFromFile(fragmentFile));
}

// Cheap when the program is ready, so it runs before every use. Without a current device it
// returns false and changes nothing, and a later call can still build.
bool GLProgram::link() {
    GpuDevice* d = GLDevice::current();
    if (!d) return false;
    // A new handle is needed on first use or when another device was installed. After a context
    // loss on the same device the handle is kept and only stops being ready, which leads to a
    // rebuild below.
    if (!handle_ || device_ != d) {
        device_ = d;
        handle_ = d->createProgram();
    }
    if (d->isProgramReady(handle_)) return true;
    // Locations belong to one build of the program; a rebuild may number them differently, so old
    // ones must not be served.
    uniformLocations_.clear();
    if (buildFailed_) return false;  // the same text fails again; logged once
    std::string log;
    if (!d->buildProgram(handle_, vertexSource_, fragmentSource_, log)) {
        buildFailed_ = true;
        buildLog_ = log;
        if (log.compare(0, 6, "link: ") == 0)
            logError("GLProgram %u: does not link: %s", id_, log.c_str() + 6);
        else
            return GD_FAIL("GLProgram %u: shader does not compile: %s", id_, log.c_str());
    }
    return true;
}

unsigned GLProgram::getProgram() { return link() ? device_->programName(handle_) : 0; }

int GLProgram::getUniformLocation(const std::string& name) {
    if (!link()) return -1;
    auto it = uniformLocations_.find(name);
    if (it != uniformLocations_.end()) return it->second;
    int loc = device_->uniformLocation(handle_, name);
    // Whatever the device answers is kept, -1 included, so a name the shader lacks is not asked
    // for again on each draw.
    uniformLocations_[name] = loc;
    return loc;
}

bool GLProgram::use() { return link() && device_->useProgram(handle_); }

// ---- cache ----

GLProgramCache& GLProgramCache::getInstance() {
    static GLProgramCache cache;
    return cache;
}

GLProgramCache::GLProgramCache() { loadDefaults(); }

// Writes the built-in programs under their names, replacing entries already there. No context is
// needed, since only sources are stored.
void GLProgramCache::loadDefaults() {
    auto add = [this](const char* key, const char* vs, const char* fs) {
        // Not autoreleased: the cache may be made before any pool exists.
        auto p = RefPtr<GLProgram>::adopt(new GLProgram());
        p->vertexSource_ = vs;
        p->fragmentSource_ = withPrecision(fs);
        programs_[key] = p;
    };
    add(GLProgram::kPositionTextureColor, kVertMVP, kFragTextureColor);
    add(GLProgram::kPositionTextureColorNoMVP, kVertNoMVP, kFragTextureColor);
    add(GLProgram::kPositionTextureColorAlphaTest, kVertMVP, kFragAlphaTest);
    add(GLProgram::kPositionColor, kVertColor, kFragColor);
    // Both names share one program object and thus one id, so by default they also share one state
    // in getOrCreateWithGLProgram(): a uniform set through either name shows in both.
    programs_[GLProgram::kLabelDistanceFree] = programs_[GLProgram::kPositionTextureColor];
}

GLProgram* GLProgramCache::getGLProgram(const std::string& key) {
    auto it = programs_.find(key);
    return it == programs_.end() ? nullptr : it->second.get();
}

// An existing entry of that name is replaced and the cache's reference to it dropped. Null is
// ignored and does not remove the entry.
void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
    if (!program) return;
    programs_[key] = RefPtr<GLProgram>(program);
}

void GLProgramCache::removeGLProgram(const std::string& key) { programs_.erase(key); }

// The defaults come back as new objects with new ids, and programs added by callers are dropped.
// Shared states made for the old ids stay until clearSharedStates().
void GLProgramCache::reset() {
    programs_.clear();
    loadDefaults();
}

// ---- program state ----

namespace {
// Keyed by id rather than address, since a new program may be allocated where a destroyed one was
// but gets the next id.
std::map<uint32_t, RefPtr<GLProgramState>>& sharedStates() {
    static std::map<uint32_t, RefPtr<GLProgramState>> states;
    return states;
}
}  // namespace

GLProgramState::GLProgramState() : id_(gNextStateId++) {}
GLProgramState::~GLProgramState() = default;

// Gives a fresh state at each call, for uniform values that must not be seen by other users of the
// program.
GLProgramState* GLProgramState::create(GLProgram* program) {
    if (!program) return nullptr;
    auto* s = new GLProgramState();
    s->program_ = program;
    return autoreleased(s);
}

// Gives all callers the same state for a program, so a uniform set by one affects the others. The
// map owns it; the returned pointer is borrowed.
GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program) {
    if (!program) return nullptr;
    auto& m = sharedStates();
    auto it = m.find(program->getId());
    if (it != m.end()) return it->second.get();
    auto s = RefPtr<GLProgramState>::adopt(new GLProgramState());
    s->program_ = program;
    m[program->getId()] = s;
    return s.get();
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& name) {
    GLProgram* p = GLProgramCache::getInstance().getGLProgram(name);
    if (!p) {
        logError("GLProgramState: no program named \"%s\"", name.c_str());
        return nullptr;
    }
    return getOrCreateWithGLProgram(p);
}

void GLProgramState::clearSharedStates() { sharedStates().clear(); }

GLProgramState::Uniform& GLProgramState::slot(const std::string& name) {
    // Counts on every set, even when the value is the same, so an unchanged version means no
    // setter has run since.
    ++version_;
    return uniforms_[name];
}

// The setters differ only in kind and count: count is the number of floats of f in use, which
// apply() passes on and getUniformValue() returns. Setting a name again with another type simply
// changes its kind.
void GLProgramState::setUniformFloat(const std::string& name, float v) {
    auto& u = slot(name);
    u.kind = Uniform::Float;
    u.count = 1;
    u.f[0] = v;
}
void GLProgramState::setUniformVec2(const std::string& name, float x, float y) {
    auto& u = slot(name);
    u.kind = Uniform::Float;
    u.count = 2;
    u.f[0] = x;
    u.f[1] = y;
}
void GLProgramState::setUniformVec3(const std::string& name, float x, float y, float z) {
    auto& u = slot(name);
    u.kind = Uniform::Float;
    u.count = 3;
    u.f[0] = x;
    u.f[1] = y;
    u.f[2] = z;
}
void GLProgramState::setUniformVec4(const std::string& name, float x, float y, float z, float w) {
    auto& u = slot(name);
    u.kind = Uniform::Float;
    u.count = 4;
    u.f[0] = x;
    u.f[1] = y;
    u.f[2] = z;
    u.f[3] = w;
}
// m must hold as many floats as f, since the copy takes the full size of f.
void GLProgramState::setUniformMat4(const std::string& name, const float m[16]) {
    auto& u = slot(name);
    u.kind = Uniform::Mat4;
    u.count = 16;
    std::memcpy(u.f, m, sizeof u.f);
}
void GLProgramState::setUniformInt(const std::string& name, int v) {
    auto& u = slot(name);
    u.kind = Uniform::Int;
    u.i = v;
}
void GLProgramState::setUniformTexture(const std::string& name, Texture2D* texture) {
    // Must be read before slot(), which creates the entry and would make every name look known.
    bool isNew = uniforms_.count(name) == 0;
    auto& u = slot(name);
    // A name keeps its unit when its texture is replaced. With nextUnit_ at 3, a new name takes 3
    // and leaves 4; units are not given back, so switching a name to a float and back to a texture
    // takes another one.
    if (isNew || u.kind != Uniform::Tex) u.unit = nextUnit_++;
    u.kind = Uniform::Tex;
    u.texture = texture;
}

// An unknown name gives an empty vector, a texture its unit number, and a matrix all 16 floats.
std::vector<float> GLProgramState::getUniformValue(const std::string& name) const {
    auto it = uniforms_.find(name);
    if (it == uniforms_.end()) return {};
    const Uniform& u = it->second;
    if (u.kind == Uniform::Int) return {float(u.i)};
    if (u.kind == Uniform::Tex) return {float(u.unit)};
    return std::vector<float>(u.f, u.f + u.count);
}

// The program must be in use before any upload, since uniforms go to the current program. Names
// the shader lacks are skipped, so one state can carry values that only some shaders read.
bool GLProgramState::apply(const float projection[16], const float modelView[16]) {
    GLProgram* p = program_.get();
    if (!p || !p->use()) return false;
    GpuDevice* d = GLDevice::current();
    int loc = p->getUniformLocation(GLProgram::kUniformMVPMatrix);
    if (loc >= 0) {
        float mvp[16];
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                float s = 0;
                // Computes projection * modelView with both stored by columns: element r of column
                // c is at c * 4 + r. For c = 3, r = 0 the sum of projection[k * 4] * modelView[12
                // + k] goes to mvp[12].
                for (int k = 0; k < 4; ++k) s += projection[k * 4 + r] * modelView[c * 4 + k];
                mvp[c * 4 + r] = s;
            }
        d->setUniformMat4(loc, mvp);
    }
    loc = p->getUniformLocation(GLProgram::kUniformPMatrix);
    if (loc >= 0) d->setUniformMat4(loc, projection);
    loc = p->getUniformLocation(GLProgram::kUniformSampler0);
    if (loc >= 0) d->setUniformInt(loc, 0);
    // Runs after the built-in uniforms, so a value stored under one of their names, such as
    // u_texture, replaces the one set above.
    for (auto& [name, u] : uniforms_) {
        loc = p->getUniformLocation(name);
        if (loc < 0) continue;
        switch (u.kind) {
            case Uniform::Float:
                d->setUniformFloats(loc, u.count, u.f);
                break;
            case Uniform::Int:
                d->setUniformInt(loc, u.i);
                break;
            case Uniform::Mat4:
                d->setUniformMat4(loc, u.f);
                break;
            case Uniform::Tex:
                // With a null texture the sampler still gets its unit, and whatever is bound there
                // is sampled.
                if (u.texture) u.texture->bind(u.unit);
                d->setUniformInt(loc, u.unit);
                // Binding may leave another unit active; unit 0 is restored so that later code
                // binding its main texture reaches the one u_texture reads by default.
                d->setActiveTextureUnit(0);
                break;
        }
    }
    return true;
}

}  // namespace engine
