// Fuzzes the game server's reply to a redeem code: whatever it holds, only an accepted reply gives
// goods, and every good has an item type the game grants (not 7 or 8) and a count of 1 to the setting's
// maximum, at most kMaxGoods of them. Input: the reply text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "features/UIFormCDkey.h"

namespace {

void setUp() {
    static bool done = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        char tmpl[] = "/tmp/gd_fuzz_redeem_XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        const std::string dir = d ? std::string(d) + "/" : std::string("/tmp/");
        engine::FileUtils::getInstance().setWritablePath(dir);
        engine::UserDefault::getInstance().setFilePath(dir + "UserDefault.txt");
        engine::UserDefault::getInstance().setIntegerForKey(qel::UIFormCDkey::kMaxGoodCountKey, 5000);
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    const std::string text(reinterpret_cast<const char*>(data), size);
    RewardList goods;
    const bool accepted = qel::UIFormCDkey::parseRedeemReply(text, goods);
    if (!accepted && !goods.empty()) __builtin_trap();
    if (goods.size() > qel::UIFormCDkey::kMaxGoods) __builtin_trap();
    for (const RewardInfo& g : goods) {
        if (g.type < ITEM_GOLD || g.type > ITEM_POWER || g.type == ITEM_NO_EFFECT_7 || g.type == ITEM_FILL_CHECK_CARD)
            __builtin_trap();
        if (g.count < 1 || g.count > 5000 || g.flag) __builtin_trap();
    }
    return 0;
}
