#include "app/SceneUI.h"

#include "engine/base/Log.h"

namespace qel {
namespace sceneui {

// The UI framework is not part of this build: a scene shows no form, events reach nobody, and the back
// key is taken by nothing.
void showRootForm(engine::Scene*, const std::string& formName) {
    engine::log("scene: no UI manager; the root form \"%s\" is not shown", formName.c_str());
}

bool showFormChild(const std::string&, const std::string&) { return false; }

void fireEvent(const std::string&, bool) {}

bool handleBack() { return false; }

}  // namespace sceneui
}  // namespace qel
