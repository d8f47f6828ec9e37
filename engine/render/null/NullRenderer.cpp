/*
 * Counts each frame, runs its custom callbacks if asked, then copies the renderer's lists into
 * last_ unless keeping is off.
 */
#include "engine/render/null/NullRenderer.h"

namespace engine {

void NullRenderer::render() {
    ++rendered_;
    if (runCustom_) {
        for (const auto& c : commands())
            if (c.kind == RenderCommandKind::Custom && callback(c.callback)) callback(c.callback)(*this, c);
    }
    // With keeping off, last_ still holds the last frame copied before.
    if (!keep_) return;
    last_.commands = commands();
    last_.vertices = vertices();
    last_.indices = indices();
    last_.stats = stats();
    last_.drawOrder = drawOrder();
    last_.labels.clear();
    last_.labels.reserve(last_.commands.size());
    for (auto& c : last_.commands) {
        last_.labels.emplace_back(c.label ? c.label : "");
        c.label = nullptr;  // the copy above is the lasting one
    }
}

}  // namespace engine
