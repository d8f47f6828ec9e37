// glimmerdeep --player-state: prints the player's saved coins, boosters, energy, levels, missions, mails,
// sign-in, road gift, costume, energy clock and the shop (ads, limited products, server packs, videos)
// from the writable folder (--writable), read from a copy so the save itself is left as it is, and
// runs no frame.
#include <sstream>
#include <string>

#include "Host.h"
#include "data/player/PlayerStateDump.h"
#include "features/DailyStateDump.h"
#include "shop/ShopStateDump.h"

namespace gdhost {
namespace {

class PlayerDumpExtension : public HostExtension {
public:
    const char* name() const override { return "player-state dump"; }
    int order() const override { return -1000; }  // before anything that could load or change the save
    std::vector<OptionSpec> options() const override {
        // It reads the save only: the writable folder must be there, and nothing is written to it.
        return {{"player-state", "", "print the saved coins, boosters, energy, levels and missions, then stop", "mode",
                 "", true}};
    }
    bool setUp(HostContext& ctx) override {
        if (!ctx.options.has("player-state")) return true;
        const std::string text = playerdump::dumpFromWritablePath(ctx.options.writable, ctx.options.assets,
                                                                   [] { return dailydump::describe() + shopdump::describe(); });
        if (text.empty()) {
            ctx.exitCode = 1;
            return false;
        }
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) ctx.print(line);
        ctx.finished = true;  // nothing more to do: nothing is launched that could touch the save
        return true;
    }
};

GD_HOST_EXTENSION(PlayerDumpExtension);

}  // namespace
}  // namespace gdhost
