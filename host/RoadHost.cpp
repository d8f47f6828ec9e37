// A player for the scripted road through the game: "F bot on" lets a small bot play the running level
// (whenever the board rests and no pop-up is open it takes the first playable pair, as --show-level's
// does) until "F bot off". Each change prints a line ("[frame F] bot: on").
#include <string>

#include "Host.h"
#include "LevelBot.h"
#include "level_screens/battle/GamePlayLayer.h"

namespace gdhost {
namespace {

class RoadExtension : public HostExtension {
public:
    const char* name() const override { return "road"; }
    std::vector<ScriptVerb> scriptVerbs() const override {
        return {{"bot", 1, "bot on|off           a bot plays the running level's moves (or stops)"}};
    }
    void runScriptCommand(HostContext& ctx, const ScriptCommand& c) override {
        if (c.verb != "bot") return;
        const std::string& a = c.args[0];
        if (a != "on" && a != "off") {
            ctx.print("[frame " + std::to_string(ctx.frame) + "] bot: wants on or off, not \"" + a + "\"");
            return;
        }
        on_ = a == "on";
        ctx.print("[frame " + std::to_string(ctx.frame) + "] bot: " + a);
    }
    void afterFrame(HostContext&) override {
        if (!on_) return;
        if (LevelController* lc = GamePlayLayer::runningController()) playHintMove(*lc);
    }

private:
    bool on_ = false;
};

GD_HOST_EXTENSION(RoadExtension);

}  // namespace
}  // namespace gdhost
