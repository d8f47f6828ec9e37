/*
 * Loads game tables and system variables from binary data, serves them by index, and keeps the
 * shared animation descriptions. A table load reads the column kinds first, then the rows, storing
 * each distinct text, integer and pair once in a pool and a 16-bit pool index per cell; the
 * getters find the cell with cellAt and follow its index. Parsing fills local tables that move
 * into the members only after the last row, so a failed load leaves none. System variables are
 * loaded separately, and each may have one listener. Animations are parsed on first request
 * through a replaceable loader.
 */
#include "qelCore/component/editorData/EditorDataManager.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "qelCore/base/InputStream.h"
#include "qelCore/component/editorData/DefaultAnimationLoader.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"

namespace fw {

namespace {

const std::string kEmptyString;
const std::vector<int> kEmptyVector;

// These kind groups, cellBytes and the branches of the row loop in parseGameData must agree: a
// known kind gets one slot per row and the loop must write exactly one cell for it, or every later
// cell of the table shifts.
bool isIntKind(int kind) { return kind == 1 || kind == 4 || kind == 5 || kind == 6; }
bool isPairKind(int kind) { return kind == 2 || kind == 3; }
bool isKnownKind(int kind) { return kind >= 0 && kind <= 6; }
// Fewest bytes a cell of the kind takes in the file.
size_t cellBytes(int kind) {
    switch (kind) {
        case 0: return 2;
        case 1: case 2: case 3: return 4;
        case 4: case 5: case 6: return 2;
        default: return 0;
    }
}

// Value -> pool index while a file is read: open addressing with linear probing (the loader looks up every
// cell, so this is the hot path of a load).
template <typename Key, typename Hash>
class PoolIndex {
public:
    // capacity must be a power of two, because rebuild uses capacity - 1 as the bit mask that
    // wraps a probe; findOrAdd keeps this by doubling.
    explicit PoolIndex(size_t capacity = 1024) { rebuild(capacity); }
    // The index of key, inserting next (and returning it) when the key is new.
    uint32_t findOrAdd(const Key& key, uint32_t next, bool& added) {
        // At most half the slots are in use, so the probe below always reaches a free slot and
        // ends. With 1024 slots the 512th key still fits (512 * 2 = 1024); the next call doubles
        // the table to 2048.
        if ((count_ + 1) * 2 > slots_.size()) rebuild(slots_.size() * 2);
        size_t i = Hash()(key) & mask_;
        while (slots_[i].used) {
            if (slots_[i].key == key) {
                added = false;
                return slots_[i].value;
            }
            i = (i + 1) & mask_;
        }
        slots_[i] = Slot{key, next, true};
        ++count_;
        added = true;
        return next;
    }

private:
    struct Slot {
        Key key{};
        uint32_t value = 0;
        bool used = false;
    };
    void rebuild(size_t capacity) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(capacity, Slot());
        mask_ = capacity - 1;
        count_ = 0;
        for (const Slot& s : old)
            if (s.used) {
                size_t i = Hash()(s.key) & mask_;
                while (slots_[i].used) i = (i + 1) & mask_;
                slots_[i] = s;
                ++count_;
            }
    }
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

struct IntHash {
    size_t operator()(uint32_t v) const {
        uint64_t x = v * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(x >> 32) ^ static_cast<size_t>(x);
    }
};
struct TextHash {
    size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
};

// Collects the reason of a failed load for the one log line.

}  // namespace

EditorDataManager& EditorDataManager::getInstance() {
    static EditorDataManager instance;
    return instance;
}

EditorDataManager::EditorDataManager() : loader_(std::make_shared<DefaultAnimationLoader>()) {}
EditorDataManager::~EditorDataManager() = default;

// ---- loading ----------------------------------------------------------------------------------------------

bool EditorDataManager::initGameDataWithFile(const std::string& file) {
    InputStream stream(file);
    if (stream.invalid()) {
        clearGameData();
        return GD_FAIL("LoadFile :%s Failed!", file.c_str());
    }
    return initGameDataWithData(stream.data(), stream.size(), file);
}

bool EditorDataManager::initGameDataWithData(const unsigned char* data, size_t size, const std::string& name) {
    // The old tables go before the new data is looked at, so a refused load ends with no tables
    // rather than the previous ones. References and pointers handed out by the table getters end
    // here too.
    clearGameData();
    GD_FAIL_IF(!data || size == 0, "LoadFile :%s Failed!", name.c_str());
    if (!parseGameData(data, size, name)) {
        clearGameData();
        return false;
    }
    return true;
}

void EditorDataManager::clearGameData() {
    tables_.clear();
    intPool_.clear();
    stringPool_.clear();
    pairPool_.clear();
    types_.clear();
}

// Reads the table descriptions, then the rows of each table in the same order. Each count is
// compared with the bytes left before anything is sized by it, so a corrupt count is refused
// instead of causing a large allocation.
bool EditorDataManager::parseGameData(const unsigned char* data, size_t size, const std::string& name) {
    InputStream s(data, size);
    const std::string failed = "LoadFile :" + name + " Failed!";

    const int n = s.ReadJInt16();
    if (s.failed()) return GD_FAIL_KEEP(failed, nullptr, "truncated before the table count");
    if (n < 0) return GD_FAIL_KEEP(failed, nullptr, "table count %d is negative", n);
    if (static_cast<uint64_t>(n) * 4 > s.remaining())
        return GD_FAIL_KEEP(failed, nullptr, "truncated in the table list");

    std::vector<GameDataType> types(static_cast<size_t>(n));
    for (int t = 0; t < n; ++t) {
        GameDataType& type = types[static_cast<size_t>(t)];
        const uint16_t len = s.ReadJUInt16();
        if (len & 0x8000)
            return GD_FAIL_KEEP(failed, nullptr, "table %d: name length %u is negative", t, len);
        if (len > s.remaining()) return GD_FAIL_KEEP(failed, nullptr, "table %d: truncated in its name", t);
        type.name.assign(reinterpret_cast<const char*>(s.data() + s.tell()), len);
        s.Skip(len);
        const int c = s.ReadJInt16();
        if (s.failed())
            return GD_FAIL_KEEP(failed, nullptr, "table %d: truncated before its column count", t);
        if (c < 0) return GD_FAIL_KEEP(failed, nullptr, "table %d: column count %d is negative", t, c);
        if (static_cast<uint64_t>(c) * 4 > s.remaining())
            return GD_FAIL_KEEP(failed, nullptr, "table %d: truncated in its columns", t);
        type.columns.resize(static_cast<size_t>(c));
        for (int k = 0; k < c; ++k) {
            type.columns[static_cast<size_t>(k)] = s.ReadJInt16();
            s.ReadJInt16();  // second value of the column description: not kept
        }
    }
    s.ReadJInt16();  // second table count: not kept (the row tables are one per type)
    if (s.failed()) return GD_FAIL_KEEP(failed, nullptr, "truncated before the row tables");

    std::vector<Table> tables(static_cast<size_t>(n));
    std::vector<int32_t> intPool;
    std::vector<std::string> stringPool;
    std::vector<std::vector<int>> pairPool;
    PoolIndex<uint32_t, IntHash> intIndex;
    // Viewing stringPool instead would not work: growing that vector moves its strings, and a
    // short string's characters can move with it.
    PoolIndex<std::string_view, TextHash> stringIndex;  // views into the file bytes
    PoolIndex<uint32_t, IntHash> pairIndex;
    bool added = false;

    for (int t = 0; t < n; ++t) {
        const std::vector<BaseDataElementType>& kinds = types[static_cast<size_t>(t)].columns;
        Table& table = tables[static_cast<size_t>(t)];
        table.columns = static_cast<int>(kinds.size());
        table.slotOfColumn.assign(kinds.size(), -1);
        size_t minRow = 4;  // link count + cell count
        for (size_t c = 0; c < kinds.size(); ++c) {
            // Columns of unknown kind keep slot -1 and take no room in a row. Kinds 0, 9, 2 give
            // slots 0, -1, 1, and minRow becomes 4 + 2 + 0 + 4 = 10.
            if (isKnownKind(kinds[c])) table.slotOfColumn[c] = table.slots++;
            minRow += cellBytes(kinds[c]);
        }
        const int r = s.ReadJInt16();
        if (s.failed()) return GD_FAIL_KEEP(failed, nullptr, "table %d: truncated before its row count", t);
        if (r < 0) return GD_FAIL_KEEP(failed, nullptr, "table %d: row count %d is negative", t, r);
        if (static_cast<uint64_t>(r) * minRow > s.remaining())
            return GD_FAIL_KEEP(failed, nullptr, "table %d: truncated in its %d rows", t, r);
        table.rows = r;
        table.cells.resize(static_cast<size_t>(r) * static_cast<size_t>(table.slots));
        // Entry row is where the row's links begin in table.links and entry row + 1 where they
        // end, counted in 16-bit values, four to a link. The extra entry lets the last row be read
        // like the others.
        table.linkStart.resize(static_cast<size_t>(r) + 1, 0);

        // The write position runs on through all rows without being recomputed, so every row must
        // write exactly table.slots cells; cellAt relies on that layout.
        uint16_t* cell = table.cells.data();
        for (int row = 0; row < r; ++row) {
            const int links = s.ReadJInt16();
            if (links < 0)
                return GD_FAIL_KEEP(failed, nullptr, "table %d row %d: link count %d is negative", t, row,
                                    links);
            if (static_cast<uint64_t>(links) * 8 > s.remaining())
                return GD_FAIL_KEEP(failed, nullptr, "table %d row %d: truncated in its links", t, row);
            const size_t base = table.links.size();
            table.links.resize(base + static_cast<size_t>(links) * 4);
            for (size_t i = 0; i < static_cast<size_t>(links) * 4; ++i) table.links[base + i] = s.ReadJInt16();
            table.linkStart[static_cast<size_t>(row) + 1] = static_cast<uint32_t>(table.links.size());

            const int count = s.ReadJInt16();
            if (s.failed()) return GD_FAIL_KEEP(failed, nullptr, "table %d row %d: truncated", t, row);
            // A different cell count would put the reads below out of step with the column kinds.
            if (count != table.columns)
                return GD_FAIL_KEEP(failed, nullptr, "table %d row %d: %d cells, the table has %d columns", t,
                                    row, count, table.columns);
            for (int c = 0; c < table.columns; ++c) {
                const int kind = kinds[static_cast<size_t>(c)];
                if (kind == KIND_STRING) {
                    const uint16_t len = s.ReadJUInt16();
                    if ((len & 0x8000) || len > s.remaining())
                        return GD_FAIL_KEEP(failed, nullptr,
                                            "table %d row %d column %d: bad or truncated text", t, row, c);
                    std::string_view text(reinterpret_cast<const char*>(s.data() + s.tell()), len);
                    s.Skip(len);
                    // The pool size is offered as the index of a new text, so whenever added is
                    // true the push_back below has to follow before the next lookup.
                    const uint32_t index = stringIndex.findOrAdd(text, static_cast<uint32_t>(stringPool.size()), added);
                    if (added) {
                        // Cells are 16 bits wide, so 65535 is the last index that can be stored; a
                        // larger one would be cut and point at another entry.
                        if (index >= kMaxPoolEntries)
                            return GD_FAIL_KEEP(failed, nullptr,
                                                "table %d row %d column %d: more than 65536 texts", t, row,
                                                c);
                        stringPool.emplace_back(text);
                    }
                    *cell++ = static_cast<uint16_t>(index);
                } else if (isIntKind(kind)) {
                    // All integer kinds share one pool. A 16-bit value is widened with its sign,
                    // so -1 from a 16-bit cell and -1 from a 32-bit cell have the same key and one
                    // entry.
                    const int32_t v = kind == KIND_INT32 ? s.ReadJInt32() : s.ReadJInt16();
                    const uint32_t index =
                        intIndex.findOrAdd(static_cast<uint32_t>(v), static_cast<uint32_t>(intPool.size()), added);
                    if (added) {
                        if (index >= kMaxPoolEntries)
                            return GD_FAIL_KEEP(failed, nullptr,
                                                "table %d row %d column %d: more than 65536 integers", t, row,
                                                c);
                        intPool.push_back(v);
                    }
                    *cell++ = static_cast<uint16_t>(index);
                } else if (isPairKind(kind)) {
                    const int16_t a = s.ReadJInt16();
                    const int16_t b = s.ReadJInt16();
                    // b goes through uint16_t so that its sign does not spread over a: (1, -1)
                    // gives 0x0001FFFF, where plain widening would give 0xFFFFFFFF for every a.
                    const uint32_t key = (static_cast<uint32_t>(static_cast<uint16_t>(a)) << 16) |
                                         static_cast<uint16_t>(b);
                    const uint32_t index = pairIndex.findOrAdd(key, static_cast<uint32_t>(pairPool.size()), added);
                    if (added) {
                        if (index >= kMaxPoolEntries)
                            return GD_FAIL_KEEP(failed, nullptr,
                                                "table %d row %d column %d: more than 65536 pairs", t, row,
                                                c);
                        pairPool.push_back({a, b});
                    }
                    *cell++ = static_cast<uint16_t>(index);
                }
                // other kinds: nothing in the file, no stored cell
            }
            // The integer and pair reads above are not checked one by one. Values from a failed
            // read may already be in the pools, but the row is refused here and the local pools
            // are dropped.
            if (s.failed()) return GD_FAIL_KEEP(failed, nullptr, "table %d row %d: truncated", t, row);
        }
    }

    // Reached only when every row was read, so types_ and tables_ have the same length and each
    // cell's index lies inside its pool. cellAt and the getters index without checking that again.
    tables_ = std::move(tables);
    intPool_ = std::move(intPool);
    stringPool_ = std::move(stringPool);
    pairPool_ = std::move(pairPool);
    types_ = std::move(types);
    return true;
}

bool EditorDataManager::initSystemVariatesAndQuestVarWithFile(const std::string& file) {
    InputStream stream(file);
    if (stream.invalid()) {
        systemScopes_.clear();
        systemValues_.clear();
        return GD_FAIL("LoadFile :%s Failed!", file.c_str());
    }
    return initSystemVariatesAndQuestVarWithData(stream.data(), stream.size(), file);
}

bool EditorDataManager::initSystemVariatesAndQuestVarWithData(const unsigned char* data, size_t size,
                                                              const std::string& name) {
    // Scopes and values are cleared together; listeners_ is not touched, so a listener set before
    // a load still reacts to writes after it.
    systemScopes_.clear();
    systemValues_.clear();
    GD_FAIL_IF(!data || size == 0, "LoadFile :%s Failed!", name.c_str());
    return parseQuestVar(data, size, name);
}

bool EditorDataManager::parseQuestVar(const unsigned char* data, size_t size, const std::string& name) {
    InputStream s(data, size);
    const int n = s.ReadJInt16();
    if (s.failed() || n < 0 || static_cast<uint64_t>(n) * 2 > s.remaining()) {
        return GD_FAIL("LoadFile :%s Failed! (%s)", name.c_str(),
                       s.failed() ? "truncated"
                       : n < 0    ? "negative variable count"
                                  : "truncated in its entries");
    }
    // A variable that no entry names keeps scope 0, and when two entries name the same one the
    // later wins.
    std::vector<int8_t> scopes(static_cast<size_t>(n), 0);
    int skipped = 0;
    for (int i = 0; i < n; ++i) {
        const int index = s.ReadInt8();
        const int8_t scope = s.ReadInt8();
        if (index < 0 || index >= n) {
            ++skipped;
            continue;
        }
        scopes[static_cast<size_t>(index)] = scope;
    }
    if (skipped)
        engine::logWarning("%s: %d entries name a variable outside 0..%d and were skipped", name.c_str(), skipped,
                           n - 1);
    // Both vectors get n elements, which resetLocalLSystemVariates relies on when it uses one
    // index for both.
    systemScopes_ = std::move(scopes);
    systemValues_.assign(static_cast<size_t>(n), 0);
    return true;
}

// ---- table getters ----------------------------------------------------------------------------------------

const uint16_t* EditorDataManager::cellAt(int type, int row, int column, int& kind) const {
    // Gives nullptr for an index out of range or a column of unknown kind; kind is written only on
    // success. With 2 slots per row, row 3 and slot 1 give cell 3 * 2 + 1 = 7.
    if (type < 0 || static_cast<size_t>(type) >= tables_.size()) return nullptr;
    const Table& t = tables_[static_cast<size_t>(type)];
    if (row < 0 || row >= t.rows || column < 0 || column >= t.columns) return nullptr;
    const int slot = t.slotOfColumn[static_cast<size_t>(column)];
    if (slot < 0) return nullptr;
    kind = types_[static_cast<size_t>(type)].columns[static_cast<size_t>(column)];
    return &t.cells[static_cast<size_t>(row) * static_cast<size_t>(t.slots) + static_cast<size_t>(slot)];
}

// A missing cell, a text or a pair gives 0, which a caller cannot tell from a stored 0;
// getColumnKind tells the kinds apart.
template <>
int EditorDataManager::getValue<int>(int type, int row, int column) const {
    int kind = -1;
    const uint16_t* cell = cellAt(type, row, column, kind);
    if (!cell || !isIntKind(kind)) return 0;
    return intPool_[*cell];
}

const std::string& EditorDataManager::getString(int type, int row, int column) const {
    int kind = -1;
    const uint16_t* cell = cellAt(type, row, column, kind);
    if (!cell || kind != KIND_STRING) return kEmptyString;
    return stringPool_[*cell];
}

template <>
const std::vector<int>& EditorDataManager::getVector<int>(int type, int row, int column) const {
    int kind = -1;
    const uint16_t* cell = cellAt(type, row, column, kind);
    if (!cell || !isPairKind(kind)) return kEmptyVector;
    return pairPool_[*cell];
}

// The pointed-to type follows the column kind: a std::string, an int32_t or a std::vector of int.
// The caller has to cast by getColumnKind, and the pointer ends with the next table load or
// clearGameData.
const void* EditorDataManager::getData(int type, int row, int column) const {
    int kind = -1;
    const uint16_t* cell = cellAt(type, row, column, kind);
    if (!cell) return nullptr;
    if (kind == KIND_STRING) return &stringPool_[*cell];
    if (isIntKind(kind)) return &intPool_[*cell];
    return &pairPool_[*cell];
}

// Each pool holds distinct values, so two cells of the same pool are equal exactly when these
// indexes are. Indexes from a text and an integer column cannot be compared.
int EditorDataManager::getCellPoolIndex(int type, int row, int column) const {
    int kind = -1;
    const uint16_t* cell = cellAt(type, row, column, kind);
    return cell ? *cell : -1;
}

int EditorDataManager::getDataCountByType(int type) const {
    if (type < 0 || static_cast<size_t>(type) >= tables_.size()) return 0;
    return tables_[static_cast<size_t>(type)].rows;
}

int EditorDataManager::getElementCountByType(int type) const {
    if (type < 0 || static_cast<size_t>(type) >= tables_.size()) return 0;
    const Table& t = tables_[static_cast<size_t>(type)];
    // A table without rows reports 0 columns here, although getColumnKind still answers for them
    // from types_.
    return t.rows > 0 ? t.columns : 0;
}

int EditorDataManager::getColumnKind(int type, int column) const {
    if (type < 0 || static_cast<size_t>(type) >= types_.size()) return -1;
    const auto& cols = types_[static_cast<size_t>(type)].columns;
    if (column < 0 || static_cast<size_t>(column) >= cols.size()) return -1;
    return cols[static_cast<size_t>(column)];
}

int EditorDataManager::getLinkDataCount(int type, int row) const {
    if (type < 0 || static_cast<size_t>(type) >= tables_.size()) return -1;
    const Table& t = tables_[static_cast<size_t>(type)];
    if (row < 0 || row >= t.rows) return -1;
    // Offsets 4 and 12 mean 8 values, so 2 links. A row without links gives 0, unlike the -1 for a
    // row that does not exist.
    return static_cast<int>((t.linkStart[static_cast<size_t>(row) + 1] - t.linkStart[static_cast<size_t>(row)]) / 4);
}

int EditorDataManager::linkValue(int type, int row, int link, int field) const {
    // getLinkDataCount also checks type and row, so the table can be indexed below without another
    // test. field must be 0 to 3. A link may itself hold -1, so that result alone does not prove
    // the link absent.
    const int count = getLinkDataCount(type, row);
    if (count < 0 || link < 0 || link >= count) return -1;
    const Table& t = tables_[static_cast<size_t>(type)];
    return t.links[t.linkStart[static_cast<size_t>(row)] + static_cast<size_t>(link) * 4 + static_cast<size_t>(field)];
}

int EditorDataManager::getLinkDataType(int type, int row, int link) const { return linkValue(type, row, link, 0); }
int EditorDataManager::getLinkDataIndex(int type, int row, int link) const { return linkValue(type, row, link, 1); }
int EditorDataManager::getLinkDataValue1(int type, int row, int link) const { return linkValue(type, row, link, 2); }
int EditorDataManager::getLinkDataValue2(int type, int row, int link) const { return linkValue(type, row, link, 3); }

// ---- system variables -------------------------------------------------------------------------------------

int EditorDataManager::getSystemVariateValue(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= systemValues_.size()) return -1;
    return systemValues_[static_cast<size_t>(index)];
}

int EditorDataManager::getSystemVariateScope(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= systemScopes_.size()) return -1;
    return systemScopes_[static_cast<size_t>(index)];
}

void EditorDataManager::setSystemVariateValue(int index, int value) {
    if (index < 0 || static_cast<size_t>(index) >= systemValues_.size()) return;
    int16_t& slot = systemValues_[static_cast<size_t>(index)];
    // Only the low 16 bits are kept, so 70000 is stored as 4464, while a listener is given the
    // full value.
    const int16_t stored = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF));
    auto it = listeners_.find(index);
    // Without a callable listener the value is stored whatever the mode.
    if (it == listeners_.end() || !it->second.fn) {
        slot = stored;
        return;
    }
    const int old = slot;
    const Listener& l = it->second;
    switch (l.mode) {
        case 0: {
            SystemVariateListener fn = l.fn;  // the listener may replace itself
            fn(old, value);
            // During the call the variable still read as old, and anything the listener wrote to
            // it is replaced here. The index is checked again and slot is not used, because the
            // listener may have loaded other variables and so changed the vector.
            if (static_cast<size_t>(index) < systemValues_.size()) systemValues_[static_cast<size_t>(index)] = stored;
            break;
        }
        case 1: {
            slot = stored;
            SystemVariateListener fn = l.fn;
            fn(old, value);
            break;
        }
        case 2: {
            slot = stored;
            SystemVariateListener fn = l.fn;
            // The call may run after this function has returned, so the function and both values
            // are captured by copy; by then the variable may hold a newer value than the one
            // passed.
            engine::runOnMainThread([fn, old, value] { fn(old, value); });
            break;
        }
        default:
            break;  // neither stored nor told
    }
}

// Adds modulo 65536 without telling a listener, whatever its mode. From 5, a delta of -7 stores
// -2; from 32767, a delta of 1 stores -32768.
void EditorDataManager::changeSystemVariateValue(int index, int delta) {
    if (index < 0 || static_cast<size_t>(index) >= systemValues_.size()) return;
    int16_t& slot = systemValues_[static_cast<size_t>(index)];
    slot = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(slot) + static_cast<uint32_t>(delta)));
}

// Variables with a scope below 2 keep their values, and no listener is told.
void EditorDataManager::resetLocalLSystemVariates() {
    for (size_t i = 0; i < systemValues_.size(); ++i)
        if (systemScopes_[i] >= 2) systemValues_[i] = 0;
}

void EditorDataManager::clearAllSystemVariates() {
    for (auto& v : systemValues_) v = 0;
}

// The index is not checked against the loaded variables, so a listener may be set before they are
// loaded. A second call for the same index replaces the first. With a callable listener, a mode
// other than 0, 1 or 2 makes setSystemVariateValue drop the write.
void EditorDataManager::setSystemVariateListener(int index, int mode, SystemVariateListener listener) {
    listeners_[index] = Listener{mode, std::move(listener)};
}

void EditorDataManager::removeSystemVariateListener(int index) { listeners_.erase(index); }

// ---- animation description caches -------------------------------------------------------------------------

void EditorDataManager::setAnimationDescriptionLoader(std::shared_ptr<AnimationDescriptionLoader> loader) {
    // Descriptions already cached stay as the earlier loader made them; call clearAnimationCaches
    // to have the new loader read them again.
    loader_ = loader ? std::move(loader) : std::make_shared<DefaultAnimationLoader>();
}

std::shared_ptr<AnimationData> EditorDataManager::getAnimationDataBy(const std::string& name) {
    return clipCache_.get(name, [this](const std::string& n) -> std::shared_ptr<AnimationData> {
        if (!loader_ || n == SceneCommonDataManager::kCantFind) return nullptr;
        return loader_->loadClipAnimation(SceneCommonDataManager::getAnimationDataPath(n), n);
    });
}

std::shared_ptr<AnimationData> EditorDataManager::getAnimationDataBy(int aniId) {
    return getAnimationDataBy(SceneCommonDataManager::getInstance().getAniFileNameByClassID(aniId));
}

// Skeletal and clip descriptions have separate caches, so one name can be present in both.
std::shared_ptr<SpineAnimationData> EditorDataManager::getSpineAnimationDataBy(const std::string& name) {
    return spineCache_.get(name, [this](const std::string& n) -> std::shared_ptr<SpineAnimationData> {
        if (!loader_ || n == SceneCommonDataManager::kCantFind) return nullptr;
        return loader_->loadSpineAnimation(n);
    });
}

std::shared_ptr<SpineAnimationData> EditorDataManager::getSpineAnimationDataBy(int aniId) {
    return getSpineAnimationDataBy(SceneCommonDataManager::getInstance().getAniFileNameByClassID(aniId));
}

// May load the animation, since the duration is taken from its description; -1 is the result when
// there is none. The loader asked is the current one, which need not be the one that parsed the
// description.
float EditorDataManager::getSpineAnimationDurationBy(int aniId, int actionIndex) {
    std::shared_ptr<SpineAnimationData> data = getSpineAnimationDataBy(aniId);
    if (!data || !loader_) return -1.0f;
    return loader_->getSpineAnimationDuration(*data, actionIndex);
}

// A description still held through a shared_ptr lives on; the next request for its name parses it
// again into a separate object.
void EditorDataManager::clearAnimationCaches() {
    clipCache_.clear();
    spineCache_.clear();
}

}  // namespace fw
