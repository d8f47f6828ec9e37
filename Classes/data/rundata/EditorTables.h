// The editor-data tables as the player's data reads them: rows by table type, cells by column,
// and the links of a row. The game reads them from "gamedata.bin" through the editor-data
// manager; tests fill a MemoryEditorTables.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/types/RewardTypes.h"

class EditorTables {
public:
    virtual ~EditorTables() = default;
    virtual int rowCount(int type) const = 0;
    virtual int value(int type, int row, int column) const = 0;
    virtual std::string text(int type, int row, int column) const = 0;
    virtual std::vector<int> pair(int type, int row, int column) const = 0;
    // -1 for a row that does not exist.
    virtual int linkCount(int type, int row) const = 0;
    virtual int linkType(int type, int row, int link) const = 0;
    virtual int linkIndex(int type, int row, int link) const = 0;
    virtual int linkValue1(int type, int row, int link) const = 0;

    // The reward that link `link` of (type, row) names: item type column 1 and count column 2 of the linked
    // row, in the link's own table or, when rewardTable is 0 or more, in that table; the link's value1
    // makes a booster reward (item types 1-6 and 11-13) time-limited.
    RewardInfo linkedReward(int type, int row, int link, int rewardTable = -1) const;
    // Every linked reward of a row, in link order (empty for a row that does not exist).
    RewardList linkedRewards(int type, int row, int rewardTable = -1) const;

    // The tables the player's data reads (fw::EditorDataManager's unless replaced).
    static const EditorTables& current();
    // Replaces the tables (tests); null restores the default.
    static void setCurrent(std::shared_ptr<EditorTables> tables);
};

// Tables held in memory: cells are integers, texts or pairs by what was put there.
class MemoryEditorTables : public EditorTables {
public:
    struct Link {
        int type = 0, index = 0, value1 = 0, value2 = 0;
    };
    struct Cell {
        int number = 0;
        std::string text;
        std::vector<int> pair;
    };
    struct Row {
        std::map<int, Cell> cells;
        std::vector<Link> links;
    };

    // Appends a row to a table and returns it for filling.
    Row& addRow(int type) { return tables_[type].emplace_back(); }
    Row& row(int type, int r) { return tables_[type].at(static_cast<size_t>(r)); }
    static void setValue(Row& r, int column, int v) { r.cells[column].number = v; }
    static void setText(Row& r, int column, const std::string& s) { r.cells[column].text = s; }
    static void setPair(Row& r, int column, int a, int b) { r.cells[column].pair = {a, b}; }

    int rowCount(int type) const override;
    int value(int type, int row, int column) const override;
    std::string text(int type, int row, int column) const override;
    std::vector<int> pair(int type, int row, int column) const override;
    int linkCount(int type, int row) const override;
    int linkType(int type, int row, int link) const override;
    int linkIndex(int type, int row, int link) const override;
    int linkValue1(int type, int row, int link) const override;

private:
    const Row* find(int type, int row) const;
    const Link* findLink(int type, int row, int link) const;
    std::map<int, std::vector<Row>> tables_;
};
