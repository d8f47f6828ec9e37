/*
 * Parses the binary action table into types, control actions and value pools, then turns control
 * action trees into engine actions on demand. During a load the nested Reader writes straight into
 * the manager's containers, types first, because a node's slots are decoded by its type's schema.
 * Builders are registered from outside and belong in place before numbers are requested, since a
 * tree built without one of them is cached with that part left out. They fetch their parameters
 * through the typed slot getters, which check the pool kind recorded at load time. Running an
 * action applies the start state first, then plays a clone of the cached action.
 */
#include "qelCore/action/TavoActionDataManager.h"

#include <algorithm>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "qelCore/base/InputStream.h"

namespace fw {

namespace {

// The getters return references, so their defaults need objects that outlive the call; these serve
// both an index outside its pool and a slot of another kind.
const std::string kEmptyString;
const engine::Vec2 kZeroVec2;
const engine::Vec3 kZeroVec3;

// Fewest bytes a record takes in the file, to refuse counts that the bytes left cannot hold.
constexpr uint64_t kMinTypeBytes = 4;     // name length + element count
constexpr uint64_t kMinElementBytes = 2;  // one element type
constexpr uint64_t kMinControlBytes = 3;  // hasInit + hasAction
constexpr uint64_t kMinNodeBytes = 2;     // a node with a negative type

}  // namespace

// Has to agree with Reader::slot(), which picks the pool a value is interned into: a new element
// type needs a case in both. The two integer widths share one pool, as do the two point encodings.
// Types that map to None take no bytes in slot().
ActionSlotPool poolOfElementType(int elementType) {
    switch (elementType) {
        case SourceActionType::Int32:
        case SourceActionType::Int16: return ActionSlotPool::Int;
        case SourceActionType::Float: return ActionSlotPool::Float;
        case SourceActionType::Point:
        case SourceActionType::PointFloat: return ActionSlotPool::Vec2;
        case SourceActionType::Point3: return ActionSlotPool::Vec3;
        case SourceActionType::String: return ActionSlotPool::String;
        default: return ActionSlotPool::None;
    }
}

// The phrases complete the warning in slotHolds(), as in "holds a float where an integer is read".
const char* actionSlotPoolName(ActionSlotPool pool) {
    switch (pool) {
        case ActionSlotPool::None: return "nothing";
        case ActionSlotPool::Int: return "an integer";
        case ActionSlotPool::Float: return "a float";
        case ActionSlotPool::Vec2: return "a 2-D vector";
        case ActionSlotPool::Vec3: return "a 3-D vector";
        case ActionSlotPool::String: return "a string";
    }
    return "?";
}

TavoActionDataManager& TavoActionDataManager::getInstance() {
    static TavoActionDataManager instance;
    return instance;
}

// One pass over a file; the reason of the first failure is kept for the log line.
struct TavoActionDataManager::Reader {
    TavoActionDataManager& m;
    InputStream& in;
    std::string error;

    // Where a failure keeps its reason: only the first one is kept.
    std::string* keep() { return error.empty() ? &error : nullptr; }
    // Gives true while the stream is still good and false once it has failed, so callers test
    // !truncated() to stop. One call after several reads covers them all, as long as in.failed()
    // stays set after the first short read.
    bool truncated() {
        return in.failed()
                   ? GD_FAIL_KEEP("action data", keep(), "the file ends early (at byte %lu)", in.size())
                   : true;
    }
    // A count read as int16: 0 or less is none; more records than the bytes left can hold is an error.
    // The file's own counts (types, control actions) are never negative in an editor file: there a
    // negative count is noise and refuses the file.
    bool count(const char* what, uint64_t minBytes, int& out, bool negativeRefused = false) {
        const int16_t n = in.ReadJInt16();
        if (!truncated()) return false;
        if (n < 0 && negativeRefused)
            return GD_FAIL_KEEP("action data", keep(), "%s count %d at byte %lu is negative", what, int(n),
                                in.tell() - 2);
        out = n > 0 ? n : 0;
        // Checked before callers resize their vectors, so a damaged count cannot cause a huge
        // allocation. With 3 bytes as the least for a control action, a count of 300 needs 900
        // bytes left. The product is 64-bit and cannot overflow with an int16 count. The messages
        // use tell() - 2 to point at the count itself, which has been read by then.
        if (static_cast<uint64_t>(out) * minBytes > in.remaining())
            return GD_FAIL_KEEP("action data", keep(),
                                "%s count %d at byte %lu does not fit in the %lu bytes left", what, out,
                                in.tell() - 2, in.remaining());
        return true;
    }

    // Returns the index of an equal value already in the lookup, or appends v and returns its new
    // index. Reading 5, 9, 5 into an empty pool gives 0, 1, 0. The lookup and the pool have to be
    // cleared together when a load starts, or old indices would point into the new pool.
    template <class T, class Lookup>
    static int intern(std::vector<T>& pool, Lookup& lookup, const T& v) {
        auto it = lookup.find(v);
        if (it != lookup.end()) return it->second;
        const int index = static_cast<int>(pool.size());
        lookup.emplace(v, index);
        pool.push_back(v);
        return index;
    }

    // Reads one slot value of the element type; returns its pool index (0 when it reads nothing).
    int slot(int elementType) {
        switch (elementType) {
            case SourceActionType::Int32: return intern(m.intDatas_, m.intLookup_, in.ReadJInt32());
            // Widened so that both integer types share the pool: 7 stored as Int16 and 7 stored as
            // Int32 get the same index.
            case SourceActionType::Int16: return intern(m.intDatas_, m.intLookup_, int32_t(in.ReadJInt16()));
            case SourceActionType::Float:
                // Stored in hundredths: 250 in the file becomes 2.5.
                return intern(m.floatDatas_, m.floatLookup_, static_cast<float>(in.ReadJInt32()) / 100.f);
            case SourceActionType::Point: {
                // Read into named variables because C++ does not fix the order in which function
                // arguments are evaluated; reading inside the Vec2 call could swap x and y.
                // Separate declarators are evaluated left to right.
                const int32_t x = in.ReadJInt32(), y = in.ReadJInt32();
                return intern(m.vec2Datas_, m.vec2Lookup_, engine::Vec2(float(x), float(y)));
            }
            case SourceActionType::PointFloat: {
                const int32_t x = in.ReadJInt32(), y = in.ReadJInt32();
                // Both coordinates are in hundredths, unlike Point above: a stored pair 150, -50
                // gives (1.5, -0.5), where Point would give (150, -50).
                return intern(m.vec2Datas_, m.vec2Lookup_, engine::Vec2(float(x) / 100.f, float(y) / 100.f));
            }
            case SourceActionType::Point3: {
                const int32_t x = in.ReadJInt32(), y = in.ReadJInt32(), z = in.ReadJInt32();
                return intern(m.vec3Datas_, m.vec3Lookup_, engine::Vec3(float(x), float(y), float(z)));
            }
            case SourceActionType::String: return intern(m.stringDatas_, m.stringLookup_, in.ReadStringUTF8());
            default: return 0;
        }
    }

    // Reads a node and its subtree depth first, in file order; the root is depth 1. The depth is
    // tested before anything is read, which bounds the recursion on a damaged file: level 64 is
    // accepted, level 65 refused. On false, out may be partly filled.
    bool node(ActionData& out, int depth) {
        if (depth > kMaxTreeDepth)
            return GD_FAIL_KEEP("action data", keep(),
                                "an action tree is nested deeper than %d levels (at byte %lu)", kMaxTreeDepth,
                                in.tell());
        out.actionType = in.ReadJInt16();
        if (!truncated()) return false;
        // A negative type is a complete node of two bytes: no slot count or child count follows,
        // so reading on would take bytes of the next record.
        if (out.actionType < 0) return true;
        int16_t n = in.ReadJInt16();
        if (!truncated()) return false;
        const size_t slots = n > 0 ? static_cast<size_t>(n) : 0;
        // A type past the list has no schema: none of its slots is stored.
        static const std::vector<SourceActionType::BaseElementType> kNoSchema;
        const auto& schema = static_cast<size_t>(out.actionType) < m.sourceActionTypes_.size()
                                 ? m.sourceActionTypes_[static_cast<size_t>(out.actionType)].elementTypes
                                 : kNoSchema;
        const size_t kept = std::min(slots, ActionData::kKeptSlots);
        out.dataIndexes.assign(kept, 0);
        // Index 0 is also the index of a pool's first value, so the pool kind None is what marks a
        // slot as holding nothing.
        out.slotPools.assign(kept, ActionSlotPool::None);
        // Only slots covered by the schema have bytes in the file. With a slot count of 5 and a
        // schema of 3 elements, three values are read and the other two slots stay None.
        const size_t stored = std::min(slots, schema.size());
        for (size_t i = 0; i < stored; ++i) {
            const int index = slot(schema[i]);
            if (!truncated()) return false;
            // Slots past kKeptSlots are still decoded, because their bytes must be consumed to
            // reach the child count; only their index is dropped.
            if (i < kept) {
                out.dataIndexes[i] = index;
                out.slotPools[i] = poolOfElementType(schema[i]);
            }
        }
        int children = 0;
        if (!count("child", kMinNodeBytes, children)) return false;
        // Sized once before the loop, so the references to the children stay valid while their own
        // subtrees are read.
        out.childActions.resize(static_cast<size_t>(children));
        for (ActionData& child : out.childActions)
            if (!node(child, depth + 1)) return false;
        return true;
    }

    // Fills the manager in file order. The whole type table has to be in place before the first
    // control action, since node() looks up schemas in it to know how many bytes each slot takes.
    // It stops at the first failure and leaves the partial data for initWithData() to clear.
    bool file() {
        int types = 0;
        if (!count("action type", kMinTypeBytes, types, true)) return false;
        m.sourceActionTypes_.resize(static_cast<size_t>(types));
        for (SourceActionType& t : m.sourceActionTypes_) {
            t.name = in.ReadStringUTF8();
            int elements = 0;
            if (!truncated() || !count("element", kMinElementBytes, elements)) return false;
            t.elementTypes.resize(static_cast<size_t>(elements));
            for (auto& e : t.elementTypes) e = static_cast<SourceActionType::BaseElementType>(in.ReadJInt16());
            if (!truncated()) return false;
        }
        int controls = 0;
        if (!count("control action", kMinControlBytes, controls, true)) return false;
        m.controlActions_.resize(static_cast<size_t>(controls));
        for (ControlActionData& c : m.controlActions_) {
            // Any value other than 1 means that no start state follows, and the fields keep their
            // defaults.
            if (in.ReadInt8() == 1) {
                c.hasInitData = true;
                const int32_t x = in.ReadJInt32(), y = in.ReadJInt32();
                const int32_t sx = in.ReadJInt32(), sy = in.ReadJInt32();
                const int16_t rx = in.ReadJInt16(), ry = in.ReadJInt16(), rz = in.ReadJInt16();
                const uint32_t argb = in.ReadJUInt32();
                c.position = engine::Vec2(float(x), float(y));
                // Scales are in hundredths, so 150 becomes 1.5; position and rotation are whole
                // numbers taken as they are.
                c.scaleX = float(sx) / 100.f;
                c.scaleY = float(sy) / 100.f;
                c.rotation3D = engine::Vec3(float(rx), float(ry), float(rz));
                // The casts keep the low byte of each shift. 0x80FF0000 gives red 255, green 0,
                // blue 0 and alpha 128; setInitDataTo() later uses the alpha as the node's
                // opacity.
                c.color = engine::Color4B(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24));
            }
            const int16_t hasAction = in.ReadJInt16();
            // This one check covers the flag, the start state and hasAction, before hasAction is
            // used to decide whether a tree follows.
            if (!truncated()) return false;
            if (hasAction == 1) {
                c.actionData.hasAction = true;
                if (!node(c.actionData, 1)) return false;
            }
        }
        return true;
    }
};

// The lookups serve only to find equal values while reading; nodes hold plain pool indices, so
// dropping the lookups does not affect them.
void TavoActionDataManager::clearMergeLookups() {
    intLookup_.clear();
    stringLookup_.clear();
    floatLookup_.clear();
    vec2Lookup_.clear();
    vec3Lookup_.clear();
}

// The action cache goes with the data, because its numbers refer to the control actions being
// dropped. Pointers and references handed out by the getters into these containers become invalid
// here.
void TavoActionDataManager::clear() {
    sourceActionTypes_.clear();
    controlActions_.clear();
    intDatas_.clear();
    stringDatas_.clear();
    floatDatas_.clear();
    vec2Datas_.clear();
    vec3Datas_.clear();
    clearMergeLookups();
    gameActionCache_.clear();
}

// The stream owns the bytes and stays alive until initWithData() returns. An unreadable file still
// clears the manager, so a failed reload never leaves the previous table in use.
bool TavoActionDataManager::initWithFile(const std::string& file) {
    InputStream stream(file);
    if (stream.invalid()) {
        clear();
        return GD_FAIL("LoadFile :%s Failed! (missing or empty)", file.c_str());
    }
    return initWithData(stream.data(), static_cast<size_t>(stream.size()), file);
}

bool TavoActionDataManager::initWithData(const unsigned char* data, size_t size, const std::string& name) {
    // Cleared before the arguments are checked, so null or empty input also leaves the manager
    // empty.
    clear();
    GD_FAIL_IF(!data || size == 0, "LoadFile :%s Failed! (missing or empty)", name.c_str());
    InputStream in(data, static_cast<unsigned long>(size));
    Reader reader{*this, in, {}};
    const bool ok = reader.file();
    if (!ok) {
        // Reader may have filled types, some control actions and pool values by now; clearing them
        // keeps a load all-or-nothing.
        clear();
        return GD_FAIL("LoadFile :%s Failed! (%s)", name.c_str(), reader.error.c_str());
    }
    clearMergeLookups();
    return true;
}

// Appends to the current pools and leaves the loaded control actions alone. The node is reset
// first, so nothing from an earlier use survives. On failure the values already interned stay in
// the pools, and node may be incomplete.
bool TavoActionDataManager::readActionData(InputStream& stream, ActionData& node) {
    Reader reader{*this, stream, {}};
    node = ActionData();
    GD_FAIL_IF(!reader.node(node, 1), "gameaction: an action node cannot be read (%s)", reader.error.c_str());
    return true;
}

// Actions already cached are not rebuilt: a new builder takes effect for those numbers only after
// the next load or clear().
void TavoActionDataManager::registActionCreaterFunc(int type, ActionCreaterFunc func) {
    if (!func) {
        createrFuncs_.erase(type);
        return;
    }
    createrFuncs_[type] = std::move(func);
}

int TavoActionDataManager::getIntDataByFindIndex(int index) const {
    return index >= 0 && static_cast<size_t>(index) < intDatas_.size() ? intDatas_[static_cast<size_t>(index)] : 0;
}
float TavoActionDataManager::getFloatDataByFindIndex(int index) const {
    return index >= 0 && static_cast<size_t>(index) < floatDatas_.size() ? floatDatas_[static_cast<size_t>(index)]
                                                                         : 0.f;
}
// The reference points into the pool itself, so it must not be kept across a load, clear() or
// readActionData(), which can move or destroy the elements. The same holds for the 3-D vector and
// string lookups.
const engine::Vec2& TavoActionDataManager::getVec2DataByFindIndex(int index) const {
    return index >= 0 && static_cast<size_t>(index) < vec2Datas_.size() ? vec2Datas_[static_cast<size_t>(index)]
                                                                        : kZeroVec2;
}
const engine::Vec3& TavoActionDataManager::getVec3DataByFindIndex(int index) const {
    return index >= 0 && static_cast<size_t>(index) < vec3Datas_.size() ? vec3Datas_[static_cast<size_t>(index)]
                                                                        : kZeroVec3;
}
const std::string& TavoActionDataManager::getStringDataByFindIndex(int index) const {
    return index >= 0 && static_cast<size_t>(index) < stringDatas_.size()
               ? stringDatas_[static_cast<size_t>(index)]
               : kEmptyString;
}

// Compares the kind recorded when the node was read with the kind the caller wants. Without this,
// an index into one pool would be used on another and return an unrelated value. An empty slot
// gives false silently; only a real mismatch is logged.
bool TavoActionDataManager::slotHolds(const ActionData& node, size_t k, ActionSlotPool wanted) const {
    const ActionSlotPool held = node.slotPool(k);
    if (held == wanted) return true;
    if (held != ActionSlotPool::None)
        engine::logWarning("gameaction: action type %d slot %zu holds %s where %s is read; the default is used",
                           node.actionType, k, actionSlotPoolName(held), actionSlotPoolName(wanted));
    return false;
}

int TavoActionDataManager::getIntSlot(const ActionData& node, size_t k) const {
    return slotHolds(node, k, ActionSlotPool::Int) ? getIntDataByFindIndex(node.slotIndex(k)) : 0;
}
float TavoActionDataManager::getFloatSlot(const ActionData& node, size_t k) const {
    return slotHolds(node, k, ActionSlotPool::Float) ? getFloatDataByFindIndex(node.slotIndex(k)) : 0.f;
}
const engine::Vec2& TavoActionDataManager::getVec2Slot(const ActionData& node, size_t k) const {
    return slotHolds(node, k, ActionSlotPool::Vec2) ? getVec2DataByFindIndex(node.slotIndex(k)) : kZeroVec2;
}
const engine::Vec3& TavoActionDataManager::getVec3Slot(const ActionData& node, size_t k) const {
    return slotHolds(node, k, ActionSlotPool::Vec3) ? getVec3DataByFindIndex(node.slotIndex(k)) : kZeroVec3;
}
const std::string& TavoActionDataManager::getStringSlot(const ActionData& node, size_t k) const {
    return slotHolds(node, k, ActionSlotPool::String) ? getStringDataByFindIndex(node.slotIndex(k)) : kEmptyString;
}

// Works bottom-up, so a builder receives finished child actions. Because null children are
// dropped, positions close up: if the first of two children builds nothing, the second arrives as
// child 0. A type without a builder gives null even when its children were built.
engine::FiniteTimeAction* TavoActionDataManager::createGameActionBy(const ActionData& node) {
    engine::RefVector<engine::FiniteTimeAction> children;
    children.reserve(node.childActions.size());
    for (const ActionData& child : node.childActions) children.pushBack(createGameActionBy(child));
    auto it = createrFuncs_.find(node.actionType);
    if (it == createrFuncs_.end()) return nullptr;
    return it->second(node, children);
}

// The cached action is a template that is never run itself; callers get clones, so several nodes
// can play the same number at once without sharing running state.
engine::FiniteTimeAction* TavoActionDataManager::getGameActionBy(int number) {
    auto cached = gameActionCache_.find(number);
    if (cached != gameActionCache_.end()) return cached->second->clone();
    const ControlActionData* control = getControlAction(number);
    if (!control) return nullptr;
    engine::FiniteTimeAction* built = createGameActionBy(control->actionData);
    // A null result is not cached, so the tree is tried again on the next request, for example
    // after its builder has been registered.
    if (!built) return nullptr;
    // The built action is autoreleased; the RefPtr holds the reference that keeps it alive in the
    // cache.
    gameActionCache_.emplace(number, engine::RefPtr<engine::FiniteTimeAction>(built));
    return built->clone();
}

engine::FiniteTimeAction* TavoActionDataManager::getGameActionBy(GameActionID id) {
    // Logging does not end the call: the id's number still goes through the ordinary lookup, which
    // returns null when it lies outside the table.
    if (id == GameActionID::InvalidValue) engine::logError("InvalidValue Used");
    return getGameActionBy(static_cast<int>(id));
}

// The pointer refers to an element of controlActions_ and is valid until the next load or clear().
const ControlActionData* TavoActionDataManager::getControlAction(int number) const {
    if (number < 0 || static_cast<size_t>(number) >= controlActions_.size()) return nullptr;
    return &controlActions_[static_cast<size_t>(number)];
}

// The cache keeps ownership. Running this action instead of a clone would put running state into
// the template that later clones are made from.
engine::FiniteTimeAction* TavoActionDataManager::getCachedAction(int number) const {
    auto it = gameActionCache_.find(number);
    return it == gameActionCache_.end() ? nullptr : it->second.get();
}

bool TavoActionDataManager::setInitDataTo(engine::Node* node, int number) {
    const ControlActionData* c = getControlAction(number);
    if (!node || !c || !c->hasInitData) return false;
    // Position is an offset while the other properties are set outright, so repeated calls add up:
    // a node at (10, 20) with the offset (5, 0) goes to (15, 20), then to (20, 20).
    node->setPosition(node->getPosition() + c->position);
    node->setColor(engine::Color3B(c->color.r, c->color.g, c->color.b));
    node->setOpacity(c->color.a);
    node->setScale(c->scaleX, c->scaleY);
    node->setRotation3D(c->rotation3D);
    return true;
}

void TavoActionDataManager::runActionByNode(engine::Node* node, int number, int tag) {
    runActionByNodeBy(node, number, ActionWrapFunc(), tag);
}

// The start state is applied before the action runs, so the action starts from it. It stays
// applied even when no action is built or the wrap returns null.
void TavoActionDataManager::runActionByNodeBy(engine::Node* node, int number, const ActionWrapFunc& wrap, int tag) {
    if (!node || !getControlAction(number)) return;
    setInitDataTo(node, number);
    engine::FiniteTimeAction* action = getGameActionBy(number);
    if (!action) return;  // the wrap never gets a null action
    if (wrap) action = wrap(action);
    if (!action) return;
    // Set after wrapping so that the tag identifies the action the node actually runs, not one
    // nested inside it. A negative tag leaves the action's own tag unchanged.
    if (tag >= 0) action->setTag(tag);
    node->runAction(action);
}

}  // namespace fw
