// The rewarded-video buttons.
//
// ADWithLoadingBtnNode carries a video button (control "or12" of layout "ad_double": the button "bt2"
// and the waiting look "or9") and never lets the player start a video that is not ready: while the
// platform SDK has none for "freevideo" the button is replaced by the waiting look and the node asks
// again every 5 s, three times at most. The owner's action runs only on a tap made while a video is
// ready. When a video is ready at creation the button can be tapped 0.3 s later.
//
// CheckDoubleADBtnGroupNode carries two buttons ("bt1", "bt2" of control "or9" of layout "node_list")
// and a check box "bt3" that chooses which of the two is offered.
//
// Both are plain engine nodes; their controls are built through ShopServices from the UI data. A missing
// control makes an empty, inert node.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Node.h"

class ADWithLoadingBtnNode : public engine::Node {
public:
    static constexpr const char* kLayout = "ad_double";
    static constexpr const char* kControl = "or12";
    static constexpr const char* kButton = "bt2";
    static constexpr const char* kWaitingLook = "or9";
    static constexpr float kPollSeconds = 5.f;
    static constexpr unsigned char kPollRepeats = 2;  // three polls at most
    static constexpr float kTouchDelaySeconds = 0.3f;

    static ADWithLoadingBtnNode* create(std::function<void()> action);
    bool init(std::function<void()> action);
    // Wires the button and runs the first availability check.
    void initNode();
    // fn at once when a video is ready; otherwise the waiting look and a fresh poll (fn is not kept).
    void checkNet(std::function<void()> fn);

    engine::Node* getControl() const { return control_; }

private:
    bool videoReady() const;
    engine::Node* control_ = nullptr;
    engine::Node* button_ = nullptr;
    std::function<void()> action_;
};

class CheckDoubleADBtnGroupNode : public engine::Node {
public:
    static constexpr const char* kLayout = "node_list";
    static constexpr const char* kControl = "or9";

    static CheckDoubleADBtnGroupNode* create(std::function<void()> a, std::function<void()> b);
    bool init(std::function<void()> a, std::function<void()> b);
    void initNode();
    // "bt1" is offered while the box is clear, "bt2" while it is ticked.
    void changeBtn();
    void setBtnVisible(const std::string& name, bool show);

    engine::Node* getControl() const { return control_; }
    bool isToggleOn() const { return toggleOn_; }

private:
    engine::Node* control_ = nullptr;
    std::function<void()> actionA_;
    std::function<void()> actionB_;
    bool toggleOn_ = false;
};
