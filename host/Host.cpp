#include "Host.h"

#include <cxxabi.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "DemoScene.h"
#include "Script.h"
#include "engine/ui/TextInput.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/FrameClock.h"
#include "engine/core/Scene.h"
#include "engine/events/EventDispatcher.h"
#include "engine/window/null/NullWindowBackend.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"

#ifndef GD_ASSETS_DIR
#define GD_ASSETS_DIR "assets"
#endif

namespace gdhost {

bool parseWholeNumber(const std::string& text, long lo, long hi, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (!end || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

namespace {

std::vector<ExtensionFactory>& factories() {
    static std::vector<ExtensionFactory> f;
    return f;
}

volatile sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

std::string defaultWritable() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/glimmerdeep";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/glimmerdeep";
    return "writable";
}

std::string sceneName(engine::Scene* s) {
    if (!s) return "(none)";
    if (!s->getName().empty()) return s->getName();
    int status = 0;
    char* d = abi::__cxa_demangle(typeid(*s).name(), nullptr, nullptr, &status);
    std::string n = status == 0 && d ? d : typeid(*s).name();
    std::free(d);
    return n;
}

const std::vector<OptionSpec> kBuiltIn = {
    {"help", "", "show this help"},
    {"frames", "N", "run N frames at a fixed 1/60 s, then quit (default: until told to quit)"},
    {"script", "FILE", "replay the input script FILE (see below)"},
    {"assets", "DIR", "the assets folder (default: the built demo content)"},
    {"writable", "DIR", "where settings and saves go (default: ~/.local/share/glimmerdeep)"},
    {"realtime", "", "run frames at the display's pace (default without --frames and --script)"},
    {"fast", "", "run frames as fast as possible (default with --frames or --script)"},
};

void printHelp(const std::vector<std::unique_ptr<HostExtension>>& exts) {
    std::printf(
        "Usage: glimmerdeep [options]\n\nRuns the game: the preload, then the title. In a window when there is a\n"
        "display, otherwise off-screen. An option that shows a demo or a viewer runs that instead.\n\nOptions:\n");
    auto line = [](const OptionSpec& o) {
        std::string left = "  --" + o.name + (o.argument.empty() ? "" : " " + o.argument);
        std::printf("%-24s %s\n", left.c_str(), o.help.c_str());
    };
    for (auto& o : kBuiltIn) line(o);
    for (auto& e : exts)
        for (auto& o : e->options()) line(o);
    std::printf(
        "\nScript: one command per line, '#' starts a comment. FRAME counts ticks from 1; a command\n"
        "is injected just before that tick. X Y are design points (origin lower-left, y up).\n"
        "  FRAME down ID X Y | move ID X Y | up ID X Y | cancel ID X Y   a finger\n"
        "  FRAME tap X Y              finger 0 down at FRAME, up at FRAME+1\n"
        "  FRAME key back|menu|CODE   a key pressed and released (back = 6)\n"
        "  FRAME background | foreground   the app is hidden / shown again\n"
        "  FRAME text WORDS...        type into the text field being edited; erase [N] | submit\n"
        "  FRAME quit                 end after that frame\n");
    for (auto& e : exts)
        for (auto& v : e->scriptVerbs()) std::printf("  FRAME %s\n", v.help.c_str());
    std::printf(
        "\nOutput: one line per scene change (\"[frame N] scene: NAME\"), and what the running scene reports.\n");
}

// Returns false on a bad command line.
bool parseArgs(int argc, char** argv, const std::vector<std::unique_ptr<HostExtension>>& exts, HostOptions& o) {
    std::map<std::string, bool> extTakesArg, extShowsScene;
    for (auto& e : exts)
        for (auto& s : e->options()) {
            extTakesArg[s.name] = !s.argument.empty();
            extShowsScene[s.name] = s.showsScene;
        }
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) != 0) {
            std::fprintf(stderr, "glimmerdeep: unexpected argument %s (see --help)\n", a.c_str());
            return false;
        }
        std::string name = a.substr(2), value;
        const size_t eq = name.find('=');
        bool inlineValue = eq != std::string::npos;
        if (inlineValue) {
            value = name.substr(eq + 1);
            name.erase(eq);
        }
        auto needValue = [&]() -> bool {
            if (inlineValue) return true;
            if (i + 1 >= argc) {
                std::fprintf(stderr, "glimmerdeep: --%s needs a value\n", name.c_str());
                return false;
            }
            value = argv[++i];
            return true;
        };
        if (name == "help") {
            o.help = true;
        } else if (name == "frames") {
            if (!needValue()) return false;
            char* end = nullptr;
            long n = std::strtol(value.c_str(), &end, 10);
            if (!end || *end || n < 0) {
                std::fprintf(stderr, "glimmerdeep: --frames needs a number of frames\n");
                return false;
            }
            o.frames = n;
        } else if (name == "realtime" || name == "fast") {
            o.realtime = name == "realtime";
            o.realtimeGiven = true;
        } else if (name == "script") {
            if (!needValue()) return false;
            o.script = value;
        } else if (name == "assets") {
            if (!needValue()) return false;
            o.assets = value;
        } else if (name == "writable") {
            if (!needValue()) return false;
            o.writable = value;
        } else if (extTakesArg.count(name)) {
            if (extTakesArg[name]) {
                if (!needValue()) return false;
            }
            o.extra[name] = value;
            if (extShowsScene[name]) o.sceneOptionGiven = true;
        } else {
            std::fprintf(stderr, "glimmerdeep: unknown option --%s (see --help)\n", name.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

bool registerExtension(ExtensionFactory f) {
    factories().push_back(std::move(f));
    return true;
}

int runHost(int argc, char** argv) {
    std::vector<std::unique_ptr<HostExtension>> exts;
    for (auto& f : factories())
        if (auto e = f()) exts.push_back(std::move(e));
    std::stable_sort(exts.begin(), exts.end(), [](const auto& a, const auto& b) { return a->order() < b->order(); });

    HostContext ctx;
    ctx.options.assets = GD_ASSETS_DIR;
    ctx.options.writable = defaultWritable();
    ctx.print = [](const std::string& s) {
        std::fputs(s.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    if (!parseArgs(argc, argv, exts, ctx.options)) return 2;
    if (ctx.options.help) {
        printHelp(exts);
        return 0;
    }

    if (!ctx.options.realtimeGiven) ctx.options.realtime = ctx.options.frames < 0 && ctx.options.script.empty();

    std::vector<ScriptCommand> script;
    if (!ctx.options.script.empty()) {
        engine::Bytes raw;
        if (!engine::FileUtils::readRawFile(ctx.options.script, raw)) {
            std::fprintf(stderr, "glimmerdeep: cannot read the script %s\n", ctx.options.script.c_str());
            return 2;
        }
        std::string err;
        std::vector<ScriptVerb> verbs;
        for (auto& e : exts)
            for (auto& v : e->scriptVerbs()) verbs.push_back(v);
        if (!parseScript(std::string(raw.begin(), raw.end()), script, err, verbs)) {
            std::fprintf(stderr, "glimmerdeep: %s: %s\n", ctx.options.script.c_str(), err.c_str());
            return 2;
        }
    }

    ::signal(SIGINT, onSignal);
    ::signal(SIGTERM, onSignal);

    // The engine.
    auto& fu = engine::FileUtils::getInstance();
    fu.setSearchPaths({ctx.options.assets});
    fu.setWritablePath(ctx.options.writable);
    auto& director = engine::Director::getInstance();
    engine::NullWindowBackend scriptInput;  // dropped by director.reset() below
    director.setClock(std::make_unique<engine::FixedStepClock>(1.0 / 60.0));
    director.addSceneObserver([&ctx](engine::Scene*, engine::Scene* now) {
        ctx.print("[frame " + std::to_string(ctx.frame) + "] scene: " + sceneName(now));
    });

    for (auto& e : exts) {
        if (!e->setUp(ctx)) {
            std::fprintf(stderr, "glimmerdeep: %s could not start\n", e->name());
            for (auto it = exts.rbegin(); it != exts.rend(); ++it) (*it)->tearDown(ctx);
            return ctx.exitCode ? ctx.exitCode : 1;
        }
    }
    if (!ctx.application) ctx.application = makeDemoApplication(ctx);
    if (!ctx.application->launch()) {
        std::fprintf(stderr, "glimmerdeep: the application did not start\n");
        ctx.exitCode = 1;
    } else {
        for (auto& e : exts) e->afterLaunch(ctx);
        size_t next = 0;
        // The script's touches and keys are input like a window's: posted to the window backend (the
        // window when there is one, else a null backend) and dispatched by the tick they are due in.
        if (!director.getWindowBackend()) director.setWindowBackend(&scriptInput);
        using K = engine::InputEvent::Kind;
        auto due = std::chrono::steady_clock::now();
        for (ctx.frame = 1; !ctx.quit && !g_stop; ++ctx.frame) {
            if (ctx.options.frames >= 0 && ctx.frame > ctx.options.frames) break;
            bool quitAfter = false;
            engine::WindowBackend* input = director.getWindowBackend();
            if (!input) director.setWindowBackend(input = &scriptInput);
            for (; next < script.size() && script[next].frame <= ctx.frame; ++next) {
                const ScriptCommand& c = script[next];
                const engine::Vec2 p(c.x, c.y);
                auto touch = [&](K kind) { input->post(engine::InputEvent::touch(kind, c.id, p)); };
                switch (c.kind) {
                    case ScriptCommand::Kind::Down: touch(K::TouchBegan); break;
                    case ScriptCommand::Kind::Move: touch(K::TouchMoved); break;
                    case ScriptCommand::Kind::Up: touch(K::TouchEnded); break;
                    case ScriptCommand::Kind::Cancel: touch(K::TouchCancelled); break;
                    case ScriptCommand::Kind::Key:
                        input->post(engine::InputEvent::keyPress(static_cast<engine::KeyCode>(c.key)));
                        break;
                    case ScriptCommand::Kind::Background: ctx.application->enterBackground(); break;
                    case ScriptCommand::Kind::Foreground: ctx.application->enterForeground(); break;
                    case ScriptCommand::Kind::Quit: quitAfter = true; break;
                    case ScriptCommand::Kind::Text: engine::ui::TextInput::getInstance().insertText(c.text); break;
                    case ScriptCommand::Kind::Erase: engine::ui::TextInput::getInstance().deleteBackward(size_t(c.id)); break;
                    case ScriptCommand::Kind::Submit: engine::ui::TextInput::getInstance().pressReturn(); break;
                    case ScriptCommand::Kind::Extension:
                        for (auto& e : exts) {
                            for (auto& v : e->scriptVerbs())
                                if (v.verb == c.verb) e->runScriptCommand(ctx, c);
                        }
                        break;
                }
            }
            for (auto& e : exts) e->beforeFrame(ctx);
            director.mainLoop();
            for (auto& e : exts) e->afterFrame(ctx);
            if (ctx.options.realtime) {
                due += std::chrono::microseconds(static_cast<long>(director.getAnimationInterval() * 1e6));
                const auto now = std::chrono::steady_clock::now();
                if (due > now)
                    std::this_thread::sleep_until(due);
                else
                    due = now;  // behind: do not race to catch up
            }
            if (quitAfter || director.isEndRequested()) ctx.quit = true;
            if (ctx.options.frames < 0 && script.empty() && !director.getRunningScene() && ctx.frame > 600) {
                // Nothing to show and nothing to replay: do not spin forever.
                engine::logWarning("glimmerdeep: no scene after 600 frames; quitting");
                ctx.quit = true;
            }
        }
        --ctx.frame;
        ctx.print("glimmerdeep: ran " + std::to_string(ctx.frame) + " frames");
    }
    engine::UserDefault::getInstance().flush();
    for (auto it = exts.rbegin(); it != exts.rend(); ++it) (*it)->tearDown(ctx);
    director.reset();
    ctx.application.reset();
    return ctx.exitCode;
}

}  // namespace gdhost
