#pragma once
// The records of "gameaction.bin": the action types with their parameter schemas, the action trees and
// the numbered control actions (an optional start state for the node plus an optional tree).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace fw {

// An action number: the index of a control action in "gameaction.bin". -1 is the invalid value.
enum class GameActionID : int { InvalidValue = -1 };

// One action type of the editor. Its position in the file's list is the type number.
struct SourceActionType {
    // How one parameter slot is stored in the file (16-bit in the file) and which value pool keeps it.
    enum BaseElementType : int16_t {
        Int32 = 1,       // big-endian int32 -> integers
        Int16 = 2,       // big-endian int16, sign-extended -> integers
        Float = 3,       // big-endian int32 v -> floats, v / 100
        Point = 4,       // two int32 -> 2-D vectors, as they are
        PointFloat = 5,  // two int32 -> 2-D vectors, each / 100
        Point3 = 6,      // three int32 -> 3-D vectors, as they are
        String = 7,      // length-prefixed UTF-8 -> strings
    };
    std::string name;                           // the editor's name; nothing reads it after loading
    std::vector<BaseElementType> elementTypes;  // one per slot; values outside 1..7 read nothing
};

// The pool a slot's value lives in, kept per slot so that a builder that expects another kind of value
// gets the default instead of another pool's entry.
enum class ActionSlotPool : uint8_t { None = 0, Int, Float, Vec2, Vec3, String };

// The pool of an element type (None for a value outside 1..7).
ActionSlotPool poolOfElementType(int elementType);
const char* actionSlotPoolName(ActionSlotPool pool);

// One node of an action tree.
struct ActionData {
    int32_t actionType = -1;  // -1: no action
    bool hasAction = false;   // set on the root of a control action whose tree is present
    // Per slot: the index of its value in its pool. A slot that read nothing holds 0 (and pool None).
    // Slots past the type's schema never hold a value; of those only the first kKeptSlots are kept (a
    // builder reads at most 12 slots), so a huge slot count costs no memory. slotIndex/slotPool answer
    // for every slot number.
    std::vector<int32_t> dataIndexes;
    std::vector<ActionSlotPool> slotPools;  // parallel to dataIndexes
    std::vector<ActionData> childActions;

    static constexpr size_t kKeptSlots = 32;
    int32_t slotIndex(size_t k) const { return k < dataIndexes.size() ? dataIndexes[k] : 0; }
    ActionSlotPool slotPool(size_t k) const { return k < slotPools.size() ? slotPools[k] : ActionSlotPool::None; }
};

// One numbered entry of the file.
struct ControlActionData {
    bool hasInitData = false;
    engine::Vec2 position;                  // an offset added to the node's position
    float scaleX = 1.f, scaleY = 1.f;
    engine::Vec3 rotation3D;                // degrees about x, y, z
    engine::Color4B color{255, 255, 255, 255};
    ActionData actionData;
};

}  // namespace fw
