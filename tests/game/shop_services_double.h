// What payments, ads and the button nodes ask of the UI layer, as a test sets it: each call goes to the
// function the test set, else to the defaults.
#pragma once

#include <functional>
#include <string>

#include "shop/ShopServices.h"

// Sends each overridden call either to the std::function a test assigned or to the ShopServices
// base with the same arguments. An empty std::function tests false, so a fresh object behaves like
// the base for these calls, and a test can replace one of them and leave the others alone.
// Callbacks passed in are moved on to whichever side takes the call; with a function set, the test
// then holds the callback and decides whether and when it runs.
struct TestShopServices : ShopServices {
    // Assigning nullptr to one of these members brings the base behaviour back for that call.
    std::function<engine::Node*(const std::string&)> popUp;
    std::function<bool(engine::Node*, std::function<void()>)> waitEnd;
    std::function<engine::Rect(engine::Node*)> rect;
    std::function<engine::Node*(const std::string&, const std::string&)> control;
    std::function<bool(engine::Node*)> button;
    std::function<bool(engine::Node*, std::function<void()>)> tap;
    std::function<void(engine::Node*, bool)> touch;
    std::function<void(engine::Node*)> enter;
    std::function<bool(engine::Node*, bool, std::function<void()>)> checkBox;

    engine::Node* popUpForm(const std::string& name) override {
        return popUp ? popUp(name) : ShopServices::popUpForm(name);
    }
    bool setWaitEndCallback(engine::Node* form, std::function<void()> fn) override {
        // The conditional operator evaluates one branch, so fn is moved from once although
        // std::move is written twice.
        return waitEnd ? waitEnd(form, std::move(fn)) : ShopServices::setWaitEndCallback(form, std::move(fn));
    }
    engine::Rect layoutRect(engine::Node* widget) override {
        return rect ? rect(widget) : ShopServices::layoutRect(widget);
    }
    engine::Node* createControl(const std::string& layout, const std::string& name) override {
        return control ? control(layout, name) : ShopServices::createControl(layout, name);
    }
    bool isButton(engine::Node* widget) override { return button ? button(widget) : ShopServices::isButton(widget); }
    bool setTapCallback(engine::Node* widget, std::function<void()> onTap) override {
        return tap ? tap(widget, std::move(onTap)) : ShopServices::setTapCallback(widget, std::move(onTap));
    }
    void setUserTouch(engine::Node* widget, bool enabled) override {
        if (touch)
            touch(widget, enabled);
        else
            ShopServices::setUserTouch(widget, enabled);
    }
    void runEnterAction(engine::Node* widget) override {
        if (enter)
            enter(widget);
        else
            ShopServices::runEnterAction(widget);
    }
    bool bindCheckBox(engine::Node* box, bool checked, std::function<void()> onChange) override {
        return checkBox ? checkBox(box, checked, std::move(onChange))
                        : ShopServices::bindCheckBox(box, checked, std::move(onChange));
    }
};
