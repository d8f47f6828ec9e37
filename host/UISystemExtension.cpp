// Host start-up of the UI framework for the viewers and demos: the game's UI entry (qel::UISystem::start)
// runs before any of them sets up, so the layout data, the creators and the editor actions' UI host are in
// place. The game itself brings the UI up in its preload.
#include "Host.h"
#include "app/UISystem.h"

namespace gdhost {
namespace {

class UISystemExtension : public HostExtension {
public:
    const char* name() const override { return "UI system"; }
    int order() const override { return -90; }  // after the platform SDK, before the viewers
    bool setUp(HostContext& ctx) override {
        if (!ctx.options.sceneOptionGiven) return true;
        qel::UISystem::start();
        return true;
    }
};

}  // namespace
GD_HOST_EXTENSION(UISystemExtension);
}  // namespace gdhost
