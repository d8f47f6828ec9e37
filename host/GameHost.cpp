// The game on the host: without a demo or viewer option the host launches GameApplication (the
// preload, then the title). --demo-scene shows the host's own demo scene instead.
#include <memory>

#include "Host.h"
#include "app/GameApplication.h"

namespace gdhost {
namespace {

class GameExtension : public HostExtension {
public:
    const char* name() const override { return "game"; }
    std::vector<OptionSpec> options() const override {
        return {{"demo-scene", "",
                 "show the host's demo scene (moving boxes, touches, a second scene) instead of the game",
                 "mode"}};
    }
    bool setUp(HostContext& ctx) override {
        if (!ctx.options.sceneOptionGiven) ctx.application = std::make_unique<GameApplication>();
        return true;
    }
};

GD_HOST_EXTENSION(GameExtension);

}  // namespace
}  // namespace gdhost
