#pragma once
// The data-driven actions of the game: "gameaction.bin" read once at start-up, and the engine action of
// an action number built on its first request, cached, and handed out as fresh clones.
//
// File layout (big-endian, strings as an int16 byte length and UTF-8 bytes):
//   int16 type count; per type: string name, int16 element count, that many int16 element types;
//   int16 control action count; per control action:
//     int8 hasInit (1: a start state follows: int32 x, int32 y, int32 scaleX x100, int32 scaleY x100,
//       int16 rotation x, y, z in degrees, uint32 colour ARGB);
//     int16 hasAction (1: an action node follows).
//   Action node: int16 type (negative: the node ends here); int16 slot count n; the slot values by the
//   type's schema (slot i < element count with an element type 1..7; nothing otherwise); int16 child
//   count; the children.
// Counts of 0 or less mean none.
//
// Reading is all-or-nothing: a truncated file, a count of records that cannot fit in the bytes left, or a
// tree nested deeper than kMaxTreeDepth is a logged load failure that leaves the manager empty. A node
// whose type is past the list of types has no schema: it stores no slot values (only its slot count, then
// its children are read).
//
// Parameter values are interned into five pools (integers, floats, 2-D and 3-D vectors, strings): each
// distinct value once, numbered from 0 in the order of first appearance; nodes keep pool indices.
//
// GL thread only. Reached through TavoActionDataManager::getInstance() (built on first use, destroyed at
// exit).
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "qelCore/action/ActionData.h"

namespace engine {
class Node;
}

namespace fw {

class InputStream;

class TavoActionDataManager {
public:
    // A builder: the node and the actions built from its children (null results left out), in child
    // order; returns an autoreleased action or null for no action.
    using ActionCreaterFunc = std::function<engine::FiniteTimeAction*(
        const ActionData& node, const engine::RefVector<engine::FiniteTimeAction>& children)>;
    // Takes the built action and returns what is run instead (the action with a call appended, the
    // action inside a larger one, ...).
    using ActionWrapFunc = std::function<engine::FiniteTimeAction*(engine::FiniteTimeAction*)>;

    static constexpr int kMaxTreeDepth = 64;

    static TavoActionDataManager& getInstance();

    // Reads the file (through the file layer). False, logged "LoadFile :<file> Failed!" with the reason,
    // when it is missing, empty or damaged; the manager is then empty. Replaces what was loaded before
    // (and empties the action cache).
    bool initWithFile(const std::string& file);
    // The same over bytes in memory; name is used in the messages.
    bool initWithData(const unsigned char* data, size_t size, const std::string& name = "gameaction.bin");
    // Reads one action node and its subtree at the stream's position into node (pools interned). False
    // when the stream ran out, a count cannot fit in the bytes left or the tree is too deep.
    bool readActionData(InputStream& stream, ActionData& node);

    // Files the builder of an action type; a second registration replaces the first. An empty function
    // removes the type's builder.
    void registActionCreaterFunc(int type, ActionCreaterFunc func);
    bool hasActionCreaterFunc(int type) const { return createrFuncs_.count(type) != 0; }

    // Pool lookups by index; the pool's default (0, 0, zero vector, empty string) for an index it lacks.
    int getIntDataByFindIndex(int index) const;
    float getFloatDataByFindIndex(int index) const;
    const engine::Vec2& getVec2DataByFindIndex(int index) const;
    const engine::Vec3& getVec3DataByFindIndex(int index) const;
    const std::string& getStringDataByFindIndex(int index) const;

    // Slot k of a node as the kind a builder expects. A slot that holds another kind of value (the
    // file's schema and the builder disagree) gives the default and a logged warning; a slot that holds
    // nothing gives the default.
    int getIntSlot(const ActionData& node, size_t k) const;
    float getFloatSlot(const ActionData& node, size_t k) const;
    const engine::Vec2& getVec2Slot(const ActionData& node, size_t k) const;
    const engine::Vec3& getVec3Slot(const ActionData& node, size_t k) const;
    const std::string& getStringSlot(const ActionData& node, size_t k) const;

    // Builds a fresh action from a tree (autoreleased), or null: children first (nulls dropped), then the
    // builder of the node's type; a type without a builder gives null.
    engine::FiniteTimeAction* createGameActionBy(const ActionData& node);
    // A fresh clone of the action of control action `number`, built and cached on the first request;
    // null for a number outside the table, a control action without a tree, or a tree that builds nothing
    // (nothing is cached then).
    engine::FiniteTimeAction* getGameActionBy(int number);
    // The same; logs "InvalidValue Used" for the invalid id.
    engine::FiniteTimeAction* getGameActionBy(GameActionID id);

    // Applies the control action's start state to the node: position += offset, colour, opacity, scale,
    // 3-D rotation. False, without effect, for a null node, a number outside the table or no start state.
    bool setInitDataTo(engine::Node* node, int number);
    // Start state, then a clone of the action run on the node (tag set when tag >= 0). Nothing for a null
    // node or a number outside the table; only the start state when the number builds no action.
    void runActionByNode(engine::Node* node, int number, int tag = -1);
    // The same, running wrap(action) instead when wrap is set. When the number builds no action the wrap
    // is not called (it never gets a null action) and nothing runs; when the wrap returns null nothing
    // runs. The tag goes on what the wrap returned.
    void runActionByNodeBy(engine::Node* node, int number, const ActionWrapFunc& wrap, int tag = -1);

    int getControlActionCount() const { return static_cast<int>(controlActions_.size()); }
    const ControlActionData* getControlAction(int number) const;
    const std::vector<SourceActionType>& getSourceActionTypes() const { return sourceActionTypes_; }
    size_t getIntPoolSize() const { return intDatas_.size(); }
    size_t getFloatPoolSize() const { return floatDatas_.size(); }
    size_t getVec2PoolSize() const { return vec2Datas_.size(); }
    size_t getVec3PoolSize() const { return vec3Datas_.size(); }
    size_t getStringPoolSize() const { return stringDatas_.size(); }
    size_t getCachedActionCount() const { return gameActionCache_.size(); }
    // The cached (never run) action of a number, or null; for tests and tools.
    engine::FiniteTimeAction* getCachedAction(int number) const;

    // Empties everything: types, control actions, pools, cache (builders stay registered).
    void clear();

private:
    TavoActionDataManager() = default;
    ~TavoActionDataManager() = default;
    TavoActionDataManager(const TavoActionDataManager&) = delete;
    TavoActionDataManager& operator=(const TavoActionDataManager&) = delete;

    struct Reader;
    struct Vec2Less {
        bool operator()(const engine::Vec2& a, const engine::Vec2& b) const {
            return std::tie(a.x, a.y) < std::tie(b.x, b.y);
        }
    };
    struct Vec3Less {
        bool operator()(const engine::Vec3& a, const engine::Vec3& b) const {
            return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
        }
    };
    void clearMergeLookups();
    bool slotHolds(const ActionData& node, size_t k, ActionSlotPool wanted) const;

    std::map<int, ActionCreaterFunc> createrFuncs_;
    std::vector<SourceActionType> sourceActionTypes_;
    std::vector<ControlActionData> controlActions_;
    std::vector<int32_t> intDatas_;
    std::vector<std::string> stringDatas_;
    std::vector<float> floatDatas_;
    std::vector<engine::Vec2> vec2Datas_;
    std::vector<engine::Vec3> vec3Datas_;
    // Value -> index, used while reading.
    std::map<int32_t, int> intLookup_;
    std::map<std::string, int> stringLookup_;
    std::map<float, int> floatLookup_;
    std::map<engine::Vec2, int, Vec2Less> vec2Lookup_;
    std::map<engine::Vec3, int, Vec3Less> vec3Lookup_;
    std::map<int, engine::RefPtr<engine::FiniteTimeAction>> gameActionCache_;
};

}  // namespace fw
