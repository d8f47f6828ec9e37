// Host tooling: --show-form of the older level-failed forms "lose" and "video_lose", which the game's
// form registry does not hold (no screen of the game opens them): the host registers their classes for
// the run and loads the player data they read first, as the daily forms' viewer does.
#include <string>

#include "Host.h"
#include "HostStartUp.h"
#include "app/RuntimeConfigManager.h"
#include "level_screens/older/UIFormLose.h"

namespace gdhost {
namespace {

class OlderFormsHostExtension : public HostExtension {
public:
    const char* name() const override { return "older forms"; }
    int order() const override { return -10; }  // after the UI system, before the form viewer builds the form

    bool setUp(HostContext& ctx) override {
        const std::string form = shownFormName(ctx.options);
        if (form != qel::UIFormLose::kFormName && form != qel::UIFormVideo_Lose::kFormName) return true;
        qel::RuntimeConfigManager::registerUI<qel::UIFormLose>(qel::UIFormLose::kFormName);
        qel::RuntimeConfigManager::registerUI<qel::UIFormVideo_Lose>(qel::UIFormVideo_Lose::kFormName);
        startFormPlayerData();
        return true;
    }
};

GD_HOST_EXTENSION(OlderFormsHostExtension);

}  // namespace
}  // namespace gdhost
