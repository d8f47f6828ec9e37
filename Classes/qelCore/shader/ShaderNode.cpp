/*
 * Builds sprites that draw with a fragment shader loaded by file name. Each create() overload
 * initialises its node in its own way and hands the result to finish(), which either deletes the
 * node or stores the shader settings, installs the program and gives the node to the autorelease
 * pool.
 */
#include "qelCore/shader/ShaderNode.h"

#include "qelCore/shader/ShaderManager.h"

namespace fw {

ShaderNode* ShaderNode::finish(ShaderNode* node, bool ok, const std::string& fshFileName, Func glFunc) {
    if (!ok) {
        delete node;
        return nullptr;
    }
    // Both fields must be set before initGLProgram(), which reads the file name and then calls the
    // stored function.
    node->fshFileName_ = fshFileName;
    node->glFunc_ = std::move(glFunc);
    node->initGLProgram();
    return engine::autoreleased(node);
}

ShaderNode* ShaderNode::create(const char* imageFile, const std::string& fshFileName, Func glFunc) {
    auto* n = new ShaderNode();
    return finish(n, imageFile && n->initWithFile(imageFile), fshFileName, std::move(glFunc));
}

ShaderNode* ShaderNode::create(const std::string& fshFileName, Func glFunc) {
    auto* n = new ShaderNode();
    return finish(n, n->Node::init(), fshFileName, std::move(glFunc));
}

ShaderNode* ShaderNode::create(engine::Texture2D* texture, const engine::Rect& rect, const std::string& fshFileName,
                               Func glFunc) {
    auto* n = new ShaderNode();
    bool ok = texture && n->initWithTexture(texture);
    // The rectangle is applied only once the texture is in place, and a failed node is never
    // touched.
    if (ok) n->setTextureRect(rect);
    return finish(n, ok, fshFileName, std::move(glFunc));
}

ShaderNode* ShaderNode::create(engine::Texture2D* texture, const std::string& fshFileName, Func glFunc) {
    auto* n = new ShaderNode();
    return finish(n, texture && n->initWithTexture(texture), fshFileName, std::move(glFunc));
}

void ShaderNode::initGLProgram() {
    if (!ShaderManager::getInstance().initGLProgram(this, fshFileName_)) return;
    if (glFunc_) glFunc_(this);
}

void ShaderNode::setTexture(engine::Texture2D* texture) {
    if (!texture || texture == texture_.get()) return;
    texture_ = texture;
    updateBlendFunc();
}

void ShaderNode::update(float) {
    if (updateFunc_) updateFunc_(this);
}

}  // namespace fw
