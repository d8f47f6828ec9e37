/*
 * Converts an in-memory table of editor actions to a big-endian byte stream and back, through two
 * helpers that walk the same layout in the same order. Type schemas come first because a node's
 * slots carry no tag of their own: both sides look up the node's type in file.types to learn how a
 * slot is stored. Trees are then handled by recursion, each node before its children. A failed
 * step returns false up through the recursion, and the first message is handed to the caller. The
 * write side checks the model against its schemas; the read side checks counts before it
 * allocates.
 */
#include "ActionFileWriter.h"

#include "engine/base/Fail.h"
#include "qelCore/base/InputStream.h"

namespace tools {

// The test relies on the element kinds being one unbroken run from 1 to 7; 0, negatives and 8
// upwards are kinds that store nothing.
bool actionKindIsKnown(int kind) { return kind >= kActionInt32 && kind <= kActionString; }

namespace {

// Takes 64 bits so that a wider value is compared whole before it is narrowed: 40000 is refused
// here, where a cast to int16_t would turn it into -25536.
bool fits16(int64_t v) { return v >= -32768 && v <= 32767; }

// Holds references only, so the model and the stream must outlive it. Bytes go out as the walk
// proceeds, so after a failure the stream still holds whatever was written before it.
struct Writer {
    const ActionFile& file;
    OutputStream& out;
    std::string error;

    // Where a failure keeps its reason: only the first one is kept.
    std::string* keep() { return error.empty() ? &error : nullptr; }
    bool count(size_t n, const std::string& what) {
        if (n > OutputStream::kMaxCount)
            return GD_FAIL_KEEP("action writer", keep(), "%s: more than 32767", what.c_str());
        out.WriteJInt16(static_cast<int16_t>(n));
        return true;
    }
    // Null for a negative type or one past the list. The caller then treats every slot as kind 0,
    // which stores nothing.
    const std::vector<int16_t>* schema(int type) const {
        if (type < 0 || static_cast<size_t>(type) >= file.types.size()) return nullptr;
        return &file.types[static_cast<size_t>(type)].elements;
    }

    // Writes a node and then its subtree, depth first. The path in at grows with each level, for
    // example "action 3 child 0 slot 2", so a message points at one value.
    bool node(const ActionNode& n, const std::string& at) {
        out.WriteJInt16(n.type);
        if (n.type < 0) {
            if (!n.slots.empty() || !n.children.empty())
                return GD_FAIL_KEEP("action writer", keep(),
                                    "%s: a node of a negative type has no slots or children", at.c_str());
            return true;
        }
        // An override goes through fits16 rather than count(), so a negative count can be written
        // too; count() takes a size and could not express one.
        if (n.slotCountOverride != ActionNode::kNoOverride) {
            if (!fits16(n.slotCountOverride))
                return GD_FAIL_KEEP("action writer", keep(), "%s: slot count override outside 16 bits",
                                    at.c_str());
            out.WriteJInt16(static_cast<int16_t>(n.slotCountOverride));
        } else if (!count(n.slots.size(), at + " slots")) {
            return false;
        }
        const std::vector<int16_t>* elements = schema(n.type);
        for (size_t i = 0; i < n.slots.size(); ++i) {
            const ActionSlot& s = n.slots[i];
            const std::string where = at + " slot " + std::to_string(i);
            // The slot index picks the kind: with elements {1, 7}, slot 0 is an int32, slot 1 a
            // string, and slot 2 falls past the schema and gets 0.
            const int kind = elements && i < elements->size() ? (*elements)[i] : 0;
            // Both mismatches are errors: a value that would be dropped silently, and a missing
            // value whose bytes the reader would still consume, shifting everything after it.
            if (!actionKindIsKnown(kind)) {
                if (s.present)
                    return GD_FAIL_KEEP("action writer", keep(), "%s: the schema stores nothing in this slot",
                                        where.c_str());
                continue;
            }
            if (!s.present)
                return GD_FAIL_KEEP("action writer", keep(), "%s: the schema stores a value of kind %d",
                                    where.c_str(), kind);
            switch (kind) {
                // A float is already held as hundredths, so it goes out as the same four bytes as
                // an int32.
                case kActionInt32:
                case kActionFloat: out.WriteJInt32(s.a); break;
                case kActionInt16:
                    if (!fits16(s.a))
                        return GD_FAIL_KEEP("action writer", keep(), "%s: value outside 16 bits",
                                            where.c_str());
                    out.WriteJInt16(static_cast<int16_t>(s.a));
                    break;
                case kActionPoint:
                case kActionPointFloat:
                    out.WriteJInt32(s.a);
                    out.WriteJInt32(s.b);
                    break;
                case kActionPoint3:
                    out.WriteJInt32(s.a);
                    out.WriteJInt32(s.b);
                    out.WriteJInt32(s.c);
                    break;
                case kActionString:
                    if (!out.WriteStringUTF8(s.text))
                        return GD_FAIL_KEEP("action writer", keep(), "%s: text longer than 32767 bytes",
                                            where.c_str());
                    break;
            }
        }
        if (n.childCountOverride != ActionNode::kNoOverride) {
            if (!fits16(n.childCountOverride))
                return GD_FAIL_KEEP("action writer", keep(), "%s: child count override outside 16 bits",
                                    at.c_str());
            out.WriteJInt16(static_cast<int16_t>(n.childCountOverride));
        } else if (!count(n.children.size(), at + " children")) {
            return false;
        }
        for (size_t c = 0; c < n.children.size(); ++c)
            if (!node(n.children[c], at + " child " + std::to_string(c))) return false;
        return true;
    }

    bool all() {
        if (!count(file.types.size(), "action types")) return false;
        for (size_t t = 0; t < file.types.size(); ++t) {
            const ActionTypeSchema& type = file.types[t];
            if (!out.WriteStringUTF8(type.name))
                return GD_FAIL_KEEP("action writer", keep(), "action type %zu: name longer than 32767 bytes",
                                    t);
            if (!count(type.elements.size(), "action type " + std::to_string(t) + " elements")) return false;
            for (int16_t e : type.elements) out.WriteJInt16(e);
        }
        if (!count(file.actions.size(), "control actions")) return false;
        for (size_t a = 0; a < file.actions.size(); ++a) {
            const ActionEntry& e = file.actions[a];
            out.WriteInt8(e.hasInit ? 1 : 0);
            if (e.hasInit) {
                out.WriteJInt32(e.init.x);
                out.WriteJInt32(e.init.y);
                out.WriteJInt32(e.init.scaleX);
                out.WriteJInt32(e.init.scaleY);
                out.WriteJInt16(e.init.rotX);
                out.WriteJInt16(e.init.rotY);
                out.WriteJInt16(e.init.rotZ);
                out.WriteJUInt32(e.init.argb);
            }
            out.WriteJInt16(e.hasTree ? 1 : 0);
            if (e.hasTree && !node(e.tree, "action " + std::to_string(a))) return false;
        }
        return true;
    }
};

struct Reader {
    fw::InputStream in;
    ActionFile& file;
    int maxDepth;
    std::string error;
    // Summed over all trees in the file. Each slot count is at most 32767, so eight full nodes
    // (262136 slots) still pass and a ninth does not.
    size_t totalSlots = 0;

    Reader(const uint8_t* data, size_t size, ActionFile& f, int depth)
        : in(data, static_cast<unsigned long>(size)), file(f), maxDepth(depth) {}

    // Where a failure keeps its reason: only the first one is kept.
    std::string* keep() { return error.empty() ? &error : nullptr; }
    // Reads are not checked one by one: several may run before a call to this, which needs
    // failed() to stay set once a read has run past the end.
    bool ok() {
        return in.failed()
                   ? GD_FAIL_KEEP("action file", keep(), "the file ends early (at byte %lu)", in.tell())
                   : true;
    }
    // minBytes is the smallest size one item can have, so a count is refused before it drives a
    // resize: 1000 children need at least 2000 bytes, and with 100 left the read stops here. The
    // check is only a lower bound; items may still turn out to be longer.
    bool count(const std::string& what, uint64_t minBytes, size_t& n) {
        const int16_t v = in.ReadJInt16();
        if (!ok()) return false;
        if (v < 0)
            return GD_FAIL_KEEP("action file", keep(), "%s count %d is negative (at byte %lu)", what.c_str(),
                                v, in.tell());
        n = static_cast<size_t>(v);
        if (n * minBytes > in.remaining())
            return GD_FAIL_KEEP("action file", keep(),
                                "%s count %zu does not fit in the bytes left (at byte %lu)", what.c_str(), n,
                                in.tell());
        return true;
    }
    // The root is at depth 1, so maxDepth is the number of nodes allowed on a path from root to
    // leaf. Checking on entry bounds the recursion before any byte of the node is read.
    bool node(ActionNode& n, int depth) {
        if (depth > maxDepth)
            return GD_FAIL_KEEP("action file", keep(),
                                "an action tree is nested deeper than %d levels (at byte %lu)", maxDepth,
                                in.tell());
        n.type = in.ReadJInt16();
        if (!ok()) return false;
        if (n.type < 0) return true;
        const int16_t slots = in.ReadJInt16();
        if (!ok()) return false;
        if (slots < 0)
            return GD_FAIL_KEEP("action file", keep(), "slot count %d is negative (at byte %lu)", slots,
                                in.tell());
        totalSlots += static_cast<size_t>(slots);
        if (totalSlots > kMaxTotalSlots)
            return GD_FAIL_KEEP("action file", keep(), "more than %lu slots in all (at byte %lu)",
                                kMaxTotalSlots, in.tell());
        const std::vector<int16_t>* elements =
            static_cast<size_t>(n.type) < file.types.size() ? &file.types[static_cast<size_t>(n.type)].elements : nullptr;
        n.slots.resize(static_cast<size_t>(slots));
        for (size_t i = 0; i < n.slots.size(); ++i) {
            const int kind = elements && i < elements->size() ? (*elements)[i] : 0;
            ActionSlot& s = n.slots[i];
            switch (kind) {
                case kActionInt32:
                case kActionFloat: s = ActionSlot::Int(in.ReadJInt32()); break;
                case kActionInt16: s = ActionSlot::Int(in.ReadJInt16()); break;
                case kActionPoint:
                case kActionPointFloat: {
                    // The coordinates are read into named values because declarators run left to
                    // right, while the order of function arguments is not fixed and could swap x
                    // and y.
                    const int32_t x = in.ReadJInt32(), y = in.ReadJInt32();
                    s = ActionSlot::Point(x, y);
                    break;
                }
                case kActionPoint3: {
                    const int32_t x = in.ReadJInt32(), y = in.ReadJInt32(), z = in.ReadJInt32();
                    s = ActionSlot::Point3(x, y, z);
                    break;
                }
                case kActionString: s = ActionSlot::Text(in.ReadStringUTF8()); break;
                // The slot stays as resize() made it, with present false, which is what the writer
                // demands for such a slot.
                default: break;
            }
            if (!ok()) return false;
        }
        size_t children = 0;
        if (!count("child", 2, children)) return false;
        n.children.resize(children);
        for (ActionNode& c : n.children)
            if (!node(c, depth + 1)) return false;
        return true;
    }
    bool all() {
        size_t types = 0;
        if (!count("action type", 4, types)) return false;
        file.types.resize(types);
        for (ActionTypeSchema& t : file.types) {
            t.name = in.ReadStringUTF8();
            size_t elements = 0;
            if (!ok() || !count("element", 2, elements)) return false;
            t.elements.resize(elements);
            for (int16_t& e : t.elements) e = in.ReadJInt16();
            if (!ok()) return false;
        }
        size_t actions = 0;
        if (!count("control action", 3, actions)) return false;
        file.actions.resize(actions);
        for (size_t a = 0; a < actions; ++a) {
            ActionEntry& e = file.actions[a];
            const int8_t hasInit = in.ReadInt8();
            // Tested before the flag so that a cut-off file is reported as ending early, not as a
            // bad flag value.
            if (!ok()) return false;
            if (hasInit != 0 && hasInit != 1)
                return GD_FAIL_KEEP("action file", keep(), "action %zu: start-state flag %d (at byte %lu)", a,
                                    hasInit, in.tell());
            e.hasInit = hasInit == 1;
            if (e.hasInit) {
                e.init.x = in.ReadJInt32();
                e.init.y = in.ReadJInt32();
                e.init.scaleX = in.ReadJInt32();
                e.init.scaleY = in.ReadJInt32();
                e.init.rotX = in.ReadJInt16();
                e.init.rotY = in.ReadJInt16();
                e.init.rotZ = in.ReadJInt16();
                e.init.argb = in.ReadJUInt32();
            }
            const int16_t hasTree = in.ReadJInt16();
            // Covers the start-state reads above as well as the tree flag.
            if (!ok()) return false;
            if (hasTree != 0 && hasTree != 1)
                return GD_FAIL_KEEP("action file", keep(), "action %zu: tree flag %d (at byte %lu)", a,
                                    hasTree, in.tell());
            e.hasTree = hasTree == 1;
            if (e.hasTree && !node(e.tree, 1)) return false;
        }
        if (in.remaining() != 0)
            return GD_FAIL_KEEP("action file", keep(),
                                "%lu bytes after the last control action (at byte %lu)", in.remaining(),
                                in.tell());
        return true;
    }
};

}  // namespace

bool writeActionFile(const ActionFile& file, OutputStream& out, std::string* error) {
    Writer w{file, out, {}};
    const bool ok = w.all();
    if (!ok && error) *error = w.error;
    return ok;
}

bool readActionFile(const uint8_t* data, size_t size, ActionFile& out, std::string& error, int maxDepth) {
    // Resetting first and again on failure means the caller never sees entries from an earlier
    // read or a partial one.
    out = ActionFile();
    Reader r(data, size, out, maxDepth);
    if (!r.all()) {
        error = r.error;
        out = ActionFile();
        return false;
    }
    return true;
}

}  // namespace tools
