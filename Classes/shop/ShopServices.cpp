#include "shop/ShopServices.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Node.h"

namespace {

// The registry used until the UI framework installs its own.
struct Registry {
    std::map<std::string, std::vector<std::pair<engine::Node*, std::function<void()>>>> byEvent;
};

engine::Node* findByName(engine::Node* root, const std::string& name) {
    if (!root) return nullptr;
    for (engine::Node* child : root->getChildren()) {
        if (child->getName() == name) return child;
    }
    for (engine::Node* child : root->getChildren()) {
        if (engine::Node* found = findByName(child, name)) return found;
    }
    return nullptr;
}

void install(ShopServices& s) {
    s = ShopServices();
    auto reg = std::make_shared<Registry>();
    s.registerEvent = [reg](const std::string& event, engine::Node* owner, std::function<void()> fn) {
        auto& list = reg->byEvent[event];
        for (auto& entry : list) {
            if (entry.first == owner) {
                entry.second = std::move(fn);
                return;
            }
        }
        list.emplace_back(owner, std::move(fn));
    };
    s.runEvent = [reg](const std::string& event) {
        auto it = reg->byEvent.find(event);
        if (it == reg->byEvent.end()) return;
        // A copy: a function may register, replace or forget while the event runs.
        const auto list = it->second;
        for (const auto& entry : list) {
            if (entry.second) entry.second();
        }
    };
    s.forgetOwner = [reg](engine::Node* owner) {
        for (auto& [event, list] : reg->byEvent) {
            for (auto it = list.begin(); it != list.end();) it = it->first == owner ? list.erase(it) : it + 1;
        }
    };
    s.popUpForm = [](const std::string&) -> engine::Node* { return nullptr; };
    s.setWaitEndCallback = [](engine::Node*, std::function<void()>) { return false; };
    s.coinEffect = [] {};
    s.layoutRect = [](engine::Node* n) { return n ? n->getBoundingBox() : engine::Rect(); };
    s.createControl = [](const std::string&, const std::string&) -> engine::Node* { return nullptr; };
    s.findElement = [](engine::Node* root, const std::string&, const std::string& name) { return findByName(root, name); };
    s.isButton = [](engine::Node*) { return false; };
    s.setTapCallback = [](engine::Node*, std::function<void()>) { return false; };
    s.setUserTouch = [](engine::Node*, bool) {};
    s.runEnterAction = [](engine::Node*) {};
    s.bindCheckBox = [](engine::Node*, bool, std::function<void()>) { return false; };
}

}  // namespace

ShopServices& ShopServices::get() {
    static ShopServices* s = [] {
        auto* p = new ShopServices();
        install(*p);
        return p;
    }();
    return *s;
}

void ShopServices::reset() { install(get()); }

namespace shopui {

void showLoadingTips(engine::Node* control, const std::string& layout, const std::string& button,
                     const std::string& tips, bool show) {
    if (!control) return;
    ShopServices& ui = ShopServices::get();
    if (engine::Node* b = ui.findElement(control, layout, button)) {
        b->setVisible(!show);
        ui.setUserTouch(b, !show);
    }
    if (engine::Node* t = ui.findElement(control, layout, tips)) {
        t->setVisible(show);
        if (show) ui.runEnterAction(t);
    }
}

void runCheckNetSchedule(engine::Node* node, std::function<bool()> check, float interval, unsigned char repeat) {
    if (!node || !check) return;
    static const std::string kKey = "checknet";
    node->unschedule(kKey);
    // The node is the timer's target: the timer ends with it.
    node->schedule(
        [node, check = std::move(check)](float) {
            if (check()) node->unschedule(kKey);
        },
        interval, repeat, interval, kKey);
}

}  // namespace shopui
