/*
 * Owns the runtime-data tables and hands them out by index. initDatas() creates, reads and
 * registers them one after another; getData() lends out plain pointers, which end when their table
 * is replaced or cleared. A factory has to be set before initDatas() to have an effect on that
 * run.
 */
#include "data/rundata/RunDataManager.h"

#include "data/rundata/RDComboData.h"
#include "data/rundata/RDEffectData.h"
#include "data/rundata/RDElementData.h"
#include "data/rundata/RDEventExtraGiftData.h"
#include "data/rundata/RDEventMissionData.h"
#include "data/rundata/RDGeneralData.h"
#include "data/rundata/RDItemData.h"
#include "data/rundata/RDLoseVideoData.h"
#include "data/rundata/RDMapIconBtnData.h"
#include "data/rundata/RDPropData.h"
#include "data/rundata/RDShopData.h"
#include "data/rundata/RDStarAwardData.h"
#include "data/rundata/RDTeachData.h"

namespace qel {

RunDataManager& RunDataManager::getInstance() {
    static RunDataManager instance;
    return instance;
}

RunDataManager::~RunDataManager() = default;

bool RunDataManager::initDatas() {
    // A table is read before it is registered, so during its init() a lookup of its own index does
    // not yet find it.
    auto add = [this](Index index, RDDelegate* table) {
        if (!table) return;
        table->init();
        setData(index, table);
    };
    add(GENERAL, new RDGeneralData());
    add(ELEMENT, new RDElementData());
    add(PROP, new RDPropData());
    add(COMBO, new RDComboData());
    add(EFFECT, new RDEffectData());
    add(SHOP, new RDShopData());
    add(EVENT_MISSION, new RDEventMissionData());
    add(EVENT_EXTRA_GIFT, new RDEventExtraGiftData());
    auto teach = factories_.find(TEACH);
    // An empty factory counts as none, but a factory that returns null makes add() skip the index,
    // with no default table in its place.
    add(TEACH, teach != factories_.end() && teach->second ? teach->second() : new RDTeachData());
    add(ITEM, new RDItemData());
    add(STAR_AWARD, new RDStarAwardData());
    add(LOSE_VIDEO, new RDLoseVideoData());
    add(MAP_ICON_BTN, new RDMapIconBtnData());
    return true;
}

RDDelegate* RunDataManager::getData(Index index) const {
    auto it = tables_.find(index);
    return it == tables_.end() ? nullptr : it->second.get();
}

// The table must come from new and have no other owner, because the registry deletes it.
void RunDataManager::setData(Index index, RDDelegate* table) { tables_[index].reset(table); }

void RunDataManager::setTableFactory(Index index, Factory factory) { factories_[index] = std::move(factory); }

// The factories stay, so a later initDatas() uses them again.
void RunDataManager::clear() { tables_.clear(); }

}  // namespace qel
