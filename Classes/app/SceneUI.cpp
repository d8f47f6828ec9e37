#include "app/SceneUI.h"

#include "engine/core/Scene.h"
#include "qelCore/ui/UIManager.h"
#include "ui/CommonTools.h"

namespace qel {
namespace sceneui {

void showRootForm(engine::Scene* scene, const std::string& formName) {
    fw::UIManager& ui = fw::UIManager::getInstance();
    ui.initUISystem(scene);
    ui.runWithFormByName(formName, 0);
}

bool showFormChild(const std::string& formName, const std::string& childName) {
    // The container the manager keeps for the form holds its elements whether a form class or the
    // generic element tree built them.
    fw::UIBase* form = fw::UIManager::getInstance().getFormContainerByName(formName, 0);
    if (!form) return false;
    fw::UIBase* child = form->findChildByName(formName, childName);
    if (!child) return false;
    child->setVisible(true);
    return true;
}

void fireEvent(const std::string& event, bool deferred) {
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName(event, deferred);
}

// The back-key table of the common UI tools decides: a tutorial, a block, the open pop-ups, the pause form.
bool handleBack() {
    return CommonTools::get().funcForBack();
}

}  // namespace sceneui
}  // namespace qel
