// The event extra gifts (editor table 10: count, icon, weight, item type) of the runtime tables, built
// with the editor-data writer: one row per {count, weight, item type}.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "GameDataWriter.h"
#include "data/rundata/RunDataManager.h"
#include "qelCore/component/editorData/EditorDataManager.h"

namespace gdtest {

inline void loadExtraGifts(const std::vector<std::vector<int>>& rows) {
    tools::GameDataFile file;
    file.tables.resize(11);
    auto& t = file.tables[10];
    t.name = "EventExtraGift";
    for (int16_t k : {1, 2, 1, 1}) t.columns.push_back(tools::GameDataColumn{k, 0, ""});
    for (const auto& r : rows) {
        tools::GameDataRow row;
        row.cells = {tools::GameDataCell::Int(r[0]), tools::GameDataCell::Pair(4, 0), tools::GameDataCell::Int(r[1]),
                     tools::GameDataCell::Int(r[2])};
        t.rows.push_back(row);
    }
    const std::vector<unsigned char> bytes = tools::buildGameData(file);
    ASSERT_TRUE(fw::EditorDataManager::getInstance().initGameDataWithData(bytes.data(), bytes.size()));
    qel::RunDataManager::getInstance().clear();
    qel::RunDataManager::getInstance().initDatas();
}

}  // namespace gdtest
