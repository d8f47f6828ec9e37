/*
 * Gives the player's data one interface for reading table rows and the rewards their links point
 * to. Callers go through EditorTables::current(), which answers with the replacement set by
 * setCurrent() or else with a thin adapter over the editor-data manager. The reward functions use
 * only the virtual cell and link readers, so they work the same on either source.
 * MemoryEditorTables answers a missing row, cell or link with a neutral value or -1 instead of
 * failing.
 */
#include "data/rundata/EditorTables.h"

#include "qelCore/component/editorData/EditorDataManager.h"

namespace {
// Function-local so that the pointer is constructed at first use, whichever start-up code asks
// first.
std::shared_ptr<EditorTables>& overrideTables() {
    static std::shared_ptr<EditorTables> t;
    return t;
}
}  // namespace

namespace {
// The tables of "gamedata.bin", as the editor-data manager holds them.
class ManagerTables : public EditorTables {
public:
    static const fw::EditorDataManager& m() { return fw::EditorDataManager::getInstance(); }
    int rowCount(int type) const override { return m().getDataCountByType(type); }
    int value(int type, int row, int column) const override { return m().getValue<int>(type, row, column); }
    std::string text(int type, int row, int column) const override { return m().getString(type, row, column); }
    std::vector<int> pair(int type, int row, int column) const override {
        return m().getVector<int>(type, row, column);
    }
    int linkCount(int type, int row) const override { return m().getLinkDataCount(type, row); }
    int linkType(int type, int row, int link) const override { return m().getLinkDataType(type, row, link); }
    int linkIndex(int type, int row, int link) const override { return m().getLinkDataIndex(type, row, link); }
    int linkValue1(int type, int row, int link) const override { return m().getLinkDataValue1(type, row, link); }
};
}  // namespace

// The replacement is looked up on each call, so setCurrent() takes effect at the next call. A
// reference kept from an earlier call does not keep replaced tables alive.
const EditorTables& EditorTables::current() {
    if (overrideTables()) return *overrideTables();
    static ManagerTables tables;
    return tables;
}

// The link supplies the row index and the time-limit mark, the target row the item and count. For
// example, a link with type 15, index 2 and value1 1 leads to row 2 of table 15; if that row holds
// item type 11 and count 3, the result is three time-limited boosters. With rewardTable given, the
// link's own type is not read.
RewardInfo EditorTables::linkedReward(int type, int row, int link, int rewardTable) const {
    const int table = rewardTable >= 0 ? rewardTable : linkType(type, row, link);
    const int target = linkIndex(type, row, link);
    const int item = value(table, target, 1);
    const bool booster = propKindOfItemType(item) >= 0;
    return RewardInfo(static_cast<ItemType>(item), value(table, target, 2), booster && linkValue1(type, row, link) != 0);
}

RewardList EditorTables::linkedRewards(int type, int row, int rewardTable) const {
    RewardList out;
    // The count is -1 for a missing row, so the loop does not run and the list stays empty.
    const int links = linkCount(type, row);
    for (int j = 0; j < links; ++j) out.push_back(linkedReward(type, row, j, rewardTable));
    return out;
}

void EditorTables::setCurrent(std::shared_ptr<EditorTables> tables) { overrideTables() = std::move(tables); }

// The pointer goes into the table's vector, so a later addRow() to the same table may invalidate
// it; the readers here use it only within their own call.
const MemoryEditorTables::Row* MemoryEditorTables::find(int type, int row) const {
    auto it = tables_.find(type);
    if (it == tables_.end() || row < 0 || row >= static_cast<int>(it->second.size())) return nullptr;
    return &it->second[static_cast<size_t>(row)];
}

const MemoryEditorTables::Link* MemoryEditorTables::findLink(int type, int row, int link) const {
    const Row* r = find(type, row);
    if (!r || link < 0 || link >= static_cast<int>(r->links.size())) return nullptr;
    return &r->links[static_cast<size_t>(link)];
}

int MemoryEditorTables::rowCount(int type) const {
    auto it = tables_.find(type);
    return it == tables_.end() ? 0 : static_cast<int>(it->second.size());
}

// A cell filled only by setText() or setPair() exists but still has number 0, the same answer as
// for a missing cell.
int MemoryEditorTables::value(int type, int row, int column) const {
    const Row* r = find(type, row);
    if (!r) return 0;
    auto c = r->cells.find(column);
    return c == r->cells.end() ? 0 : c->second.number;
}

std::string MemoryEditorTables::text(int type, int row, int column) const {
    const Row* r = find(type, row);
    if (!r) return std::string();
    auto c = r->cells.find(column);
    return c == r->cells.end() ? std::string() : c->second.text;
}

std::vector<int> MemoryEditorTables::pair(int type, int row, int column) const {
    const Row* r = find(type, row);
    if (!r) return {};
    auto c = r->cells.find(column);
    return c == r->cells.end() ? std::vector<int>() : c->second.pair;
}

int MemoryEditorTables::linkCount(int type, int row) const {
    const Row* r = find(type, row);
    return r ? static_cast<int>(r->links.size()) : -1;
}

int MemoryEditorTables::linkType(int type, int row, int link) const {
    const Link* l = findLink(type, row, link);
    return l ? l->type : -1;
}

int MemoryEditorTables::linkIndex(int type, int row, int link) const {
    const Link* l = findLink(type, row, link);
    return l ? l->index : -1;
}

// The -1 for a missing link is non-zero, yet it marks nothing in linkedReward(): linkIndex() is -1
// too, so the item type reads as 0, which is no booster.
int MemoryEditorTables::linkValue1(int type, int row, int link) const {
    const Link* l = findLink(type, row, link);
    return l ? l->value1 : -1;
}
