#pragma once
// What the editor actions need of the UI system: the UI manager's form operations and a few questions
// about widgets. The UI manager implements it and installs itself with
// fw::TavoActionCreater::setUIHost; until one is installed the form actions log and do nothing.
//
// Forms and widgets are engine nodes here; the implementation knows which nodes are its widgets. Layer 0
// is the main form layer.
#include <string>
#include <vector>

namespace engine {
class Node;
class GLProgramState;
}  // namespace engine

namespace fw {

class UIActionHost {
public:
    virtual ~UIActionHost() = default;

    // ---- widgets (forms are widgets too) ----
    // True when the node is a widget of the UI system.
    virtual bool isWidget(engine::Node* node) const = 0;
    // The widget's form name: a form's own name, an element's the name of the form it belongs to.
    virtual std::string getFormName(engine::Node* widget) const = 0;
    // Runs the widget's out action (a pop-up's closing animation).
    virtual void runOutAction(engine::Node* widget) = 0;
    // Whether the widget takes the player's touches.
    virtual void setEnableUserTouch(engine::Node* widget, bool enable) = 0;
    // The program state that the shader actions change on the widget: that of its inner animation
    // player or nine-slice sprite, or null (a plain widget).
    virtual engine::GLProgramState* getBaseGLProgramState(engine::Node* widget) = 0;
    // The element of that name inside the form's layout (form name, element name), or null.
    virtual engine::Node* findChildByName(engine::Node* form, const std::string& formName,
                                          const std::string& elementName) = 0;

    // ---- the UI manager ----
    // The named form of the layer's name -> form map (layer -1: every layer), or null.
    virtual engine::Node* getFormByName(const std::string& name, int layer) = 0;
    // Drops the name -> form entry of the layer, so that the next run of the name creates it anew.
    virtual void removeExistFormFromMapByName(const std::string& name, int layer) = 0;
    // When form is the current form of the layer, the layer has no current form afterwards (so a later
    // form switch does not run the out action of a form that was closed).
    virtual void clearCurrentForm(engine::Node* form, int layer) = 0;
    // Makes the named form the current form of the layer (the previous one runs its out action).
    virtual void runWithFormByName(const std::string& name, int layer) = 0;
    // Opens the named form as a pop-up; null when it cannot be created.
    virtual engine::Node* popUpFormByName(const std::string& name, bool blur) = 0;
    // Closes the newest pop-up; nothing when none is open.
    virtual void removePopUpForm() = 0;
    // Closes the newest open pop-up of that form name; nothing when none has it.
    virtual void removePopUpFormByName(const std::string& name) = 0;
    // The newest pop-up, or null.
    virtual engine::Node* getTopPopUpForm() = 0;
    // The open pop-ups, oldest first.
    virtual std::vector<engine::Node*> getPopUpForms() = 0;
};

}  // namespace fw
