/*
 * Keeps one pointer to the UI implementation in use and falls back on a static default object
 * while that pointer is null. The default's event functions live in a single registry, a list of
 * owner and function pairs under each event name, so registering, running and forgetting work on
 * the same lists. showLoadingTips reaches its widgets through get(), so it follows whichever
 * implementation is installed at the call.
 */
#include "shop/ShopServices.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Node.h"

namespace {

// The registry of the defaults (the UI framework's services keep it for owners that are no UI element).
struct Registry {
    std::map<std::string, std::vector<std::pair<engine::Node*, std::function<void()>>>> byEvent;
};

engine::Node* findByName(engine::Node* root, const std::string& name) {
    if (!root) return nullptr;
    // Direct children are compared before any subtree is entered, and root itself is not compared.
    // Below that the search goes depth first: with children A and B, a match two levels under A is
    // returned before one directly under B.
    for (engine::Node* child : root->getChildren()) {
        if (child->getName() == name) return child;
    }
    for (engine::Node* child : root->getChildren()) {
        if (engine::Node* found = findByName(child, name)) return found;
    }
    return nullptr;
}

Registry& registry() {
    // Made with new and not deleted, so the registry is still there for static objects that call
    // in while the program exits.
    static auto* r = new Registry();
    return *r;
}

ShopServices*& installedServices() {
    static ShopServices* s = nullptr;
    return s;
}

}  // namespace

void ShopServices::registerEvent(const std::string& event, engine::Node* owner, std::function<void()> fn) {
    auto& list = registry().byEvent[event];
    for (auto& entry : list) {
        if (entry.first == owner) {
            entry.second = std::move(fn);
            return;
        }
    }
    list.emplace_back(owner, std::move(fn));
}

void ShopServices::runEvent(const std::string& event) {
    // find is used here because operator[] would add an empty list for an event that nobody
    // registered.
    auto it = registry().byEvent.find(event);
    if (it == registry().byEvent.end()) return;
    // A copy: a function may register, replace or forget while the event runs.
    const auto list = it->second;
    for (const auto& entry : list) {
        if (entry.second) entry.second();
    }
}

void ShopServices::forgetOwner(engine::Node* owner) {
    for (auto& [event, list] : registry().byEvent) {
        // erase gives the iterator after the removed entry, so the loop steps on by itself only
        // when it keeps one.
        for (auto it = list.begin(); it != list.end();) it = it->first == owner ? list.erase(it) : it + 1;
    }
}

engine::Rect ShopServices::layoutRect(engine::Node* n) { return n ? n->getBoundingBox() : engine::Rect(); }

engine::Node* ShopServices::findElement(engine::Node* root, const std::string&, const std::string& name) {
    return findByName(root, name);
}

ShopServices& ShopServices::get() {
    static ShopServices defaults;
    // The pointer is read at each call, so a later install takes effect without callers fetching
    // anything anew, unless they kept the reference.
    ShopServices* s = installedServices();
    return s ? *s : defaults;
}

void ShopServices::install(ShopServices* services) { installedServices() = services; }

bool ShopServices::installed() { return installedServices() != nullptr; }

void ShopServices::reset() {
    install(nullptr);
    registry().byEvent.clear();
}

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
    // With an interval of 2 and a repeat of 4, the checks come at 2, 4, 6, 8 and 10 seconds,
    // unless one returns true earlier.
    node->unschedule(kKey);
    // The node is the timer's target: the timer ends with it.
    node->schedule(
        [node, check = std::move(check)](float) {
            if (check()) node->unschedule(kKey);
        },
        interval, repeat, interval, kKey);
}

}  // namespace shopui
