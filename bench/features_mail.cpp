// The mail system at 1k, 10k and 100k mails: saving the list to "UserMailBox", collecting all mails
// at once, and converting the old settings-store format.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "data/analytics/UserBehaviorAnalyze.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "features/MailSystem.h"
#include "qelCore/storage/SQLite.h"

namespace {

// A scratch writable folder for the save database and the settings store of one benchmark.
struct Scratch {
    Scratch() {
        // mkdtemp overwrites the X's in place, so the template has to be a writable array rather
        // than a string literal.
        char tmpl[] = "/tmp/gd_bench_mail_XXXXXX";
        dir = ::mkdtemp(tmpl);
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        engine::FileUtils::getInstance().setWritablePath(dir + "/");
        engine::UserDefault::getInstance().setFilePath(dir + "/UserDefault.txt");
        fw::SQLInstance::getInstance().release();
    }
    ~Scratch() {
        // Both stores are released before the folder is deleted, so the deletion comes last.
        qel::UserBehaviorAnalyze::getInstance().releaseBehaviorData();
        fw::SQLInstance::getInstance().release();
        std::string cmd = "rm -rf '" + dir + "'";
        // The empty branch only consumes the result: a failed deletion leaves the folder behind
        // and the benchmark goes on.
        if (std::system(cmd.c_str()) != 0) {}
    }
    std::string dir;
};

// Replaces the list with n two-reward mails. The hammer's flag alternates: true for mail 0, false
// for mail 1, true for mail 2.
void fill(MailSystem& ms, int n) {
    ms.mails.clear();
    for (int i = 0; i < n; ++i)
        ms.mails.push_back({MailSystem::MAIL_CDKEY, {{ITEM_GOLD, 10, false}, {ITEM_PROP_HAMMER, 1, i % 2 == 0}}});
}

void BM_MailSave(benchmark::State& state) {
    // Declared first, so the paths point at the scratch folder before the stores are set up, and
    // its destructor runs after the loop.
    Scratch s;
    qel::UserBehaviorAnalyze::getInstance().init();
    MailSystem::resetInstanceForTests();
    MailSystem& ms = MailSystem::getInstance();
    fill(ms, static_cast<int>(state.range(0)));
    for (auto _ : state) ms.save();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MailSave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MailPickupAll(benchmark::State& state) {
    Scratch s;  // no behaviour store: the tallies and the grants only
    MailSystem::resetInstanceForTests();
    MailSystem& ms = MailSystem::getInstance();
    for (auto _ : state) {
        state.PauseTiming();
        // Refilled off the clock, so each pass collects n mails whatever the last one left.
        fill(ms, static_cast<int>(state.range(0)));
        state.ResumeTiming();
        ms.pickupAllMail();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MailPickupAll)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Inputs are built once, before the timed loop. For 3 mails they are
// "0-k0-true,1-k1-true,0-k2-true," and "k0-0,5,1,;k2-0,5,1,;": odd mails start with 1, the one key
// in kinds, and even mails get a goods entry under their own key.
void BM_MailConvertOld(benchmark::State& state) {
    std::string mails, goods;
    for (int i = 0; i < state.range(0); ++i) {
        mails += (i % 2 ? "1-k" : "0-k") + std::to_string(i) + "-true,";
        if (i % 2 == 0) goods += "k" + std::to_string(i) + "-0,5,1,;";
    }
    const std::map<int, RewardList> kinds = {{1, {{ITEM_GOLD, 100, false}}}};
    for (auto _ : state) benchmark::DoNotOptimize(MailSystem::convertOldMail(mails, goods, kinds));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MailConvertOld)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
