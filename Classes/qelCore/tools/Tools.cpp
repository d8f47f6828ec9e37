/*
 * Parses numbers, splits strings, flips points between the two y directions, takes pictures of
 * nodes and posts work to the main thread. The split overloads all end in splitInto, which
 * appends, so they clear the output first or start with an empty one. Both screenShot forms draw a
 * node off-screen and take file names from one process-wide counter; the first manages its own
 * render target and frame, the second uses the caller's texture.
 */
#include "qelCore/tools/Tools.h"

#include <cstdio>

#include "qelCore/config/GlobleConfig.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/image/Image.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gles2/Gles2Renderer.h"

namespace fw {
namespace {
// Shared by both screenShot forms, so their files are numbered in one sequence.
int gScreenShots = 0;

// The value-initialised v matters for empty or blank text: extraction then stops before it stores
// anything, and the 0 set here is what comes back.
template <class T>
T parse(const std::string& s) {
    std::istringstream is(s);
    T v{};
    is >> v;  // on failure the stream stores 0 (or the limit on overflow)
    return v;
}
}  // namespace

int Tools::toInt(const std::string& s) {
    return parse<int>(s);
}
unsigned int Tools::toUInt(const std::string& s) {
    return parse<unsigned int>(s);
}
uint64_t Tools::toUInt64(const std::string& s) {
    return parse<unsigned long long>(s);
}
float Tools::toFloat(const std::string& s) {
    return parse<float>(s);
}

void Tools::splitInto(const std::string& s, const std::string& separators, SplitAt at, SplitEmpty empty,
                      std::vector<std::string>& out) {
    // Remembers where this call's pieces begin, so that KeepButLast cannot pop an entry the caller
    // already had in out.
    const size_t first = out.size();
    if (separators.empty()) {
        if (!(s.empty() && empty != SplitEmpty::Keep)) out.push_back(s);
        return;
    }
    // With separators "||", the text "a||b" gives a, b under Text (step 2) and a, "", b under
    // AnyChar (step 1).
    const size_t step = at == SplitAt::Text ? separators.size() : 1;
    size_t start = 0;
    for (;;) {
        const size_t hit =
            at == SplitAt::Text ? s.find(separators, start) : s.find_first_of(separators, start);
        const size_t end = hit == std::string::npos ? s.size() : hit;
        if (end > start || empty != SplitEmpty::Drop) out.push_back(s.substr(start, end - start));
        if (hit == std::string::npos) break;
        // After a final separator start equals s.size() and goes no further, so the next round
        // finds nothing, substr stays in range and the last piece is empty.
        start = hit + step;
    }
    // The piece after a final separator (or of an empty s).
    if (empty == SplitEmpty::KeepButLast && out.size() > first && out.back().empty()) out.pop_back();
}

// Because out is cleared before s is read, s must not be an element of out.
void Tools::split(const std::string& s, std::string delimiters, std::vector<std::string>& out) {
    out.clear();
    splitInto(s, delimiters, SplitAt::AnyChar, SplitEmpty::Keep, out);
}

void Tools::split(std::string& s, std::string delimiters, std::vector<std::string>& out) {
    // The cast picks the const overload; without it a non-const s would select this same function
    // again and recurse without end.
    split(static_cast<const std::string&>(s), std::move(delimiters), out);
}

std::vector<std::string> Tools::split(const std::string& s, const std::string& delimiters) {
    std::vector<std::string> out;
    split(s, delimiters, out);
    return out;
}

// The flip is its own inverse, which is why both directions share one formula: with height 640, y
// 100 becomes 540 and 540 becomes 100 again.
engine::Vec2 Tools::ConvertPointFromGL(const engine::Vec2& p) {
    return engine::Vec2(p.x, GlobleConfig::getInstance().designSize.height - p.y);
}

engine::Vec2 Tools::ConvertPointToGL(const engine::Vec2& p) {
    return engine::Vec2(p.x, GlobleConfig::getInstance().designSize.height - p.y);
}

int Tools::getScreenShotCount() {
    return gScreenShots;
}

namespace {
// Counts the process-wide shot counter up and names the file of that shot.
std::string nextScreenShotName() {
    ++gScreenShots;
    char name[64];
    std::snprintf(name, sizeof(name), "ScreenShot_%04d.png", gScreenShots);
    return name;
}
}  // namespace

engine::Texture2D* Tools::screenShot(bool saveToFile, ScreenShotCallback callback, engine::Node* node,
                                     PixelFormat format) {
    auto& d = engine::Director::getInstance();
    auto* gl = dynamic_cast<engine::Gles2Renderer*>(d.getRenderer());
    engine::Scene* scene = d.getRunningScene();
    if (!node) node = scene;
    // The picture needs a beginFrame and endFrame pair of its own, so it is refused while another
    // frame is open.
    if (!gl || !node || gl->inFrame()) {
        engine::logError("screenShot: %s", !gl     ? "this renderer cannot read back pixels"
                                           : !node ? "there is no scene to draw"
                                                   : "called while a frame is being drawn");
        return nullptr;
    }
    const int w = gl->width(), h = gl->height();
    engine::RenderTargetInfo rt = gl->createRenderTarget(w, h);
    if (rt.target == 0) {
        engine::logError("screenShot: no %dx%d render target", w, h);
        return nullptr;
    }
    // The running scene's camera is used even when another node is drawn, so the node appears as
    // that camera sees it; without a scene a plain projection of the window size stands in.
    engine::Mat4 vp =
        scene ? scene->getDefaultCamera().getViewProjection()
              : engine::Mat4::orthographic(0, d.getWinSize().width, 0, d.getWinSize().height, -1024, 1024);
    gl->beginFrame(vp);
    gl->pushRenderTarget(rt.target, vp, true, engine::Color4F(0, 0, 0, 0), "screenShot");
    // The identity parent matrix means the node is drawn with its own transform but without those
    // of its ancestors.
    node->visit(*gl, engine::Mat4(), 0);
    gl->popRenderTarget();
    gl->endFrame();
    engine::Image image;
    bool read = gl->readRenderTarget(rt.target, image);
    // The target is released before the read result is looked at, so failure and success both free
    // it.
    gl->destroyRenderTarget(rt.target);
    const bool opaque = format == PixelFormat::RGB888;
    if (read && opaque) {
        auto& px = image.getMutableData();
        // Pixels are four bytes with alpha last, so the alphas sit at 3, 7, 11 and so on.
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    }
    engine::Texture2D* texture = read ? engine::Texture2D::createWithImage(image) : nullptr;
    if (!texture) {
        engine::logError("screenShot: the picture could not be read back");
        return nullptr;
    }
    if (!saveToFile) {
        if (callback) callback(texture, std::string());
        return texture;
    }
    const std::string name = nextScreenShotName();
    const std::string full = engine::FileUtils::getInstance().getWritablePath() + name;
    // A failed write still returns the texture, but the callback is not called and the shot number
    // stays used.
    if (!image.saveToPNG(full, !opaque)) {
        engine::logError("screenShot: %s could not be written", full.c_str());
        return texture;
    }
    if (callback) callback(texture, name);
    return texture;
}

engine::RenderTexture* Tools::screenShot(engine::RenderTexture* target, bool saveToFile, RenderTextureCallback callback,
                                         engine::Node* node) {
    if (!node) node = engine::Director::getInstance().getRunningScene();
    if (!target || !node) {
        engine::logError("screenShot: %s", !target ? "no render texture to draw into" : "there is no scene to draw");
        return nullptr;
    }
    target->beginWithClear(0, 0, 0, 0);
    target->renderNode(node);
    target->end();
    if (!saveToFile) {
        if (callback) callback(target, std::string());
        return target;
    }
    const std::string fileName = nextScreenShotName();
    // The callback and name are captured by copy because the handler may outlive this call. It
    // passes on the short file name in place of the name it is given.
    if (!target->saveToFile(fileName, true, [callback, fileName](engine::RenderTexture* rt, const std::string&) {
            if (callback) callback(rt, fileName);
        })) {
        engine::logError("screenShot: %s could not be written", fileName.c_str());
    }
    return target;
}

void Tools::pushFunctionToTavoThread(std::function<void()> fn) {
    // Calling an empty std::function throws, so it is dropped here and not left to fail later in
    // the main loop.
    if (!fn) return;
    engine::runOnMainThread(std::move(fn));
}

}  // namespace fw
