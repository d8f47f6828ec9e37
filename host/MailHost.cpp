// The mailbox from the host's script.
//
// "F mail" puts a demo mail (coins, hammers, 90 minutes of unlimited lives) in the player's mailbox and
// collects it at once, as the mailbox does, so the reward pop-up "mail_get" opens over the running screen
// (a screenshot a few frames later shows it). It needs the game (no demo or viewer option) past its
// preload, where the mailbox is loaded.
//
// "F post KIND" puts a demo mail into the save (kind 0 the returning-player gift, 1 the new-version gift,
// both with the editor data's rewards; 3 redeem-code goods: 300 coins and 2 hammers); "F take ROW|all" taps the take button of a row of the open "mail_box" (or its
// take-all button); "F notify KEY" delivers a notification carrying the rewards KEY ("0_100,1_2"), which
// "back_gift" then grants. With a demo or viewer (no game), the first such command, or --show-form of one
// of these forms, starts what the game's start-up would have started by then (editor data, the behaviour
// store with its mailbox, the player data, the mail kinds), so --show-form mail_box shows the saved mails
// and --player-state shows what a take granted.
#include <set>
#include <string>

#include "Host.h"
#include "HostStartUp.h"
#include "ViewerStores.h"
#include "app/AppServices.h"
#include "data/player/GameData.h"
#include "engine/core/Director.h"
#include "engine/window/InputEvent.h"
#include "features/MailSystem.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UIListView.h"
#include "shop/PaymentLogic.h"

namespace gdhost {
namespace {

class MailCollectExtension : public HostExtension {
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

const std::set<std::string> kForms = {"mail_box", "gift_3", "gift_5", "code", "back_gift"};

class MailboxHostExtension : public HostExtension {
public:
    const char* name() const override { return "mailbox script"; }
    int order() const override { return -10; }  // before the form viewer builds a form
    std::vector<ScriptVerb> scriptVerbs() const override {
        return {{"post", 1, "post KIND            put a demo mail of kind 0, 1 or 3 into the mailbox"},
                {"take", 1, "take ROW|all         tap a row's take button of the open mailbox, or take all"},
                {"notify", 1, "notify KEY           a notification with the rewards KEY (e.g. 0_100,1_2)"}};
    }

    bool setUp(HostContext& ctx) override {
        ctx_ = &ctx;
        if (ctx.options.sceneOptionGiven && kForms.count(shownFormName(ctx.options))) start();
        return true;
    }

    void runScriptCommand(HostContext& ctx, const ScriptCommand& c) override {
        if (ctx.options.sceneOptionGiven) start();
        const std::string at = "[frame " + std::to_string(ctx.frame) + "] mailbox: ";
        MailSystem& mail = MailSystem::getInstance();
        if (c.verb == "post") {
            const std::string& k = c.args[0];
            if (k == "0" || k == "1") {
                mail.sendMail(static_cast<MailSystem::MailFlag>(k[0] - '0'));
            } else if (k == "3") {
                mail.sendMail(MailSystem::UserMail{MailSystem::MAIL_CDKEY, {{ITEM_GOLD, 300}, {ITEM_PROP_HAMMER, 2}}});
            } else {
                ctx.print(at + "post needs the kind 0, 1 or 3, not \"" + k + "\"");
                return;
            }
            ctx.print(at + std::to_string(mail.mails.size()) + " mails");
        } else if (c.verb == "take") {
            take(ctx, at, c.args[0]);
        } else if (c.verb == "notify") {
            PaymentLogic::getInstance().praseNotificationDataInfo("{\"customkey\":\"" + c.args[0] + "\"}");
            ctx.print(at + "notification rewards waiting: " +
                      std::to_string(PaymentLogic::getInstance().notificationRewards.size()));
        }
    }

private:
    void take(HostContext& ctx, const std::string& at, const std::string& which) {
        fw::UIManager& m = fw::UIManager::getInstance();
        fw::UIBase* box = m.getPopUpForm<fw::UIBase>("mail_box");
        if (!box) box = m.getCurrentForm(0);
        if (!box || box->getFormName() != "mail_box") {
            ctx.print(at + "no mailbox is open");
            return;
        }
        fw::UIBase* button = nullptr;
        if (which == "all") {
            button = box->findChildByName("mail_box", "bt2");
        } else if (auto* list = box->findChildByName<fw::UIListView>("mail_box", "tb1")) {
            long row = 0;
            if (!parseWholeNumber(which, 0, 1000, row)) {
                ctx.print(at + "take needs a row number or \"all\", not \"" + which + "\"");
                return;
            }
            auto* r = dynamic_cast<fw::UIBase*>(list->getItemByIndexInPoolMode(static_cast<int>(row)));
            if (r && r->isVisible()) button = r->findChildByName("mail_list", "bt1");
        }
        if (!button || !button->isVisible()) {
            ctx.print(at + "nothing to take at \"" + which + "\"");
            return;
        }
        const engine::Rect r = button->getTouchRectInWorldTransform();
        const engine::Vec2 p(r.getMidX(), r.getMidY());
        auto& d = engine::Director::getInstance();
        d.dispatchInput(engine::InputEvent::touch(engine::InputEvent::Kind::TouchBegan, 0, p));
        d.dispatchInput(engine::InputEvent::touch(engine::InputEvent::Kind::TouchEnded, 0, p));
        ctx.print(at + "took " + which + ": coins " + std::to_string(GameData::getInstance()->gold) + ", " +
                  std::to_string(MailSystem::getInstance().mails.size()) + " mails left");
    }

    // The start-up steps the mail forms need, in the game's order; the mail kinds once.
    void start() {
        startViewerStores();
        if (started_) return;
        started_ = true;
        qel::installFeatureServices();
        MailSystem::getInstance().load();
        ctx_->print("mailbox: " + std::to_string(MailSystem::getInstance().mails.size()) + " mails");
    }

    bool started_ = false;
    HostContext* ctx_ = nullptr;
};

GD_HOST_EXTENSION(MailCollectExtension);
GD_HOST_EXTENSION(MailboxHostExtension);

}  // namespace
}  // namespace gdhost
