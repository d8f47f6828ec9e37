// Forms from the host's script, for runs that go through the game's own screens:
//     F form NAME        opens the form NAME as a pop-up (as a screen's button would)
//     F press ELEMENT    taps the middle of ELEMENT of the pop-up on top, or of the scene's form when
//                        no pop-up is open (down at F, up at F+1)
//     F settings         prints the music and sound switches and the language in use
// Each prints a line ("[frame F] form: ...", "press: ...", "settings: ..."); a name that is not there is
// reported and nothing happens.
#include <cstdio>
#include <string>

#include "FormTrace.h"
#include "Host.h"
#include "engine/core/Director.h"
#include "engine/window/InputEvent.h"
#include "engine/window/WindowBackend.h"
#include "qelCore/i18n/MultiLanguageManager.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/ui/UIManager.h"

namespace gdhost {
namespace {

std::string at(const HostContext& ctx) { return "[frame " + std::to_string(ctx.frame) + "] "; }

class FormHostExtension : public HostExtension {
public:
    const char* name() const override { return "form script"; }
    std::vector<ScriptVerb> scriptVerbs() const override {
        return {{"form", 1, "form NAME            open the form NAME as a pop-up"},
                {"press", 1, "press ELEMENT        tap the middle of ELEMENT of the pop-up on top (or of the scene's form)"},
                {"press-on", 2, "press-on FORM ELEMENT  the same, only when FORM is on top (an offer that may or may not show)"},
                {"settings", 0, "settings             print the music and sound switches and the language"}};
    }

    void runScriptCommand(HostContext& ctx, const ScriptCommand& c) override {
        if (c.verb == "form") {
            fw::UIBase* form = fw::UIManager::getInstance().popUpFormByName(c.args[0], false);
            ctx.print(at(ctx) + "form: " + c.args[0] + (form ? " open" : " could not be opened"));
        } else if (c.verb == "press") {
            press(ctx, c.args[0]);
        } else if (c.verb == "press-on") {
            if (topFormName() == c.args[0]) press(ctx, c.args[1]);
            else ctx.print(at(ctx) + "press-on: \"" + c.args[0] + "\" is not on top; nothing pressed");
        } else {
            const fw::SoundManager& sound = fw::SoundManager::getInstance();
            const fw::MultiLanguageManager& lang = fw::MultiLanguageManager::getInstance();
            const std::string tag = lang.getCurrentLanguageTag().empty() ? "(none)" : lang.getCurrentLanguageTag();
            ctx.print(at(ctx) + "settings: music " + (sound.isMusicCanPlay() ? "on" : "off") + ", sound " +
                      (sound.isSoundCanPlay() ? "on" : "off") + ", language " + tag + ", \"Languages\" reads \"" +
                      lang.getString("Languages") + "\"");
        }
    }

    void beforeFrame(HostContext& ctx) override {
        if (!release_ || ctx.frame < releaseFrame_) return;
        if (engine::WindowBackend* input = engine::Director::getInstance().getWindowBackend())
            input->post(engine::InputEvent::touch(engine::InputEvent::Kind::TouchEnded, 0, releaseAt_));
        release_ = false;
    }

private:
    void press(HostContext& ctx, const std::string& element) {
        fw::UIManager& ui = fw::UIManager::getInstance();
        fw::UIBase* top = ui.getTopPopUpForm();
        if (!top) top = ui.getCurrentForm(0);  // no pop-up: the scene's own form
        if (!top) {
            ctx.print(at(ctx) + "press: no form is open");
            return;
        }
        fw::UIBase* target = top->findChildByName(top->getFormName(), element);
        engine::WindowBackend* input = engine::Director::getInstance().getWindowBackend();
        if (!target || !input) {
            ctx.print(at(ctx) + "press: \"" + top->getFormName() + "\" has no element \"" + element + "\"");
            return;
        }
        const engine::Size& s = target->getContentSize();
        const engine::Vec2 p = target->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
        char where[64];
        std::snprintf(where, sizeof where, " at (%.0f, %.0f)", p.x, p.y);
        ctx.print(at(ctx) + "press: " + element + " of " + top->getFormName() + where);
        // The finger goes down before this tick and comes up before the next, like the script's tap.
        input->post(engine::InputEvent::touch(engine::InputEvent::Kind::TouchBegan, 0, p));
        releaseAt_ = p;
        releaseFrame_ = ctx.frame + 1;
        release_ = true;
    }

    bool release_ = false;
    long releaseFrame_ = 0;
    engine::Vec2 releaseAt_;
};

GD_HOST_EXTENSION(FormHostExtension);

}  // namespace
}  // namespace gdhost
