// Host tooling: while the game (or a level viewer) runs, a line per tutorial step and one at the end
// ("[frame F] teach T: step S (type Y)", "[frame F] teach T: ended"), so a script can follow the level's
// teaches (--show-teach prints its own lines).
#include <string>

#include "Host.h"
#include "qelCore/teach/TeachDataManager.h"
#include "qelCore/teach/TeachManager.h"

namespace gdhost {
namespace {

class TeachLogExtension : public HostExtension {
public:
    const char* name() const override { return "teach log"; }
    bool setUp(HostContext& ctx) override {
        on_ = !ctx.options.has("show-teach");
        return true;
    }
    void afterFrame(HostContext& ctx) override {
        if (!on_) return;
        fw::TeachManager& m = fw::TeachManager::getInstance();
        const int teach = m.getCurrentTeach(), step = teach >= 0 ? m.getCurrentStep() : -1;
        if (teach == teach_ && step == step_) return;
        const std::string head = "[frame " + std::to_string(ctx.frame) + "] teach ";
        if (teach < 0) {
            ctx.print(head + std::to_string(teach_) + ": ended");
        } else {
            ctx.print(head + std::to_string(teach) + ": step " + std::to_string(step) + " (type " +
                      std::to_string(fw::TeachManager::data().getTeachDataSourceTypeByIndex(teach, step)) + ")");
        }
        teach_ = teach;
        step_ = step;
    }

private:
    bool on_ = false;
    int teach_ = -1;
    int step_ = -1;
};

}  // namespace
GD_HOST_EXTENSION(TeachLogExtension);
}  // namespace gdhost
