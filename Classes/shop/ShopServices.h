// What payments, ads and the rewarded-video buttons ask of the UI layer: the named event registry that
// the screens register their result functions in, the forms they open by name (the waiting form
// "loading", the tips "tips_2" and "tips_3", the shops "shop" and "gift_4"), the purchase effect, a
// widget's layout rectangle, and the controls of the button nodes (built from another layout, their
// buttons, check boxes and enter actions).
//
// The UI framework installs its functions here when it starts. Until then:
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

struct ShopServices {
    // ---- named events ----
    std::function<void(const std::string& event, engine::Node* owner, std::function<void()> fn)> registerEvent;
    // Runs every function registered under the event, now (each call of a result runs them once).
    std::function<void(const std::string& event)> runEvent;
    std::function<void(engine::Node* owner)> forgetOwner;

    // ---- forms ----
    // Pops up the form of that layout name (no blur); the form, or the first child of its holder; null
    // when it cannot be built.
    std::function<engine::Node*(const std::string& name)> popUpForm;
    // The waiting form's tick-end callback (it runs about 2 s after the form opened, once, and the form
    // closes itself); false when the node is not the waiting form.
    std::function<bool(engine::Node* form, std::function<void()> fn)> setWaitEndCallback;
    // The purchase sound and particle burst.
    std::function<void()> coinEffect;
    // A widget's rectangle from its layout, in design coordinates.
    std::function<engine::Rect(engine::Node* widget)> layoutRect;

    // ---- controls of the button nodes ----
    // Builds control `control` of layout `layout` with its children, as a free widget; null when missing.
    std::function<engine::Node*(const std::string& layout, const std::string& control)> createControl;
    // The element of that name in the tree of root (any depth), looked up with the layout's name; null.
    std::function<engine::Node*(engine::Node* root, const std::string& layout, const std::string& element)> findElement;
    // Whether the widget is a button; makes onTap a button's touch-end callback (false when no button).
    std::function<bool(engine::Node* widget)> isButton;
    std::function<bool(engine::Node* button, std::function<void()> onTap)> setTapCallback;
    // Whether one widget reacts to the player's touches.
    std::function<void(engine::Node* widget, bool enabled)> setUserTouch;
    // Plays the widget's enter action from its layout.
    std::function<void(engine::Node* widget)> runEnterAction;
    // Ticks or clears a check box and adds onChange to its change delegate; false when it is no check box.
    std::function<bool(engine::Node* box, bool checked, std::function<void()> onChange)> bindCheckBox;

    static ShopServices& get();
    // Restores every default, the fallback registry emptied (tests).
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
