// Fuzzes what payments read from outside: the game server's gift-pack reply (with its sale dates and
// the picture addresses that the picture pass checks), the platform's notification data and the store's
// product data. Input: the first byte chooses the reader (0 gift packs, 1 notification, 2 store prices;
// other values feed all three), the rest is the text.
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "data/rundata/EditorTables.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "shop/PaymentLogic.h"

// Undefined behaviour ends the run (the fuzz build makes every check fatal). RapidJSON 1.1's parse stack
// adds to a null pointer on its first push (internal/stack.h, in every parse): that is the library's, left
// out by its entry in fuzz/suppressions/ubsan-ignorelist.txt.

namespace {

void setUp() {
    static bool done = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        char tmpl[] = "/tmp/gd_fuzz_packs_XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        const std::string dir = d ? std::string(d) + "/" : std::string("/tmp/");
        engine::FileUtils::getInstance().setWritablePath(dir);
        engine::UserDefault::getInstance().setFilePath(dir + "UserDefault.txt");
        engine::UserDefault::getInstance().setStringForKey(PaymentLogic::kPictureHostsKey, "packs.test,cdn.test");
        // A small catalogue, so that pack ids can collide with products.
        auto tables = std::make_shared<MemoryEditorTables>();
        for (int id : {60, 61, 100, 105}) {
            auto& r = tables->addRow(39);
            MemoryEditorTables::setText(r, 0, "0.99");
            MemoryEditorTables::setValue(r, 3, id);
            MemoryEditorTables::setText(r, 4, "e");
            MemoryEditorTables::setText(r, 6, id == 61 ? "0.5" : "");
        }
        EditorTables::setCurrent(tables);
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    if (size == 0) return 0;
    const uint8_t which = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    PaymentLogic::resetInstanceForTests();
    PaymentLogic& p = PaymentLogic::getInstance();
    p.readPayConfig();
    size_t fetched = 0;
    p.setPictureFetcher([&fetched](const std::string& url, engine::HttpResponseCallback) {
        // Only https addresses may be fetched (the scheme in any case, as URLs allow).
        std::string scheme = url.substr(0, 8);
        for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (scheme != "https://") __builtin_trap();
        ++fetched;
    });
    if (which == 0 || which > 2) {
        p.prasePayInfo(text);
        engine::MainThreadQueue::getInstance().drain();  // the picture pass
        if (p.payInfos.size() > PaymentLogic::kMaxServerPacks) __builtin_trap();
        for (const auto& [id, info] : p.payInfos) {
            if (id <= 0 || p.payConfigs.count(static_cast<PAY_ID>(id))) __builtin_trap();
            if (info.goods.size() > PaymentLogic::kMaxOutsideGoods) __builtin_trap();
            for (const RewardInfo& g : info.goods) {
                if (g.count < 1 || g.count > PaymentLogic::kMaxOutsideGoodCount || g.type < 0 || g.type > ITEM_POWER)
                    __builtin_trap();
            }
            if (PaymentLogic::packPicturePath(info).find("..") != std::string::npos) __builtin_trap();
            (void)p.checkIsCanBeBuy(info);
        }
        (void)p.getTimeFrame();
        if (fetched > p.payInfos.size()) __builtin_trap();
    }
    if (which == 1 || which > 2) {
        p.praseNotificationDataInfo(text);
        for (const RewardInfo& g : p.notificationRewards) {
            if (g.count < 1 || g.count > PaymentLogic::kMaxOutsideGoodCount || g.type < 0 || g.type > ITEM_POWER)
                __builtin_trap();
        }
    }
    if (which == 2 || which > 2) {
        p.readLocalPrice(text);
        for (int id : {60, 61, 100, 105}) {
            (void)p.getPayIDPrice(static_cast<PAY_ID>(id));
            (void)p.getPayIDOriginalPrice(static_cast<PAY_ID>(id));
        }
    }
    return 0;
}
