// The coin shop: building its full list (every place 0-10 of the demo catalogue, with the real widgets of
// the demo layouts) once the form is open, as the show-all row and every purchase do (goal: at most 4 ms
// a build). The list has a fixed number of places, so there is no size to grow.
// The bag: opening it with 11 of its 15 cells filled (6 stock and 5 time-limited boosters), its grid and
// detail panel built from the demo layouts (goal: at most 8 ms, within a frame); a fixed grid, no size.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "data/player/GameData.h"
#include "engine/base/Clock.h"
#include "features/UIFormBag.h"
#include "data/rundata/EditorTables.h"
#include "engine/core/Engine.h"
#include "qelCore/ui/UIManager.h"
#include "shop/PaymentLogic.h"
#include "shop/ShopFormTools.h"
#include "shop/UIFormShop.h"
#include "FormsBenchSupport.h"

namespace {
using namespace engine;

void startForms() {
    const bool ok = gdbench::startDemoForms(gdbench::scratchDir("shop"), false);
    PaymentLogic::getInstance().load();
    if (!ok) logError("bench: the demo forms are missing (build the assets)");
    gdbench::runFormScene();
}

qel::UIFormShop_New* openShop() {
    startForms();
    auto& m = fw::UIManager::getInstance();
    auto* shop = qel::shopforms::formOf<qel::UIFormShop_New>(m.popUpFormByName("shop", false));
    if (!shop) logError("bench: the shop form could not be built");
    return shop;
}

void BM_BuildFullShopList(benchmark::State& state) {
    qel::UIFormShop_New* shop = openShop();
    if (!shop) {
        state.SkipWithError("no shop form");
        return;
    }
    for (auto _ : state) {
        shop->refreshListView(true);
        benchmark::DoNotOptimize(shop->rows().size());
        state.PauseTiming();
        Director::getInstance().tick(1.f / 60);  // the rows drawn once, the pool drained
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(shop->rows().size());
    fw::UIManager::getInstance().resetForTests();
    Director::getInstance().reset();
}
BENCHMARK(BM_BuildFullShopList)->Unit(benchmark::kMillisecond);

void BM_OpenBag(benchmark::State& state) {
    startForms();
    GameData::resetInstanceForTests();
    GameData* gd = GameData::getInstance();
    const int now = static_cast<int>(WallClock::nowSeconds());
    for (int k = 0; k <= 5; ++k) {
        gd->setProp(static_cast<GamePropsType>(k), 5);
        gd->setTimeLimitPropByType(static_cast<GamePropsType>(k), now);
    }
    auto& m = fw::UIManager::getInstance();
    size_t filled = 0;
    for (auto _ : state) {
        auto* bag = qel::shopforms::formOf<qel::UIFormBag>(m.popUpFormByName("bag", false));
        if (!bag) {
            state.SkipWithError("no bag form");
            break;
        }
        filled = 0;
        for (const auto& c : bag->cells()) filled += c.type != 0 ? 1 : 0;
        state.PauseTiming();
        m.removePopUpFormByName("bag");
        Director::getInstance().tick(1.f / 60);
        state.ResumeTiming();
    }
    state.counters["filled"] = static_cast<double>(filled);
    m.resetForTests();
    Director::getInstance().reset();
    GameData::resetInstanceForTests();
}
BENCHMARK(BM_OpenBag)->Unit(benchmark::kMillisecond);

}  // namespace
