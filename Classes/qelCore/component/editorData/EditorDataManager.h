#pragma once
// The store of content and balance data made in the editor.
//
// "gamedata.bin" holds numbered tables (type 0..N-1, in file order). Each table has a name and a list of
// column kinds; each row has one cell per column and any number of links to rows of other tables.
// Cells are 16-bit indices into three shared pools (integers, strings, pairs of integers): equal values
// share one entry, entries are numbered in the order they first occur while the file is read front to
// back, and each pool holds at most 65,536 entries.
//
//   kind 0        string (16-bit length + UTF-8)     -> getString
//   kind 1        big-endian int32                   -> getValue<int>
//   kind 2, 3     two big-endian int16 (a, b)        -> getVector<int> ({a, b})
//   kind 4, 5, 6  big-endian int16                   -> getValue<int>
//   other kinds   nothing in the file; every getter gives its empty result
//
// File layout (big-endian, no padding): int16 N; N x { string name; int16 C; C x { int16 kind; int16 unused } };
// int16 (unused second count); N x { int16 R; R x { int16 L; L x 4 int16 (type, index, value1, value2);
// int16 cell count (= C); C cells by kind } }.
//
// "Scene/questvar.bin": int16 n; n x { int8 variable index; int8 scope }. Every value starts at 0; a
// variable of scope 2 or more is local (resetLocalLSystemVariates clears it).
//
// Loading is all or nothing: a file that is missing, truncated, holds a negative count, a row whose cell
// count differs from its table's columns, or needs a pool past 65,536 entries is logged ("LoadFile :%s
// Failed!" plus the reason) and leaves the store empty, so every getter gives its empty result.
//
// The same manager keeps the caches of shared animation descriptions (clip ".actor" data and skeletal
// ".sp" data) keyed by file name. The manager starts with fw::DefaultAnimationLoader (clip animations through
// fw::AnimationData, skeletal ones through the readers the skeletal kind registers); tests may put another
// AnimationDescriptionLoader in its place (setAnimationDescriptionLoader; nullptr restores the default).
//
// GL thread only. Reached through EditorDataManager::getInstance() (built on first use, destroyed at exit).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "qelCore/component/editorData/AnimationDescriptionCache.h"

namespace fw {

class AnimationData;        // clip animation description ("ANIMATION/%s.actor")
class SpineAnimationData;   // skeletal animation description ("ANIMATION/%s.sp" + "EFFECT/%s.json/.atlas")

// What the animation players give the caches: a parser per description kind.
class AnimationDescriptionLoader {
public:
    virtual ~AnimationDescriptionLoader() = default;
    // Parses the clip animation at path ("ANIMATION/" + name + ".actor") and gives it name as its own
    // name; empty on failure.
    virtual std::shared_ptr<AnimationData> loadClipAnimation(const std::string& path, const std::string& name) = 0;
    // Builds the skeletal animation description of that file name; empty on failure.
    virtual std::shared_ptr<SpineAnimationData> loadSpineAnimation(const std::string& name) = 0;
    // Duration in seconds of the skeletal animation named by the action index; -1 when the action or the
    // animation does not exist.
    virtual float getSpineAnimationDuration(const SpineAnimationData& data, int actionIndex) = 0;
};

class EditorDataManager {
public:
    using BaseDataElementType = int32_t;
    enum : BaseDataElementType {
        KIND_STRING = 0,
        KIND_INT32 = 1,
        KIND_PAIR = 2,
        KIND_PAIR_B = 3,
        KIND_INT16 = 4,
        KIND_INT16_B = 5,
        KIND_INT16_C = 6,
    };
    // Highest pool index + 1 that a 16-bit cell can address.
    static constexpr size_t kMaxPoolEntries = 65536;

    struct GameDataType {
        std::string name;
        std::vector<BaseDataElementType> columns;
    };

    // Listener modes: 0 call then store; 1 store then call; 2 store, then call on the GL thread's next tick
    // (engine::runOnMainThread); any other mode neither stores nor calls.
    using SystemVariateListener = std::function<void(int oldValue, int newValue)>;

    static EditorDataManager& getInstance();

    EditorDataManager();
    ~EditorDataManager();
    EditorDataManager(const EditorDataManager&) = delete;
    EditorDataManager& operator=(const EditorDataManager&) = delete;

    // ---- loading --------------------------------------------------------------------------------------
    // Reads "gamedata.bin" (replacing what was loaded). False, logged, and an empty store on failure.
    bool initGameDataWithFile(const std::string& file);
    // The same over a caller's bytes; name is used in the log lines.
    bool initGameDataWithData(const unsigned char* data, size_t size, const std::string& name = "<memory>");
    // Reads "Scene/questvar.bin": n variables, all 0, scopes from the entries. An entry whose index is not
    // in 0..n-1 is skipped with a warning. False, logged, and no variables on failure.
    bool initSystemVariatesAndQuestVarWithFile(const std::string& file);
    bool initSystemVariatesAndQuestVarWithData(const unsigned char* data, size_t size,
                                               const std::string& name = "<memory>");
    // Empties the tables (not the system variables or the caches).
    void clearGameData();

    // ---- table getters (every index an int; out of range or wrong kind gives the empty result) ----------
    template <typename T>
    T getValue(int type, int row, int column) const;
    const std::string& getString(int type, int row, int column) const;
    template <typename T>
    const std::vector<T>& getVector(int type, int row, int column) const;
    // The cell's pool entry (const int32_t*, const std::string* or const std::vector<int>* by kind); null
    // out of range or for an unknown kind.
    const void* getData(int type, int row, int column) const;

    // Rows of the table; 0 for a type outside 0..N-1.
    int getDataCountByType(int type) const;
    // Cells of the table's first row; 0 without rows or out of range.
    int getElementCountByType(int type) const;
    // Number of table types N.
    int getTableCount() const { return static_cast<int>(types_.size()); }
    const std::vector<GameDataType>& getGameDataTypes() const { return types_; }
    // Column kind, -1 out of range.
    int getColumnKind(int type, int column) const;

    // Links of a row: the count (-1 when type or row is out of range), and the four values of link `link`
    // sign-extended (-1 when type, row or link is out of range).
    int getLinkDataCount(int type, int row) const;
    int getLinkDataType(int type, int row, int link) const;
    int getLinkDataIndex(int type, int row, int link) const;
    int getLinkDataValue1(int type, int row, int link) const;
    int getLinkDataValue2(int type, int row, int link) const;

    // Pool introspection (tests, tools): the cell's pool index (-1 out of range or unknown kind) and the
    // number of entries of each pool.
    int getCellPoolIndex(int type, int row, int column) const;
    size_t getIntPoolSize() const { return intPool_.size(); }
    size_t getStringPoolSize() const { return stringPool_.size(); }
    size_t getPairPoolSize() const { return pairPool_.size(); }

    // ---- system variables -------------------------------------------------------------------------------
    int getSystemVariateCount() const { return static_cast<int>(systemValues_.size()); }
    // The value sign-extended; -1 out of range.
    int getSystemVariateValue(int index) const;
    // The scope byte; -1 out of range.
    int getSystemVariateScope(int index) const;
    // Stores the low 16 bits, telling the listener of that index by its mode; ignored out of range.
    void setSystemVariateValue(int index, int value);
    // Adds delta in 16-bit arithmetic (wrapping); no listener is told; ignored out of range.
    void changeSystemVariateValue(int index, int delta);
    // Zeroes the values whose scope is 2 or more.
    void resetLocalLSystemVariates();
    void clearAllSystemVariates();
    void setSystemVariateListener(int index, int mode, SystemVariateListener listener);
    void removeSystemVariateListener(int index);

    // ---- animation description caches -------------------------------------------------------------------
    void setAnimationDescriptionLoader(std::shared_ptr<AnimationDescriptionLoader> loader);
    // Shared description of the clip animation file name; empty when it cannot be loaded (nothing is
    // cached then, so a later call tries again).
    std::shared_ptr<AnimationData> getAnimationDataBy(const std::string& name);
    // The same for the file name that the scene configuration gives the animation number.
    std::shared_ptr<AnimationData> getAnimationDataBy(int aniId);
    std::shared_ptr<SpineAnimationData> getSpineAnimationDataBy(const std::string& name);
    std::shared_ptr<SpineAnimationData> getSpineAnimationDataBy(int aniId);
    // Seconds of the skeletal animation of that action; -1 when the data, action or animation is missing.
    float getSpineAnimationDurationBy(int aniId, int actionIndex);
    size_t getCachedAnimationDataCount() const { return clipCache_.size(); }
    // True when the clip animation of that file name is loaded already (its file was found then).
    bool hasCachedAnimationData(const std::string& name) const { return clipCache_.contains(name); }
    size_t getCachedSpineAnimationDataCount() const { return spineCache_.size(); }
    void clearAnimationCaches();

private:
    struct Table {
        int columns = 0;
        int rows = 0;
        int slots = 0;                   // columns of a known kind (the ones with a stored cell)
        std::vector<int> slotOfColumn;   // cell slot of a column, -1 for an unknown kind
        std::vector<uint16_t> cells;     // rows x slots pool indices
        std::vector<uint32_t> linkStart; // rows + 1 offsets into links (in int16 units)
        std::vector<int16_t> links;      // four per link: type, index, value1, value2
    };
    struct Listener {
        int mode = 0;
        SystemVariateListener fn;
    };

    bool parseGameData(const unsigned char* data, size_t size, const std::string& name);
    bool parseQuestVar(const unsigned char* data, size_t size, const std::string& name);
    // The cell slot and kind of (type, row, column), or nullptr when any index is out of range.
    const uint16_t* cellAt(int type, int row, int column, int& kind) const;
    int linkValue(int type, int row, int link, int field) const;

    // system variables
    std::vector<int8_t> systemScopes_;
    std::vector<int16_t> systemValues_;
    // tables
    std::vector<Table> tables_;
    std::vector<int32_t> intPool_;
    std::vector<std::string> stringPool_;
    std::vector<std::vector<int>> pairPool_;
    std::vector<GameDataType> types_;
    std::unordered_map<int, Listener> listeners_;
    // animation caches
    std::shared_ptr<AnimationDescriptionLoader> loader_;
    AnimationDescriptionCache<AnimationData> clipCache_;
    AnimationDescriptionCache<SpineAnimationData> spineCache_;
};

template <>
int EditorDataManager::getValue<int>(int type, int row, int column) const;
template <>
const std::vector<int>& EditorDataManager::getVector<int>(int type, int row, int column) const;

}  // namespace fw
