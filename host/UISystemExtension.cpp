// Host start-up of the UI framework: the game's UI entry (qel::UISystem::start) runs before any viewer
// or demo sets up, so the layout data, the creators and the editor actions' UI host are in place.
#include "Host.h"
#include "ui/UISystem.h"

namespace gdhost {
namespace {

class UISystemExtension : public HostExtension {
public:
    const char* name() const override { return "UI system"; }
    int order() const override { return -90; }  // after the platform SDK, before the viewers
    bool setUp(HostContext&) override {
        qel::UISystem::start();
        return true;
    }
};

}  // namespace
GD_HOST_EXTENSION(UISystemExtension);
}  // namespace gdhost
