#pragma once
// The game's runtime-data tables: typed records copied from the editor-data tables of "gamedata.bin" at
// start-up (after fw::EditorDataManager has read the file) and kept for the life of the process.
//
// Users look a table up by its index and use it as its class:
//
//   auto* items = qel::RunDataManager::getInstance().getTable<qel::RDItemData>(qel::RunDataManager::ITEM);
//   if (items) { const qel::Item* item = items->getItemByType(ITEM_GOLD); ... }
//
// getTable gives null for an index that is not registered or holds another class (index 14, the
// turntable, is never registered). The registry owns the tables; records live until the process ends.
//
// GL thread only.
#include <functional>
#include <map>
#include <memory>

namespace fw {
class EditorDataManager;
}

namespace qel {

// Base of every runtime-data table.
class RDDelegate {
public:
    virtual ~RDDelegate() = default;
    // Reads the table from the editor data; true in every reader.
    virtual bool init() = 0;
};

class RunDataManager {
public:
    enum Index : int {
        ELEMENT = 1,            // RDElementData
        PROP = 3,               // RDPropData
        GENERAL = 4,            // RDGeneralData
        COMBO = 5,              // RDComboData
        EFFECT = 6,             // RDEffectData
        TEACH = 8,              // RDTeachData (or what a factory set for it builds)
        SHOP = 10,              // RDShopData
        EVENT_MISSION = 11,     // RDEventMissionData
        EVENT_EXTRA_GIFT = 12,  // RDEventExtraGiftData
        ITEM = 13,              // RDItemData
        TURNTABLE = 14,         // RDTurntableData: looked up, never registered
        STAR_AWARD = 15,        // RDStarAwardData
        LOSE_VIDEO = 17,        // RDLoseVideoData
        MAP_ICON_BTN = 18,      // RDMapIconBtnData
    };
    using Factory = std::function<RDDelegate*()>;

    static RunDataManager& getInstance();

    RunDataManager() = default;
    ~RunDataManager();
    RunDataManager(const RunDataManager&) = delete;
    RunDataManager& operator=(const RunDataManager&) = delete;

    // Builds and registers the tables in this order: 4, 1, 3, 5, 6, 10, 11, 12, 8, 13, 15, 17, 18. Index 8
    // is built by its factory when one is set. Returns true.
    bool initDatas();
    // The table of that index, null when none.
    RDDelegate* getData(Index index) const;
    // The table as its class, null when none or of another class.
    template <typename T>
    T* getTable(Index index) const {
        return dynamic_cast<T*>(getData(index));
    }
    // Registers (and owns) a table; a table already under the index is deleted and replaced.
    void setData(Index index, RDDelegate* table);
    // Factory of another class for a table (tests put their own tutorial table, index 8, this way);
    // initDatas calls it at that index's place in the order.
    void setTableFactory(Index index, Factory factory);
    // Deletes every table.
    void clear();

private:
    std::map<int, std::unique_ptr<RDDelegate>> tables_;
    std::map<int, Factory> factories_;
};

}  // namespace qel
