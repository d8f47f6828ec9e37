#pragma once
// fw::UIManager: the process-wide UI manager (fw::SingletonT<fw::UIManager>::getInstance()).
//
// It holds the layout and control tables (fw::UILayoutData, whose queries it answers), the widget and
// custom creator registries, the layer nodes of the current scene (main forms z 100, a spare z 101,
// pop-ups z 102, tutorials z 103, under one container at z 100), the forms of each layer with the
// current one, the pop-up stack over a blurred screenshot, the named refresh events, the skip
// registries of enter and out actions and the touch switches read by widgets.
//
// A form as the manager handles it is a container UIBase named (form, form) whose content (a game form
// object or the generic element tree) is its first child. The form maps and the pop-up stack hold the
// containers (retained: a form removed from the scene by other code never leaves a dangling entry).
//
// Removals and blur switches are posted to the engine thread and run at the start of the next frame in
// the order posted; each posted removal holds its container until it runs. The blur screenshot is
// drawn from one render texture into another.
//
// Registering an empty creator or refresh function is refused (logged, false). A type id without a
// creator is logged when a form meets it, and its element is left out.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/Ref.h"
#include "qelCore/base/CreateT.h"
#include "qelCore/ui/UIBase.h"
#include "qelCore/ui/UILayoutData.h"

namespace engine {
class Node;
class RenderTexture;
}  // namespace engine

namespace fw {

class UIActionHost;

class UIManager : public UILayoutData {
public:
    using MainFormLayerIndex = int;
    using UIDataIndex = fw::UIDataIndex;
    using UIControlCreateFunc =
        std::function<UIBase*(const std::string& form, const std::string& control, const UISourceControlData&)>;
    using UICustomControlCreateFunc = std::function<void(CustomControlCreateFuncParameters&&)>;
    using RefreshFunc = std::function<void()>;

    static constexpr int kMainLayerZ = 100;
    static constexpr int kSpareLayerZ = 101;
    static constexpr int kPopUpLayerZ = 102;
    static constexpr int kTutorialLayerZ = 103;
    static constexpr int kShownPopUpActionTag = 102;
    static constexpr float kBlurRadius = 16.f;
    static constexpr float kBlurSamples = 4.f;

    static UIManager& getInstance();
    UIManager();
    ~UIManager();

    // ---- scene set-up ----
    // Empties the scene-bound state (form maps, current forms, pop-up stack, plain and special refresh
    // functions, the blur holder); the scene base initialisation calls it.
    void resetSceneState();
    // resetSceneState, the scene start hooks (the video widget clears its cache there), then the layer
    // container under root and the single-touch guard's countdown.
    void initUISystem(engine::Node* root);
    void addSceneStartHook(std::function<void()> hook);
    engine::Node* getMainLayer() const { return mainLayer_; }
    engine::Node* getPopUpLayer() const { return popUpLayer_; }
    engine::Node* getTutorialLayer() const { return tutorialLayer_; }
    engine::Node* getSpareLayer() const { return spareLayer_; }

    // ---- main forms ----
    void runWithFormByName(const std::string& name, MainFormLayerIndex layer = 0);
    // The container stored under name in the layer (-1: the first layer that has it), or null.
    UIBase* getFormContainerByName(const std::string& name, MainFormLayerIndex layer) const;
    template <class T>
    T* getFormByName(const std::string& name, MainFormLayerIndex layer = 0) const {
        UIBase* c = getFormContainerByName(name, layer);
        if (!c || c->getElements().empty()) return nullptr;
        return dynamic_cast<T*>(c->getElements().front());
    }
    void removeExistFormFromMapByName(const std::string& name, MainFormLayerIndex layer);
    UIBase* getCurrentForm(MainFormLayerIndex layer) const;
    // When form is the layer's current form, the layer has none afterwards.
    void clearCurrentForm(engine::Node* form, MainFormLayerIndex layer);

    // ---- forms and the factory ----
    UIBase* createFormByName(const std::string& name, bool runEnter);
    void createElementByBlockTreeData(const BlockTreeData& node, UIBase* parent, const UIControlMap& controls);
    UIBase* createUIControlBySourceControlType(int type, const std::string& form, const std::string& control,
                                               const UISourceControlData& data);
    UIBase* createUIControlByName(const std::string& form, const std::string& control, bool withChildren);
    template <class T>
    T* createUIControlByName(const std::string& form, const std::string& control, bool withChildren) {
        return dynamic_cast<T*>(createUIControlByName(form, control, withChildren));
    }
    bool registerUIControlCreateFunc(int type, UIControlCreateFunc fn);
    bool hasUIControlCreateFunc(int type) const { return controlCreaters_.count(type) != 0; }
    void unregisterUIControlCreateFunc(int type) { controlCreaters_.erase(type); }
    bool registUICustomControlCreateFunc(const std::string& form, const std::string& control,
                                         UICustomControlCreateFunc&& fn);
    bool hasUICustomControlCreateFunc(const std::string& form, const std::string& control) const;
    void unregistUICustomControlCreateFunc(const std::string& form, const std::string& control);

    // ---- pop-ups ----
    UIBase* popUpFormByName(const std::string& name, bool blur);
    void removePopUpForm();
    void removePopUpFormByName(const std::string& name);
    void removeAllPopUpForm();
    UIBase* getTopPopUpForm() const;
    bool isPopUpFormExit() const { return !popUpFormStack.empty(); }
    bool isPopUpFormExit(const std::string& name) const;
    template <class T>
    T* getPopUpForm(const std::string& name) const {
        for (auto it = popUpFormStack.rbegin(); it != popUpFormStack.rend(); ++it) {
            UIBase* c = it->get();
            if (c->getFormName() != name) continue;
            if (T* t = dynamic_cast<T*>(c)) return t;
            if (!c->getElements().empty()) return dynamic_cast<T*>(c->getElements().front());
        }
        return nullptr;
    }
    // Runs at once; the pop-up operations post it.
    void showBlurEffect(bool on);
    engine::Node* getBlurHolder() const { return blurHolder_; }
    engine::RenderTexture* getBlurShotTexture() const { return blurShot_.get(); }
    engine::RenderTexture* getBlurTexture() const { return blurTarget_.get(); }
    void setShownPopUpLimit(int n) { shownPopUpLimit_ = n; }
    int getShownPopUpLimit() const { return shownPopUpLimit_; }

    // The pop-up containers, oldest first.
    std::vector<engine::RefPtr<UIBase>> popUpFormStack;

    // ---- refresh events ----
    bool registerUIRefreshFunctionWithName(const std::string& event, UIBase* owner, RefreshFunc&& fn);
    void callUIRefreshFunctionsWithName(const std::string& event, bool deferred);
    void removeUIRefreshByNameFunction(UIBase* owner);
    void removeUIRefreshByNameFunction(const std::string& event);
    bool hasUIRefreshFunctionWithName(const std::string& event, UIBase* owner) const;
    bool registerUIRefreshFunction(UIBase* owner, RefreshFunc&& fn);
    void removeUIRefreshFunction(UIBase* owner);
    void callUIRefreshFunctions(bool deferred);
    bool registerSpecialUIRefreshFunction(UIBase* owner, RefreshFunc fn);
    bool registerSpecialUIRefreshFunction(const std::string& form, const std::string& element, RefreshFunc fn);
    void callSpecialUIRefreshFunctions(const std::string& form, const std::string& element);
    void removeSpecialUIRefreshFunction(const std::string& form, const std::string& element);
    void removeAllSpecialUIRefreshFunction() { specialRefresh_.clear(); }

    // ---- skip registries ----
    void registerSkipEnterActionElement(const std::string& form, const std::string& element);
    void registerSkipOutActionElement(const std::string& form, const std::string& element);
    void unRegisterSkipEnterActionElement(const std::string& form, const std::string& element);
    void unRegisterSkipOutActionElement(const std::string& form, const std::string& element);
    bool isElementSkipEnterAction(const std::string& form, const std::string& element) const;
    bool isElementSkipOutAction(const std::string& form, const std::string& element) const;

    // ---- switches ----
    void setIgnoreScrollCheck(bool on);
    bool isIgnoreScrollCheck() const { return ignoreScrollCheck_; }
    int getSingleTouchGuard() const { return singleTouchGuard_; }
    void setSingleTouchGuard(int n) { singleTouchGuard_ = n; }
    int getTouchGroupMask() const { return touchGroupMask_; }
    void setTouchGroupMask(int m) { touchGroupMask_ = m; }
    float getLayoutScaleX() const { return layoutScaleX_; }
    float getLayoutScaleY() const { return layoutScaleY_; }
    // Whether the screen has a notch: asked once through the query (none: no notch).
    bool hasNotch();
    void setNotchQuery(std::function<bool()> query);

    // ---- pre-created elements ----
    void preCreateUI(const std::string& form, const std::string& element, UIBase* ui);
    bool isPreCreateUIExist(const std::string& form, const std::string& element) const;
    UIBase* getPreCreateUI(const std::string& form, const std::string& element) const;
    void clearAllPreCreateUI() { preCreated_.clear(); }

    // ---- the editor actions' view of the manager ----
    UIActionHost& actionHost();
    // Installs actionHost() as the editor actions' UI host.
    void installActionHost();

    // Back to the state of a fresh process: no data, creators, forms or registries (tests).
    void resetForTests();

private:
    void applyShownPopUpRule();
    void postRemoval(UIBase* container);
    void takeBlurShot();

    std::map<int, std::map<std::string, engine::RefPtr<UIBase>>> forms_;
    std::map<int, engine::RefPtr<UIBase>> currentForms_;
    engine::Node* mainLayer_ = nullptr;
    engine::Node* popUpLayer_ = nullptr;
    engine::Node* spareLayer_ = nullptr;
    engine::Node* tutorialLayer_ = nullptr;
    std::weak_ptr<NullClass> layersAlive_;
    std::map<UIBase*, RefreshFunc> plainRefresh_;
    std::map<std::string, std::map<UIBase*, RefreshFunc>> namedRefresh_;
    std::map<std::string, std::map<std::string, RefreshFunc>> specialRefresh_;
    engine::Node* blurHolder_ = nullptr;
    engine::RefPtr<engine::RenderTexture> blurShot_;
    engine::RefPtr<engine::RenderTexture> blurTarget_;
    std::map<std::string, std::map<std::string, int>> skipEnter_;
    std::map<std::string, std::map<std::string, int>> skipOut_;
    bool plainRefreshPending_ = false;
    std::map<std::string, std::map<std::string, engine::RefPtr<UIBase>>> preCreated_;
    int shownPopUpLimit_ = -1;
    bool ignoreScrollCheck_ = false;
    int singleTouchGuard_ = 0;
    int touchGroupMask_ = 1;
    std::unordered_set<std::string> pendingEvents_;
    float layoutScaleX_ = 1.f;
    float layoutScaleY_ = 1.f;
    int notchState_ = -1;
    std::function<bool()> notchQuery_;
    std::map<int, UIControlCreateFunc> controlCreaters_;
    std::map<std::string, std::map<std::string, UICustomControlCreateFunc>> customCreaters_;
    std::set<int> missingTypesLogged_;
    std::vector<std::function<void()>> sceneStartHooks_;
    std::unique_ptr<UIActionHost> actionHost_;
};

// The default widget creators: widget classes add theirs to this table (by source-control type id,
// 0-23) with addUIDefaultCreater; registerUIDefaultCreater hands the table to the manager in id order
// and logs each id of 0-23 that has no class yet.
void addUIDefaultCreater(int type, const char* className, UIManager::UIControlCreateFunc fn);
void registerUIDefaultCreater();
void removeUIDefaultCreater(int type);
// The class names of the 24 source-control types, by id ("" outside 0-23).
const char* uiSourceControlClassName(int type);
constexpr int kUISourceControlTypeCount = 24;

// The creator of a widget class W constructed from (form, control, data): init, autorelease; null
// when init fails.
template <class W>
UIManager::UIControlCreateFunc makeUIControlCreater() {
    return [](const std::string& form, const std::string& control, const UISourceControlData& data) -> UIBase* {
        return engine::createInit(new W(form, control, data), [](W& w) { return w.init(); });
    };
}

// The base of code-backed forms: the constructor of a game form takes the parameters by move and calls
// initWith first; initWith names the object (form name, empty element name), builds the tree (under the
// control of the parameters' type when it has one) and adds the object to the parameters' parent.
class UICustomBase : public CreateSimpleT<UICustomBase, UIBase> {
public:
    UICustomBase() = default;
    explicit UICustomBase(CustomControlCreateFuncParameters&& params) { initWith(std::move(params)); }
    void initWith(CustomControlCreateFuncParameters&& params);
};

// The creator of a game form class T: constructed from the parameters (its constructor calls initWith,
// which adds it to the parent), then init; a form whose init fails is taken out of the parent again.
template <class T>
UIManager::UICustomControlCreateFunc makeUIFormCreater() {
    return [](CustomControlCreateFuncParameters&& params) {
        T* form = new T(std::move(params));
        if (!form->init()) {
            form->removeFromParentAndCleanup(true);
            form->release();
            return;
        }
        form->autorelease();
    };
}

}  // namespace fw
