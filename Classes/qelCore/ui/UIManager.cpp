/*
 * Builds widget trees from the layout and control tables and manages them as main forms, one
 * current per layer, or as a stack of pop-ups. A form comes out of createFormByName, where a
 * pre-created widget wins over a custom creator and a custom creator over the type's creator; the
 * caller then attaches it to a layer node. Those nodes exist only after initUISystem, so it has to
 * run before a form is shown, and creators have to be registered before the forms that use them.
 * Removal, blur and deferred refreshes are posted through Tools::pushFunctionToTavoThread instead
 * of running inside the call.
 */
#include "qelCore/ui/UIManager.h"

#include "engine/actions/ActionColor.h"
#include "engine/actions/ActionCompose.h"
#include "engine/actions/ActionInstant.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/UIActionHost.h"
#include "qelCore/base/SingletonT.h"
#include "qelCore/shader/SpriteBlur.h"
#include "qelCore/tools/Tools.h"

namespace fw {

namespace {

// Indexed by control type id, so the order is part of the data format: 0 gives "UIAniBox", 8 gives
// "UIListView". Inserting a name in the middle would shift the names of the types after it. A slot
// without a name would be null and break the string building in registerUIDefaultCreater.
const char* const kClassNames[kUISourceControlTypeCount] = {
    "UIAniBox", "UIButton", "UILabelTTF", "UILabelFNT", "UIProgressBar", "UICheckBox", "UICheckBoxGroup",
    "UIMultiLayerCheckBoxGroup", "UIListView", "UISkillButton", "UIJoyStick", "UISlider", "UIRichTextSimple",
    "UIEditBox", "UIJoyStickWithFourButton", "UIFlowLayoutPanel", "UIShrinkGroup", "UIParticleBox",
    "UIScale9SpriteBox", "UIVideoPlayBox", "UIClipBox", "UIRelativeBox", "UIBGSprite", "UIDynamicCheckBoxGroup",
};

struct DefaultCreater {
    std::string className;
    UIManager::UIControlCreateFunc fn;
};
// The table is created on first use, so addUIDefaultCreater can be called from a static
// initialiser in another source file whatever the initialisation order. It is not deleted, which
// keeps it usable during static destruction too.
std::map<int, DefaultCreater>& defaultCreaters() {
    static auto* table = new std::map<int, DefaultCreater>();
    return *table;
}

// The editor actions' view of the manager.
class ManagerActionHost : public UIActionHost {
public:
    // Holds a plain reference. The manager owns this host through actionHost_, so the reference
    // stays valid for the host's whole life.
    explicit ManagerActionHost(UIManager& m) : m_(m) {}
    bool isWidget(engine::Node* node) const override { return dynamic_cast<UIBase*>(node) != nullptr; }
    // The widget methods here take plain nodes and cast them. A null node or one that is not a
    // UIBase gives an empty name, a null result or no action, so callers need not test with
    // isWidget first.
    std::string getFormName(engine::Node* widget) const override {
        auto* w = dynamic_cast<UIBase*>(widget);
        return w ? w->getFormName() : std::string();
    }
    void runOutAction(engine::Node* widget) override {
        if (auto* w = dynamic_cast<UIBase*>(widget)) w->runOutAction();
    }
    void setEnableUserTouch(engine::Node* widget, bool enable) override {
        if (auto* w = dynamic_cast<UIBase*>(widget)) w->setEnableUserTouch(enable);
    }
    engine::GLProgramState* getBaseGLProgramState(engine::Node* widget) override {
        auto* w = dynamic_cast<UIBase*>(widget);
        return w ? w->getBaseGLProgramState() : nullptr;
    }
    engine::Node* findChildByName(engine::Node* form, const std::string& formName,
                                  const std::string& elementName) override {
        auto* w = dynamic_cast<UIBase*>(form);
        return w ? w->findChildByName(formName, elementName) : nullptr;
    }
    engine::Node* getFormByName(const std::string& name, int layer) override {
        return m_.getFormContainerByName(name, layer);
    }
    void removeExistFormFromMapByName(const std::string& name, int layer) override {
        m_.removeExistFormFromMapByName(name, layer);
    }
    void clearCurrentForm(engine::Node* form, int layer) override { m_.clearCurrentForm(form, layer); }
    void runWithFormByName(const std::string& name, int layer) override { m_.runWithFormByName(name, layer); }
    engine::Node* popUpFormByName(const std::string& name, bool blur) override {
        return m_.popUpFormByName(name, blur);
    }
    void removePopUpForm() override { m_.removePopUpForm(); }
    void removePopUpFormByName(const std::string& name) override { m_.removePopUpFormByName(name); }
    engine::Node* getTopPopUpForm() override { return m_.getTopPopUpForm(); }
    // Returns raw pointers in stack order, bottom first. The copy holds no references, so it
    // should not be kept past the removal of a pop-up.
    std::vector<engine::Node*> getPopUpForms() override {
        std::vector<engine::Node*> out;
        for (const auto& c : m_.popUpFormStack) out.push_back(c.get());
        return out;
    }

private:
    UIManager& m_;
};

// Presence is what counts; the stored value is not read. Using find instead of operator[] keeps a
// query from adding an empty entry for the form.
bool marked(const std::map<std::string, std::map<std::string, int>>& reg, const std::string& form,
            const std::string& element) {
    auto f = reg.find(form);
    return f != reg.end() && f->second.count(element) != 0;
}

}  // namespace

// An id outside the table, such as -1, gives an empty string and not null, so the result can go
// straight into a log format.
const char* uiSourceControlClassName(int type) {
    return type >= 0 && type < kUISourceControlTypeCount ? kClassNames[type] : "";
}

// Only fills the table of defaults; the manager sees the creator once registerUIDefaultCreater
// runs. A second call for the same type replaces the first.
void addUIDefaultCreater(int type, const char* className, UIManager::UIControlCreateFunc fn) {
    if (!fn) {
        engine::logError("UI: the default creator of type %d (%s) is empty and not added", type, className);
        return;
    }
    defaultCreaters()[type] = DefaultCreater{className ? className : "", std::move(fn)};
}

void removeUIDefaultCreater(int type) { defaultCreaters().erase(type); }

// Copies the defaults into the manager and replaces creators already registered for the same
// types, so an override has to be registered after this call. Types in the known range without a
// default are collected into one log line, for example "5 fw::UICheckBox, 16 fw::UIShrinkGroup".
void registerUIDefaultCreater() {
    UIManager& m = UIManager::getInstance();
    auto& table = defaultCreaters();
    std::string missing;
    for (int type = 0; type < kUISourceControlTypeCount; ++type) {
        auto it = table.find(type);
        if (it == table.end()) {
            missing += (missing.empty() ? "" : ", ") + std::to_string(type) + " fw::" + kClassNames[type];
            continue;
        }
        m.registerUIControlCreateFunc(type, it->second.fn);
    }
    if (!missing.empty())
        engine::log("UI: these widget types have no class yet, their elements are left out: %s", missing.c_str());
    // The first loop covers only ids from 0 to the count. This one adds defaults registered under
    // ids beyond it, which have no entry in kClassNames.
    for (auto& [type, c] : table)
        if (type < 0 || type >= kUISourceControlTypeCount) m.registerUIControlCreateFunc(type, c.fn);
}

UIManager& UIManager::getInstance() {
    static UIManager* instance = new UIManager();  // lives until exit; fw::SingletonT<UIManager> reaches it
    return *instance;
}

UIManager::UIManager() = default;
UIManager::~UIManager() = default;

// Made on first request and then kept, so the address handed out by installActionHost stays the
// same for as long as the manager lives.
UIActionHost& UIManager::actionHost() {
    if (!actionHost_) actionHost_ = std::make_unique<ManagerActionHost>(*this);
    return *actionHost_;
}

void UIManager::installActionHost() { TavoActionCreater::getInstance().setUIHost(&actionHost()); }

// Goes further than resetSceneState: it also drops what normally survives a change of scene, such
// as creators, hooks, named refresh functions, skip marks, pre-created widgets and the layout
// tables. The value -1 means "no limit" for shownPopUpLimit_ and "not asked yet" for notchState_.
void UIManager::resetForTests() {
    resetSceneState();
    clear();
    namedRefresh_.clear();
    pendingEvents_.clear();
    plainRefreshPending_ = false;
    skipEnter_.clear();
    skipOut_.clear();
    preCreated_.clear();
    shownPopUpLimit_ = -1;
    ignoreScrollCheck_ = false;
    singleTouchGuard_ = 0;
    touchGroupMask_ = 1;
    notchState_ = -1;
    notchQuery_ = nullptr;
    controlCreaters_.clear();
    customCreaters_.clear();
    sceneStartHooks_.clear();
    missingTypesLogged_.clear();
    blurShot_.reset();
    blurTarget_.reset();
    mainLayer_ = popUpLayer_ = spareLayer_ = tutorialLayer_ = nullptr;
}

// ---------------------------------------------------------------- scene set-up

void UIManager::resetSceneState() {
    forms_.clear();
    currentForms_.clear();
    popUpFormStack.clear();
    specialRefresh_.clear();
    plainRefresh_.clear();
    blurHolder_ = nullptr;
}

void UIManager::addSceneStartHook(std::function<void()> hook) {
    if (!hook) {
        engine::logError("UI: an empty scene start hook is refused");
        return;
    }
    sceneStartHooks_.push_back(std::move(hook));
}

// To be called once for each new scene root. The old forms are released first, then the hooks run,
// and only then are the new layers built, so a hook can't show a form in the new scene yet. With a
// null root the layer pointers stay null, which makes runWithFormByName refuse to build a form and
// popUpFormByName return null.
void UIManager::initUISystem(engine::Node* root) {
    resetSceneState();
    for (const auto& hook : sceneStartHooks_) hook();
    mainLayer_ = popUpLayer_ = spareLayer_ = tutorialLayer_ = nullptr;
    // Dropping both targets makes the next blur allocate them at the current window size. It also
    // matches resetSceneState, which has forgotten the holder whose sprite used the old target's
    // texture.
    blurShot_.reset();
    blurTarget_.reset();
    if (!root) {
        engine::logError("UI: initUISystem without a root node");
        return;
    }
    engine::Node* container = engine::Node::create();
    container->setName("UILayers");
    root->addChild(container, kMainLayerZ);
    mainLayer_ = engine::Node::create();
    popUpLayer_ = engine::Node::create();
    tutorialLayer_ = engine::Node::create();
    spareLayer_ = engine::Node::create();
    mainLayer_->setName("UIMainLayer");
    popUpLayer_->setName("UIPopUpLayer");
    tutorialLayer_->setName("UITutorialLayer");
    spareLayer_->setName("UISpareLayer");
    container->addChild(mainLayer_, kMainLayerZ);
    container->addChild(popUpLayer_, kPopUpLayerZ);
    container->addChild(tutorialLayer_, kTutorialLayerZ);
    container->addChild(spareLayer_, kSpareLayerZ);
    // The guard counts down by one each time the schedule fires and stops at zero, so a guard of 3
    // is open again after three ticks. The schedule belongs to the main layer and goes away with
    // it.
    mainLayer_->schedule(
        [this](float) {
            if (singleTouchGuard_ > 0) --singleTouchGuard_;
        },
        "singleTouchEventCheckerUpdate");
}

// ---------------------------------------------------------------- main forms

void UIManager::runWithFormByName(const std::string& name, MainFormLayerIndex layer) {
    auto& map = forms_[layer];
    auto it = map.find(name);
    if (it != map.end()) {
        // A counted reference, taken because the out action below may remove the form's entry from
        // the map through the action host.
        engine::RefPtr<UIBase> form = it->second;
        engine::RefPtr<UIBase>& current = currentForms_[layer];
        // Asking for the form that is already current skips the out action, which would otherwise
        // run on the same widget just before its enter action.
        if (current.get() != form.get()) {
            if (current) current->runOutAction();
            current = form;
        }
        current->runEnterAction();
        return;
    }
    if (!mainLayer_) {
        engine::logError("UI: form \"%s\" cannot run before initUISystem", name.c_str());
        return;
    }
    UIBase* form = createFormByName(name, true);
    if (!form) return;
    map[name] = form;
    engine::RefPtr<UIBase>& current = currentForms_[layer];
    if (current) current->runOutAction();
    current = form;
    mainLayer_->addChild(form, layer);
}

// Layer -1 searches the layers in the map's order and returns the first match; another value
// restricts the search to that layer. A form found here need not be the current one.
UIBase* UIManager::getFormContainerByName(const std::string& name, MainFormLayerIndex layer) const {
    for (const auto& [l, map] : forms_) {
        if (layer != -1 && l != layer) continue;
        auto it = map.find(name);
        if (it != map.end()) return it->second.get();
    }
    return nullptr;
}

// Forgets the form without detaching its node or changing currentForms_. The next
// runWithFormByName for that name and layer builds a new one.
void UIManager::removeExistFormFromMapByName(const std::string& name, MainFormLayerIndex layer) {
    for (auto& [l, map] : forms_)
        if (layer == -1 || l == layer) map.erase(name);
}

UIBase* UIManager::getCurrentForm(MainFormLayerIndex layer) const {
    auto it = currentForms_.find(layer);
    return it == currentForms_.end() ? nullptr : it->second.get();
}

// Clears the entry only while it still holds this very form. If form A has been replaced by B, a
// late call for A leaves B current.
void UIManager::clearCurrentForm(engine::Node* form, MainFormLayerIndex layer) {
    auto it = currentForms_.find(layer);
    if (it != currentForms_.end() && form && it->second.get() == form) currentForms_.erase(it);
}

// ---------------------------------------------------------------- forms and the factory

UIBase* UIManager::createFormByName(const std::string& name, bool runEnter) {
    BlockTreeData* root = getFormTree(name);
    const UIControlMap* controls = getFormControls(name);
    if (!root || !controls) {
        engine::logError("UI: form \"%s\" has no %s", name.c_str(),
                         !root ? "layout in the layout file" : "controls in the control file");
        return nullptr;
    }
    UIBase* container = getPreCreateUI(name, name);
    if (!container) {
        container = UIBase::create();
        if (!container) return nullptr;
        container->setUIElementName(name, name);
        auto custom = customCreaters_.find(name);
        const UICustomControlCreateFunc* fn = nullptr;
        if (custom != customCreaters_.end()) {
            auto c = custom->second.find(name);
            if (c != custom->second.end()) fn = &c->second;
        }
        if (fn) {
            const UICustomControlCreateFunc call = *fn;  // the creator may register others meanwhile
            // Type -1 says that this is a whole form without a control record of its own;
            // UICustomBase::initWith then builds the children directly under itself.
            call(CustomControlCreateFuncParameters{-1, name, name, *controls, container, root});
        } else {
            createElementByBlockTreeData(*root, container, *controls);
        }
    }
    // The children exist by now, so onFormReady can look them up. The order of these three calls
    // is what widgets can rely on; runEnter false leaves the last one to the caller.
    container->onFormReady();
    container->beforeRunEnterAction();
    if (runEnter) container->runEnterAction();
    return container;
}

// Builds the children of the node, not the node itself, depth first. A child is attached to its
// parent before its own children are made, and onChildCreateComplete comes last, so a nested
// widget gets that call before the one that contains it. Form names come from the parent, so it
// must be named before this runs.
void UIManager::createElementByBlockTreeData(const BlockTreeData& node, UIBase* parent,
                                             const UIControlMap& controls) {
    const std::string formName = parent ? parent->getFormName() : std::string();
    for (const auto& [childName, child] : node.children) {
        auto rec = controls.find(childName);
        // A layout element without a control record is left out together with everything below it,
        // even when a pre-created widget or custom creator is registered for it.
        if (rec == controls.end()) continue;
        if (UIBase* pre = getPreCreateUI(formName, childName)) {
            // The pre-created widget is expected to bring its own children: the subtree in the
            // layout is not visited.
            if (parent) parent->addElement(pre);
            continue;
        }
        const int type = rec->second.type;
        auto custom = customCreaters_.find(formName);
        if (custom != customCreaters_.end()) {
            auto c = custom->second.find(childName);
            if (c != custom->second.end()) {
                const UICustomControlCreateFunc call = c->second;
                // The custom creator takes over the whole subtree. It gets the tree node and the
                // parent and has to attach its widget itself, as UICustomBase::initWith does.
                call(CustomControlCreateFuncParameters{type, formName, childName, controls, parent, child});
                continue;
            }
        }
        if (!hasUIControlCreateFunc(type)) {
            // Insertion succeeds only the first time, so a type missing from many forms is logged
            // once, with the first element affected.
            if (missingTypesLogged_.insert(type).second)
                engine::logWarning("UI: no widget class for type %d (%s): form \"%s\" leaves out \"%s\"", type,
                                   uiSourceControlClassName(type), formName.c_str(), childName.c_str());
            continue;
        }
        UIBase* widget = createUIControlBySourceControlType(type, formName, childName, rec->second);
        if (!widget) continue;
        if (parent) parent->addElement(widget);
        createElementByBlockTreeData(*child, widget, controls);
    }
    if (parent) parent->onChildCreateComplete();
}

// Uses the type creators alone, without looking at custom creators or pre-created widgets. That
// lets a custom creator call it for its own control without being called again. An unregistered
// type gives a bare UIBase; the tree builder has already filtered such types out, but the other
// callers reach this fallback.
UIBase* UIManager::createUIControlBySourceControlType(int type, const std::string& form,
                                                      const std::string& control, const UISourceControlData& data) {
    auto it = controlCreaters_.find(type);
    if (it == controlCreaters_.end()) return UIBase::create();
    // Copied because the creator may register a new function for its own type, which would destroy
    // the stored one while it runs.
    const UIControlCreateFunc fn = it->second;
    return fn(form, control, data);
}

// Builds one control outside its form and leaves attaching it to the caller. Custom creators and
// pre-created widgets are ignored for the control itself but apply to its children when
// withChildren is set.
UIBase* UIManager::createUIControlByName(const std::string& form, const std::string& control, bool withChildren) {
    BlockTreeData* node = getBlockTreeDataByName(form, control);
    const UIControlMap* controls = getFormControls(form);
    if (!node || !controls) return nullptr;
    auto rec = controls->find(control);
    if (rec == controls->end()) return nullptr;
    UIBase* widget = createUIControlBySourceControlType(rec->second.type, form, control, rec->second);
    if (widget && withChildren) createElementByBlockTreeData(*node, widget, *controls);
    return widget;
}

bool UIManager::registerUIControlCreateFunc(int type, UIControlCreateFunc fn) {
    if (!fn) {
        engine::logError("UI: an empty widget creator for type %d is refused", type);
        return false;
    }
    // A later registration replaces the earlier one. Widgets already built are not affected.
    controlCreaters_[type] = std::move(fn);
    missingTypesLogged_.erase(type);
    return true;
}

bool UIManager::registUICustomControlCreateFunc(const std::string& form, const std::string& control,
                                                UICustomControlCreateFunc&& fn) {
    if (!fn) {
        engine::logError("UI: an empty creator for (\"%s\", \"%s\") is refused", form.c_str(), control.c_str());
        return false;
    }
    customCreaters_[form][control] = std::move(fn);
    return true;
}

bool UIManager::hasUICustomControlCreateFunc(const std::string& form, const std::string& control) const {
    auto f = customCreaters_.find(form);
    return f != customCreaters_.end() && f->second.count(control) != 0;
}

void UIManager::unregistUICustomControlCreateFunc(const std::string& form, const std::string& control) {
    auto f = customCreaters_.find(form);
    if (f != customCreaters_.end()) f->second.erase(control);
}

// Puts this widget between the parent and the real control: parent, then this, then the control,
// then the children. With type -1, or when no control can be made, the children hang directly on
// this widget. The form name is set first because the tree builder asks its parent for it. The
// parent receives the finished subtree last.
void UICustomBase::initWith(CustomControlCreateFuncParameters&& params) {
    UIManager& m = UIManager::getInstance();
    setUIElementName(params.formName, "");
    UIBase* root = this;
    if (params.type >= 0) {
        auto rec = params.controls.find(params.controlName);
        if (rec != params.controls.end()) {
            if (UIBase* control = m.createUIControlBySourceControlType(params.type, params.formName,
                                                                       params.controlName, rec->second)) {
                addElement(control);
                root = control;
            }
        }
    }
    if (params.tree) m.createElementByBlockTreeData(*params.tree, root, params.controls);
    if (params.parent) params.parent->addElement(this);
}

// ---------------------------------------------------------------- pop-ups

UIBase* UIManager::popUpFormByName(const std::string& name, bool blur) {
    if (!popUpLayer_) return nullptr;
    UIBase* container = createFormByName(name, true);
    if (!container) return nullptr;
    // Tested before the new form is pushed, so only the first pop-up of a stack can start the
    // blur; the flag has no effect on later ones.
    if (blur && popUpFormStack.empty()) Tools::pushFunctionToTavoThread([this] { showBlurEffect(true); });
    popUpLayer_->addChild(container, 0);
    popUpFormStack.emplace_back(container);
    applyShownPopUpRule();
    return container;
}

// The lambda holds a counted reference, which keeps the container alive after the stack has let go
// of it. Until the posted function runs, the node is still in the pop-up layer although the stack
// no longer lists it.
void UIManager::postRemoval(UIBase* container) {
    engine::RefPtr<UIBase> held(container);
    Tools::pushFunctionToTavoThread([held] { held->removeFromParent(); });
}

void UIManager::removePopUpForm() {
    if (popUpFormStack.empty()) return;
    engine::RefPtr<UIBase> top = popUpFormStack.back();
    popUpFormStack.pop_back();
    // Posted whether or not the form was opened with blur: showBlurEffect(false) does nothing when
    // no holder is visible.
    if (popUpFormStack.empty()) Tools::pushFunctionToTavoThread([this] { showBlurEffect(false); });
    postRemoval(top.get());
    applyShownPopUpRule();
}

// Searches from the top and removes only the topmost form of that name; others of the same name
// stay open.
void UIManager::removePopUpFormByName(const std::string& name) {
    for (auto it = popUpFormStack.rbegin(); it != popUpFormStack.rend(); ++it) {
        if ((*it)->getFormName() != name) continue;
        engine::RefPtr<UIBase> found = *it;
        // Turns the reverse iterator into the forward one that erase needs. In a stack A, B, C
        // with it on B, it.base() points to C and std::next(it).base() points to B.
        popUpFormStack.erase(std::next(it).base());
        if (popUpFormStack.empty()) Tools::pushFunctionToTavoThread([this] { showBlurEffect(false); });
        postRemoval(found.get());
        break;
    }
    applyShownPopUpRule();
}

void UIManager::removeAllPopUpForm() {
    for (const auto& c : popUpFormStack) postRemoval(c.get());
    // Read before the clear, so an already empty stack posts no blur change.
    const bool any = !popUpFormStack.empty();
    popUpFormStack.clear();
    if (any) Tools::pushFunctionToTavoThread([this] { showBlurEffect(false); });
}

UIBase* UIManager::getTopPopUpForm() const { return popUpFormStack.empty() ? nullptr : popUpFormStack.back().get(); }

bool UIManager::isPopUpFormExit(const std::string& name) const {
    for (const auto& c : popUpFormStack)
        if (c->getFormName() == name) return true;
    return false;
}

// Keeps the topmost shownPopUpLimit_ forms shown and fades out those below. With 5 forms and a
// limit of 2, indexes 0 to 2 are hidden and 3 and 4 are shown. A limit of zero or less turns the
// rule off. The shared tag lets a new fade replace an earlier one without stopping the form's
// other actions.
void UIManager::applyShownPopUpRule() {
    if (shownPopUpLimit_ <= 0) return;
    const int n = static_cast<int>(popUpFormStack.size());
    for (int i = 0; i < n; ++i) {
        UIBase* c = popUpFormStack[i].get();
        if (i < n - shownPopUpLimit_) {
            if (!c->isVisible()) continue;
            c->stopActionByTag(kShownPopUpActionTag);
            engine::Action* a = engine::Sequence::create({engine::FadeOut::create(1.0f), engine::Hide::create()});
            a->setTag(kShownPopUpActionTag);
            c->runAction(a);
        } else {
            if (c->isVisible()) continue;
            c->stopActionByTag(kShownPopUpActionTag);
            c->setVisible(true);
            engine::Action* a = engine::FadeIn::create(1.0f);
            a->setTag(kShownPopUpActionTag);
            c->runAction(a);
        }
    }
}

// Leaves the blurred picture in blurTarget_, reusing both targets from one call to the next.
// Without a running scene it returns early and the target keeps its previous content.
void UIManager::takeBlurShot() {
    engine::Director& d = engine::Director::getInstance();
    engine::Scene* scene = d.getRunningScene();
    const engine::Size win = d.getWinSize();
    const int w = static_cast<int>(win.width), h = static_cast<int>(win.height);
    if (!blurShot_) blurShot_ = engine::RenderTexture::create(w, h);
    if (!blurTarget_) blurTarget_ = engine::RenderTexture::create(w, h);
    if (!blurShot_ || !blurTarget_ || !scene) return;
    // The screenshot shows the scene under the pop-ups: the pop-up layer is left out of it.
    const bool popUpsShown = popUpLayer_ && popUpLayer_->isVisible();
    // The blur holder is a child of this layer too, so hiding it also keeps an earlier blurred
    // picture out of the new shot. The previous visibility is put back afterwards, not simply set
    // to true.
    if (popUpLayer_) popUpLayer_->setVisible(false);
    Tools::screenShot(blurShot_.get(), false, nullptr, scene);
    if (popUpLayer_) popUpLayer_->setVisible(popUpsShown);
    // Blurred from the screenshot's texture into the other target (never into its own source).
    if (SpriteBlur* blur = SpriteBlur::create(blurShot_->getSprite(), kBlurRadius, kBlurSamples)) {
        const engine::Size cs = blur->getContentSize();
        blur->setPosition(engine::Vec2(cs.width / 2, cs.height / 2));
        blurTarget_->beginWithClear(0, 0, 0, 0);
        blurTarget_->renderNode(blur);
        blurTarget_->end();
    }
}

void UIManager::showBlurEffect(bool on) {
    if (!on) {
        if (blurHolder_ && blurHolder_->isVisible()) {
            blurHolder_->stopAllActions();
            blurHolder_->runAction(engine::Sequence::create({engine::FadeOut::create(0.2f), engine::Hide::create()}));
        }
        return;
    }
    if (!popUpLayer_) return;
    takeBlurShot();
    if (!blurTarget_) return;
    // The holder is built once per scene. Its sprite uses the texture of blurTarget_, so later
    // shots drawn into that target show up without a new sprite.
    if (!blurHolder_) {
        engine::Sprite* shown = engine::Sprite::createWithTexture(blurTarget_->getTexture());
        if (!shown) return;
        const engine::Size win = engine::Director::getInstance().getWinSize();
        shown->setPosition(engine::Vec2(win.width / 2, win.height / 2));
        blurHolder_ = engine::Node::create();
        blurHolder_->setName("UIBlurHolder");
        // The fades act on the holder, and the picture is in its child; without cascading, the
        // sprite would ignore them.
        blurHolder_->setCascadeOpacityEnabled(true);
        // Z order -1 places the picture behind the pop-ups, which are added at 0 in the same
        // layer.
        popUpLayer_->addChild(blurHolder_, -1);
        blurHolder_->addChild(shown);
    }
    blurHolder_->setVisible(true);
    // Stops a fade-out still under way, whose final Hide would otherwise make the holder disappear
    // after it has been shown again.
    blurHolder_->stopAllActions();
    blurHolder_->setOpacity(0);
    blurHolder_->runAction(engine::FadeIn::create(0.3f));
}

// ---------------------------------------------------------------- refresh events

bool UIManager::registerUIRefreshFunctionWithName(const std::string& event, UIBase* owner, RefreshFunc&& fn) {
    if (!fn || !owner) {
        engine::logError("UI: refresh event \"%s\": an empty function or owner is refused", event.c_str());
        return false;
    }
    auto& map = namedRefresh_[event];
    if (map.count(owner)) return false;
    map.emplace(owner, std::move(fn));
    return true;
}

void UIManager::callUIRefreshFunctionsWithName(const std::string& event, bool deferred) {
    if (!deferred) {
        auto it = namedRefresh_.find(event);
        if (it == namedRefresh_.end()) return;
        // The pass works on a snapshot of the owners and looks each one up again, since a function
        // may add or remove registrations. Owners added during the pass wait for the next one.
        std::vector<UIBase*> owners;
        for (const auto& o : it->second) owners.push_back(o.first);
        for (UIBase* owner : owners) {
            // A function removed (or its owner gone) during the pass is not called.
            auto ev = namedRefresh_.find(event);
            if (ev == namedRefresh_.end()) return;
            auto f = ev->second.find(owner);
            if (f == ev->second.end()) continue;
            // Copied so that a function can unregister itself while it is running.
            const RefreshFunc fn = f->second;
            fn();
        }
        return;
    }
    // Repeated deferred calls collapse: three requests for an event before the posted function
    // runs give one pass.
    if (!pendingEvents_.insert(event).second) return;
    Tools::pushFunctionToTavoThread([this, event] {
        // Erased before the pass, so a refresh function that asks for the same event again gets a
        // new pass posted instead of being swallowed as a duplicate.
        pendingEvents_.erase(event);
        callUIRefreshFunctionsWithName(event, false);
    });
}

// Removes the owner from every named event and drops events left without functions. Plain and
// special registrations are separate and stay.
void UIManager::removeUIRefreshByNameFunction(UIBase* owner) {
    for (auto it = namedRefresh_.begin(); it != namedRefresh_.end();) {
        it->second.erase(owner);
        it = it->second.empty() ? namedRefresh_.erase(it) : std::next(it);
    }
}

void UIManager::removeUIRefreshByNameFunction(const std::string& event) { namedRefresh_.erase(event); }

bool UIManager::hasUIRefreshFunctionWithName(const std::string& event, UIBase* owner) const {
    auto it = namedRefresh_.find(event);
    return it != namedRefresh_.end() && it->second.count(owner) != 0;
}

bool UIManager::registerUIRefreshFunction(UIBase* owner, RefreshFunc&& fn) {
    if (!fn || !owner) {
        engine::logError("UI: an empty refresh function or owner is refused");
        return false;
    }
    plainRefresh_[owner] = std::move(fn);
    return true;
}

void UIManager::removeUIRefreshFunction(UIBase* owner) { plainRefresh_.erase(owner); }

// Works like the named version, with a snapshot, a fresh lookup for each owner and one posted pass
// at a time, tracked by a single flag because there is only one list.
void UIManager::callUIRefreshFunctions(bool deferred) {
    if (!deferred) {
        std::vector<UIBase*> owners;
        for (const auto& o : plainRefresh_) owners.push_back(o.first);
        for (UIBase* owner : owners) {
            auto f = plainRefresh_.find(owner);
            if (f == plainRefresh_.end()) continue;
            const RefreshFunc fn = f->second;
            fn();
        }
        return;
    }
    if (plainRefreshPending_) return;
    plainRefreshPending_ = true;
    Tools::pushFunctionToTavoThread([this] {
        plainRefreshPending_ = false;
        callUIRefreshFunctions(false);
    });
}

// The owner serves only to supply the two names, read at this moment. It must already be named,
// and the entry is not tied to its lifetime: removal goes by the same names.
bool UIManager::registerSpecialUIRefreshFunction(UIBase* owner, RefreshFunc fn) {
    if (!owner) return false;
    return registerSpecialUIRefreshFunction(owner->getFormName(), owner->getElementName(), std::move(fn));
}

bool UIManager::registerSpecialUIRefreshFunction(const std::string& form, const std::string& element,
                                                 RefreshFunc fn) {
    if (!fn) {
        engine::logError("UI: an empty special refresh function for (\"%s\", \"%s\") is refused", form.c_str(),
                         element.c_str());
        return false;
    }
    specialRefresh_[form][element] = std::move(fn);
    return true;
}

// Runs at once and calls at most one function, the one stored for this exact pair. The copy lets
// the function replace or remove its own entry.
void UIManager::callSpecialUIRefreshFunctions(const std::string& form, const std::string& element) {
    auto f = specialRefresh_.find(form);
    if (f == specialRefresh_.end()) return;
    auto e = f->second.find(element);
    if (e == f->second.end()) return;
    const RefreshFunc fn = e->second;
    fn();
}

void UIManager::removeSpecialUIRefreshFunction(const std::string& form, const std::string& element) {
    auto f = specialRefresh_.find(form);
    if (f != specialRefresh_.end()) f->second.erase(element);
}

// ---------------------------------------------------------------- skip registries and switches

void UIManager::registerSkipEnterActionElement(const std::string& form, const std::string& element) {
    skipEnter_[form][element] = 1;
}
void UIManager::registerSkipOutActionElement(const std::string& form, const std::string& element) {
    skipOut_[form][element] = 1;
}
void UIManager::unRegisterSkipEnterActionElement(const std::string& form, const std::string& element) {
    auto f = skipEnter_.find(form);
    if (f != skipEnter_.end()) f->second.erase(element);
}
void UIManager::unRegisterSkipOutActionElement(const std::string& form, const std::string& element) {
    auto f = skipOut_.find(form);
    if (f != skipOut_.end()) f->second.erase(element);
}
bool UIManager::isElementSkipEnterAction(const std::string& form, const std::string& element) const {
    return marked(skipEnter_, form, element);
}
bool UIManager::isElementSkipOutAction(const std::string& form, const std::string& element) const {
    return marked(skipOut_, form, element);
}

// The flag changes immediately, but the list views hear of it through a deferred named event, so
// they react later than code that reads the flag.
void UIManager::setIgnoreScrollCheck(bool on) {
    ignoreScrollCheck_ = on;
    callUIRefreshFunctionsWithName(on ? "_UIListViewPauseScrollEvent_" : "_UIListViewResumeScrollEvent_", true);
}

// The answer is asked for once and cached: -1 unknown, 0 no, 1 yes. Without a query the result is
// no, and that is cached as well until setNotchQuery sets it back to unknown.
bool UIManager::hasNotch() {
    if (notchState_ < 0) notchState_ = notchQuery_ && notchQuery_() ? 1 : 0;
    return notchState_ == 1;
}

void UIManager::setNotchQuery(std::function<bool()> query) {
    notchQuery_ = std::move(query);
    notchState_ = -1;
}

// Stores the widget for the factory to use in place of building one. The entry is not consumed, so
// building the form again hands out the same widget; a later call for the same pair replaces it,
// and a null widget changes nothing.
void UIManager::preCreateUI(const std::string& form, const std::string& element, UIBase* ui) {
    if (!ui) return;
    preCreated_[form][element] = ui;
}

bool UIManager::isPreCreateUIExist(const std::string& form, const std::string& element) const {
    return getPreCreateUI(form, element) != nullptr;
}

UIBase* UIManager::getPreCreateUI(const std::string& form, const std::string& element) const {
    auto f = preCreated_.find(form);
    if (f == preCreated_.end()) return nullptr;
    auto e = f->second.find(element);
    return e == f->second.end() ? nullptr : e->second.get();
}

}  // namespace fw
