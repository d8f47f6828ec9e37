#pragma once
// A map button of the side buttons' make (control "or10" of the layout "node_list"), made with a button
// type and a click function. No screen makes one yet.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Node.h"

namespace fw {
class UIBase;
}

namespace qel {

// The kinds of movable map buttons (none are defined yet).
enum MovableBtnType : int32_t {};

class MainMapMovableBtnNode : public engine::Node {
public:
    // Null when the node cannot be initialised.
    static MainMapMovableBtnNode* create(MovableBtnType type, std::function<void()> click);
    ~MainMapMovableBtnNode() override;

    // Builds the control; true also without it.
    virtual bool init(MovableBtnType type, std::function<void()> click);
    // The click runs on a touch end of "bt5"; "bt5" and "or13" play action 0.
    void registerUIControl();
    // Shows the tip "or24" exactly while test() is true, on each `event` (fired once now, queued).
    void registerTipCallback(const std::string& event, std::function<bool()> test);
    int getAniIndex() const { return 0; }

    fw::UIBase* getControl() const { return control_; }
    MovableBtnType getType() const { return type_; }

private:
    MainMapMovableBtnNode() = default;
    fw::UIBase* control_ = nullptr;
    MovableBtnType type_{};
    std::function<void()> click_;
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace qel
