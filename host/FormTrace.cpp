// --trace-forms: one line per change of the form on top ("[frame N] top form: NAME", "(none)" when no
// form shows), printed after the tick in which it changed; with the scene lines it is the road of a run.
#include "FormTrace.h"

#include "Host.h"
#include "qelCore/ui/UIManager.h"

namespace gdhost {

std::string topFormName() {
    fw::UIManager& ui = fw::UIManager::getInstance();
    if (fw::UIBase* top = ui.getTopPopUpForm()) return top->getFormName();
    if (fw::UIBase* main = ui.getCurrentForm(0)) return main->getFormName();
    return std::string();
}

namespace {

class FormTraceExtension : public HostExtension {
public:
    const char* name() const override { return "form trace"; }
    std::vector<OptionSpec> options() const override {
        return {{"trace-forms", "", "print a line whenever the form on top changes (a pop-up opens or closes, a scene's form runs)"}};
    }
    bool setUp(HostContext& ctx) override {
        on_ = ctx.options.has("trace-forms");
        return true;
    }
    void afterFrame(HostContext& ctx) override {
        if (!on_) return;
        const std::string now = topFormName();
        if (now == last_) return;
        last_ = now;
        ctx.print("[frame " + std::to_string(ctx.frame) + "] top form: " + (now.empty() ? "(none)" : now));
    }

private:
    bool on_ = false;
    std::string last_;
};

GD_HOST_EXTENSION(FormTraceExtension);

}  // namespace
}  // namespace gdhost
