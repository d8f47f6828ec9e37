// The mailbox from the host's script: "F mail" puts a demo mail (coins, hammers, 90 minutes of unlimited
// lives) in the player's mailbox and collects it at once, as the mailbox does, so the reward pop-up
// "mail_get" opens over the running screen (a screenshot a few frames later shows it). It needs the
// game (no demo or viewer option) past its preload, where the mailbox is loaded.
#include <string>

#include "Host.h"
#include "data/player/GameData.h"
#include "features/MailSystem.h"

namespace gdhost {
namespace {

class MailHostExtension : public HostExtension {
public:
    const char* name() const override { return "mail script"; }
    std::vector<ScriptVerb> scriptVerbs() const override {
        return {{"mail", 0, "mail                 send a demo mail and collect it (the reward pop-up shows it)"}};
    }

    void runScriptCommand(HostContext& ctx, const ScriptCommand& c) override {
        const std::string at = "[frame " + std::to_string(ctx.frame) + "] ";
        if (ctx.options.sceneOptionGiven) {
            ctx.print(at + "mail: needs the game (no demo or viewer option)");
            return;
        }
        MailSystem& mail = MailSystem::getInstance();
        mail.sendMail(MailSystem::UserMail{
            MailSystem::MAIL_CDKEY, {{ITEM_GOLD, 200}, {ITEM_PROP_HAMMER, 2}, {ITEM_BOUNDLESS_POWER, 90}}});
        mail.pickupMail(static_cast<int>(mail.mails.size()) - 1);
        ctx.print(at + "mail: demo mail collected, coins " + std::to_string(GameData::getInstance()->gold));
    }
};

}  // namespace
GD_HOST_EXTENSION(MailHostExtension);
}  // namespace gdhost
