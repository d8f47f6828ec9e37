// A player for the scripted road through the game: "F bot on" lets a small bot play the running level
// (whenever the board rests and no pop-up is open it takes the first playable pair, as --show-level's
// does) until "F bot off". Each change prints a line ("[frame F] bot: on").
#include <string>

#include "Host.h"
#include "board/play/Board.h"
#include "board/play/InteractionController.h"
#include "board/play/LevelController.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "qelCore/ui/UIManager.h"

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
        LevelController* lc = GamePlayLayer::runningController();
        if (!lc) return;
        Board* b = lc->currentBoard();
        if (!b || fw::UIManager::getInstance().isPopUpFormExit() || !lc->isSettled || lc->isWaiting ||
            lc->isLevelEnding || b->getBoardState() != 0 || b->isTriggering() || !b->removingPieces.empty() ||
            !b->isTouchEnabled())
            return;
        BoxSprite *p = nullptr, *q = nullptr;
        if (b->findHintPair(p, q)) lc->interactionController->onInteractionComplete(Interaction{p, q});
    }

private:
    bool on_ = false;
};

GD_HOST_EXTENSION(RoadExtension);

}  // namespace
}  // namespace gdhost
