// Payments at 1k, 10k and 100k items: reading the catalogue (table rows), reading the store's product
// data (members), and reading a gift-pack reply (members; packs beyond the 64 kept are not looked at).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unistd.h>

#include "data/rundata/EditorTables.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "shop/PaymentLogic.h"

namespace {

// Times PaymentLogic on three inputs built in memory: editor table rows, a store's product JSON
// and a gift-pack reply. Each benchmark starts with quiet(), whose static initialiser runs once
// per process, drops log output and points the writable path and the UserDefault file at a
// temporary directory. The two catalogue benchmarks install their tables with
// EditorTables::setCurrent() before readPayConfig() and set it back to null at the end, because
// the current tables are shared.
void quiet() {
    static bool done = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        // mkdtemp() writes the final name over the X's, so this has to be a writable array. It
        // returns null on failure, and then plain /tmp/ is used.
        char tmpl[] = "/tmp/gd_bench_pay_XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        const std::string dir = d ? std::string(d) + "/" : std::string("/tmp/");
        engine::FileUtils::getInstance().setWritablePath(dir);
        engine::UserDefault::getInstance().setFilePath(dir + "UserDefault.txt");
        return true;
    }();
    (void)done;
}

std::shared_ptr<MemoryEditorTables> catalogue(int n) {
    auto t = std::make_shared<MemoryEditorTables>();
    for (int i = 0; i < 2; ++i) {
        auto& reward = t->addRow(15);
        MemoryEditorTables::setValue(reward, 1, i);
        MemoryEditorTables::setValue(reward, 2, 100);
    }
    for (int i = 0; i < n; ++i) {
        auto& r = t->addRow(39);
        MemoryEditorTables::setText(r, 0, "0.99");
        MemoryEditorTables::setValue(r, 2, i % 7);
        // BM_ReadStorePrices keys its JSON by the same 1000 + i, so the two must change together:
        // for n = 1000 both run from 1000 to 1999.
        MemoryEditorTables::setValue(r, 3, 1000 + i);
        MemoryEditorTables::setText(r, 4, "buy_" + std::to_string(i));
        MemoryEditorTables::setText(r, 6, "0.5");
        r.links.push_back({15, 0, 0, 0});
        r.links.push_back({15, 1, 0, 0});
    }
    return t;
}

void BM_ReadCatalogue(benchmark::State& state) {
    quiet();
    const int n = static_cast<int>(state.range(0));
    EditorTables::setCurrent(catalogue(n));
    for (auto _ : state) {
        // A new object for each pass, so no pass starts with payConfigs already filled.
        PaymentLogic p;
        p.readPayConfig();
        benchmark::DoNotOptimize(p.payConfigs.size());
    }
    EditorTables::setCurrent(nullptr);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadCatalogue)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadStorePrices(benchmark::State& state) {
    quiet();
    const int n = static_cast<int>(state.range(0));
    EditorTables::setCurrent(catalogue(n));
    PaymentLogic p;
    // The catalogue is read once, outside the loop, so only readLocalPrice() is timed. Later
    // passes read the same prices into the same object.
    p.readPayConfig();
    std::string data = "{";
    for (int i = 0; i < n; ++i)
        data += (i ? "," : "") + std::string("\"") + std::to_string(1000 + i) +
                "\":{\"currency\":\"USD\",\"price\":\"$0.99\",\"price_amount\":0.99}";
    data += "}";
    for (auto _ : state) p.readLocalPrice(data);
    EditorTables::setCurrent(nullptr);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadStorePrices)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadGiftPackReply(benchmark::State& state) {
    quiet();
    const int n = static_cast<int>(state.range(0));
    std::string reply = "{\"data\":{";
    for (int i = 0; i < n; ++i) {
        const std::string id = std::to_string(7000 + i);
        reply += (i ? "," : "") + std::string("\"") + id + "\":{\"cgid\":\"" + id +
                 "\",\"atitle\":\"Spring\",\"imgurl\":\"https://packs.test/" + id +
                 ".png\",\"saedate\":\"2024/3/1-2024/3/7\",\"goods\":[{\"goods_id\":\"0\",\"goods_num\":\"500\"}]}";
    }
    reply += "}}";
    for (auto _ : state) {
        PaymentLogic p;
        p.prasePayInfo(reply);
        // Emptied on each pass so that work queued by one pass does not pile up for the next. The
        // clear is inside the measured time.
        engine::MainThreadQueue::getInstance().clear();  // no picture pass
        benchmark::DoNotOptimize(p.payInfos.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(reply.size()));
}
BENCHMARK(BM_ReadGiftPackReply)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
