// Host tooling: --show-form of a daily form ("qiandao", "daily_task", or the second sign-in layout
// "qiandao_7") shows it with its form class on the player's save in the writable folder: the start-up
// steps those forms read (editor data, runtime tables, behaviour store, payments, player data, levels,
// sign-in, daily missions) run first, as the game's preload runs them. A script's taps then collect
// through the form, and the grant is saved like any other, so --player-state shows it afterwards.
#include <string>

#include "Host.h"
#include "HostStartUp.h"
#include "app/RuntimeConfigManager.h"
#include "data/player/MissionSystem.h"
#include "features/DailySignInForms.h"
#include "features/SignInManager.h"
#include "features/UIFormDailyTask.h"

namespace gdhost {
namespace {

class DailyFormsHostExtension : public HostExtension {
public:
    const char* name() const override { return "daily forms"; }
    int order() const override { return -10; }  // after the UI system, before the form viewer builds the form

    bool setUp(HostContext& ctx) override {
        const std::string form = shownFormName(ctx.options);
        if (form != "qiandao" && form != "daily_task" && form != "qiandao_7") return true;
        qel::RuntimeConfigManager::registerUI<qel::UIFormDailySignIn>(qel::UIFormDailySignIn::kFormName);
        qel::RuntimeConfigManager::registerUI<qel::UIFormDailyTask>(qel::UIFormDailyTask::kFormName);
        qel::RuntimeConfigManager::registerUI<qel::UIFormDailySignIn7Days>("qiandao_7");
        loadPlayer();
        SignInManager& s = SignInManager::getInstance();
        ctx.print("daily forms: 7-day sign-in " + std::to_string(s.sevenDayProgress) + "/7, " +
                  (s.canSignIn7DaysToday() ? "today's reward due" : "nothing due today"));
        MissionSystem& m = MissionSystem::getInstance();
        for (int g = 0; g < qel::UIFormDailyTask::kGroups; ++g) {
            const MissionSystem::UserTodayOneMission t = m.getMissionByGroupIndes(g);
            ctx.print("daily forms: task " + std::to_string(g) + " \"" + t.config.secondText + "\" " +
                      std::to_string(t.progress) + "/" + std::to_string(t.config.target) +
                      (t.rewardTaken ? ", claimed" : t.done ? ", claimable" : ""));
        }
        return true;
    }

private:
    // The game's start-up steps that the daily forms read, as far as the game's start would have run them.
    static void loadPlayer() {
        startFormPlayerData();
        SignInManager::getInstance().load();
    }
};

GD_HOST_EXTENSION(DailyFormsHostExtension);

}  // namespace
}  // namespace gdhost
