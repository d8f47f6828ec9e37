// What payments, ads and the rewarded-video buttons ask of the UI layer: the named event registry that
// the screens register their result functions in, the forms they open by name (the waiting form
// "loading", the tips "tips_2" and "tips_3", the shops "shop" and "gift_4"), the purchase effect, a
// widget's layout rectangle, and the controls of the button nodes (built from another layout, their
// buttons, check boxes and enter actions).
//
// The UI framework installs its implementation when it starts (install). Until then, the defaults:
// - events go to a small registry of this file: one function per owner and event (a second
//   registration replaces the first); forgetOwner drops an owner's functions (the UI framework drops
//   them itself when the owner leaves the scene);
// - no form opens (popUpForm gives null), no control is built, nothing is a button or a check box,
//   the purchase effect does nothing;
// - elements are found by engine node name at any depth, a layout rectangle is the node's bounding box.
// GL thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

class ShopServices {
public:
    virtual ~ShopServices() = default;
    // ---- named events ----
    virtual void registerEvent(const std::string& event, engine::Node* owner, std::function<void()> fn);
    // Runs every function registered under the event, now (each call of a result runs them once).
    virtual void runEvent(const std::string& event);
    virtual void forgetOwner(engine::Node* owner);
    // ---- forms ----
    // Pops up the form of that layout name (no blur); the form, or the first child of its holder; null
    // when it cannot be built.
    virtual engine::Node* popUpForm(const std::string& name) { return nullptr; }
    // The waiting form's tick-end callback (it runs about 2 s after the form opened, once, and the form
    // closes itself); false when the node is not the waiting form.
    virtual bool setWaitEndCallback(engine::Node* form, std::function<void()> fn) { return false; }
    // The purchase sound and particle burst.
    virtual void coinEffect() {}
    // A widget's rectangle from its layout, in design coordinates.
    virtual engine::Rect layoutRect(engine::Node* widget);
    // ---- controls of the button nodes ----
    // Builds control `control` of layout `layout` with its children, as a free widget; null when missing.
    virtual engine::Node* createControl(const std::string& layout, const std::string& control) { return nullptr; }
    // The element of that name in the tree of root (any depth), looked up with the layout's name; null.
    virtual engine::Node* findElement(engine::Node* root, const std::string& layout, const std::string& element);
    // Whether the widget is a button; makes onTap a button's touch-end callback (false when no button).
    virtual bool isButton(engine::Node* widget) { return false; }
    virtual bool setTapCallback(engine::Node* button, std::function<void()> onTap) { return false; }
    // Whether one widget reacts to the player's touches.
    virtual void setUserTouch(engine::Node* widget, bool enabled) {}
    // Plays the widget's enter action from its layout.
    virtual void runEnterAction(engine::Node* widget) {}
    // Ticks or clears a check box and adds onChange to its change delegate; false when it is no check box.
    virtual bool bindCheckBox(engine::Node* box, bool checked, std::function<void()> onChange) { return false; }

    // The installed services, or the defaults above.
    static ShopServices& get();
    // Not owned; null restores the defaults.
    static void install(ShopServices* services);
    // Whether services other than the defaults are installed.
    static bool installed();
    // Restores the defaults, the fallback registry emptied (tests).
    static void reset();
};

// The common UI tools the button nodes use, on the functions above.
namespace shopui {

// While show: the named button is hidden and takes no touches, the tips element is shown and runs its
// enter action; otherwise the reverse. A missing element is skipped.
void showLoadingTips(engine::Node* control, const std::string& layout, const std::string& button,
                     const std::string& tips, bool show);

// Replaces the node's schedule "checknet" by one that calls check every interval seconds, repeat + 1
// times at most (the first call one interval after the start), and stops at the first true result.
void runCheckNetSchedule(engine::Node* node, std::function<bool()> check, float interval, unsigned char repeat);

}  // namespace shopui
