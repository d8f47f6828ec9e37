#pragma once
// EnergyTimerNode: the small energy widget the home screen, the level entry screen, the level-failed
// form and the energy shop embed. It is the control "or98" of the layout "map_b":
//   "tb7"  energy count           "or99"  unlimited-energy mark     "tb9"  full-energy text
//   "bt8"  buy hint (no action)   "or100" shown in place of the hint "tb8"  countdown text
// It follows the energy clock through "UpdateEnergyUI" (the display) and "RefreshEnergyTTF" (the
// countdown text); both belong to the control and end when it leaves the scene.
#include <memory>

#include "engine/core/Node.h"

namespace fw {
class UIBase;
}

class EnergyTimerNode : public engine::Node {
public:
    static constexpr const char* kLayout = "map_b";
    static constexpr const char* kControl = "or98";

    // What the widget shows for an energy state.
    struct Visibility {
        bool count = false;      // "tb7"
        bool unlimited = false;  // "or99"
        bool full = false;       // "tb9"
        bool buyHint = false;    // "bt8" (shown and touchable together)
        bool noHint = false;     // "or100"
        bool countdown = false;  // "tb8"
    };
    static Visibility visibilityFor(int energy, bool unlimited, bool buyHintAllowed);

    // A widget (autoreleased), or null when the engine node cannot be made. Without the layout's
    // control the node stands empty.
    static EnergyTimerNode* create(bool buyHintAllowed);
    ~EnergyTimerNode() override;

    bool init(bool buyHintAllowed);
    // Shows the current state at once, then registers the two refresh events (on the next tick, so a
    // widget that never reaches the scene leaves nothing behind) and fires "UpdateEnergyUI".
    void initUI();
    // The energy display ("UpdateEnergyUI").
    void refreshEnergy();
    // "tb8" = the energy clock's countdown text ("RefreshEnergyTTF").
    void refreshCountdown();

    fw::UIBase* getControl() const { return _control; }
    bool isBuyHintAllowed() const { return _buyHintAllowed; }

private:
    fw::UIBase* _control = nullptr;  // a child of this node: lives as long as the node
    bool _buyHintAllowed = false;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};
