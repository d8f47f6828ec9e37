#pragma once
// The lucky wheel: a disc of reward slots ("or41" of the layout "win_coin") that spins to a slot chosen in
// advance and hands that slot's entry to the caller. The entries are the wheel table (runtime index 14);
// the table is built from the editor data on first use when nobody registered it.
//
// The first spin of a player stops on entry 3 and the second on entry 5 (when the wheel holds them);
// later spins draw a slot by the entries' weights. A wheel with no entries, or with no positive weight
// when a weighted draw is due, draws nothing: it does not spin and hands out nothing.
#include <cstdint>
#include <functional>
#include <vector>

#include "data/rundata/RDTurntableData.h"
#include "engine/core/Node.h"

namespace engine {
class Sprite;
}
namespace fw {
class UIBase;
}

namespace qel {

class Turntable : public engine::Node {
public:
    static constexpr const char* kLayout = "win_coin";
    static constexpr int kIdleAction = 176;

    // The wheel, or null when the engine node cannot be initialised.
    static Turntable* create();
    ~Turntable() override;

    bool init() override;
    void initTurntable();

    // Spins; 0.1 s after the wheel stops, done gets the winning entry. False (no spin) when the wheel
    // has nothing to draw.
    bool turnOn(std::function<void(const WinCoinTurntableItem&)> done);
    // The spin itself; done runs when the wheel stops. False (no spin) when nothing can be drawn.
    bool runTurntable(std::function<void()> done);
    // The slot the next spin stops at, or -1 when nothing can be drawn.
    int getLoc() const;

    int slotCount() const { return _slotCount; }
    int slotAngle() const { return _slotAngle; }
    int targetSlot() const { return _targetSlot; }
    int spinAngle() const { return _spinAngle; }
    const std::vector<int32_t>& slotOrder() const { return _slotOrder; }
    const std::vector<int32_t>& weightedSlots() const { return _weightedSlots; }
    const std::vector<WinCoinTurntableItem>& entries() const { return _entries; }
    engine::Node* disc() const { return _disc; }
    // The highlight of a slot (null out of range).
    engine::Sprite* slotShadow(int slot) const;
    // The slot that holds an entry index, or -1.
    int slotOfEntry(int entry) const;

private:
    Turntable();
    void stopStep(const std::function<void()>& done);

    int8_t _minTurns = 6;
    int8_t _maxTurns = 9;
    int8_t _slotCount = 8;
    int32_t _slotAngle = 45;
    int32_t _edgeMargin = 5;
    int32_t _spinAngle = 0;
    int32_t _targetSlot = 0;
    std::vector<WinCoinTurntableItem> _entries;
    std::vector<int32_t> _slotOrder;
    std::vector<int32_t> _weightedSlots;
    // Children of this node (through "or41"): they live as long as the wheel.
    fw::UIBase* _wheelControl = nullptr;
    engine::Node* _disc = nullptr;
    fw::UIBase* _light = nullptr;
    std::vector<engine::Sprite*> _slotShadows;
    bool _spinning = false;
};

}  // namespace qel
