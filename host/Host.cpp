/*
 * Turns a command line into an engine run and drives it tick by tick until a limit, a script, a
 * signal or the game ends it. Registered factories are built into extensions and sorted first,
 * because their options and script verbs must be known before the command line and the script are
 * parsed. One HostContext then travels through set-up, launch, the loop and tear-down, and carries
 * the options, the frame number, the application and the exit code between host and extensions.
 * Input from the script is fed in ahead of the tick it is due in. Tear-down goes through the
 * extensions in reverse, while the application still exists.
 */
#include "Host.h"

#include "FormTrace.h"

#include <cxxabi.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>
#include <typeinfo>

#include "DemoScene.h"
#include "Script.h"
#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/FrameClock.h"
#include "engine/core/Scene.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/TextInput.h"
#include "engine/window/null/NullWindowBackend.h"

#ifndef GD_ASSETS_DIR
// Fallback for a build that does not define the folder. It is relative, so it depends on the
// current directory, and --assets overrides it.
#define GD_ASSETS_DIR "assets"
#endif

namespace gdhost {

// The checks go from existence to type to permission, so `why` names the first thing that is
// wrong. It is left alone on success.
bool usableFolder(const std::string& path, std::string& why, bool create, bool write) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        // Creation is tried for a missing path alone. Other stat errors, such as a parent folder
        // that may not be searched, are reported as they are even with `create`.
        if (errno != ENOENT || !create) {
            why = std::string("no such folder (") + std::strerror(errno) + ")";
            return false;
        }
        // The second stat fills `st` for the new folder, which the type check below reads.
        if (!engine::FileUtils::getInstance().createDirectory(path) || ::stat(path.c_str(), &st) != 0) {
            why = "the folder cannot be made";
            return false;
        }
    }
    if (!S_ISDIR(st.st_mode)) {
        why = "not a folder";
        return false;
    }
    // X_OK on a folder is the right to reach the files inside it; with R_OK alone the names could
    // be listed but the files not opened.
    if (::access(path.c_str(), write ? R_OK | W_OK | X_OK : R_OK | X_OK) != 0) {
        why = std::string(write ? "the folder cannot be written (" : "the folder cannot be read (") +
              std::strerror(errno) + ")";
        return false;
    }
    return true;
}

// Splits at the first 'x': "1280x720" gives "1280" and "720". A second 'x', as in "1x2x3", leaves
// "2x3" for the height, which is not a whole number and fails. The outputs are set after both
// halves have passed, so a failure leaves them as they were.
bool parseSize(const std::string& text, long lo, long hi, long& width, long& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long w = 0, h = 0;
    if (!parseWholeNumber(text.substr(0, x), lo, hi, w) || !parseWholeNumber(text.substr(x + 1), lo, hi, h)) return false;
    width = w;
    height = h;
    return true;
}

namespace {

// The list is a local static because registration runs during static initialisation, in an order
// across source files that the language leaves open. The first caller constructs it, whichever
// file that is.
std::vector<ExtensionFactory>& factories() {
    static std::vector<ExtensionFactory> f;
    return f;
}

// The handler does no more than set this flag, as little else is allowed inside a signal handler.
// The frame loop tests it between ticks, so the frame in progress finishes and the normal
// tear-down still runs.
volatile sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

// A variable that is set but empty counts as unset; otherwise the result would be a folder
// directly under the root.
std::string defaultWritable() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/glimmerdeep";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/glimmerdeep";
    return "writable";
}

// An unnamed scene is shown by its C++ type. The demangler allocates its result with malloc, so it
// is copied and then freed; on failure the raw type name is used and free gets null, which does
// nothing.
std::string sceneName(engine::Scene* s) {
    if (!s) return "(none)";
    if (!s->getName().empty()) return s->getName();
    int status = 0;
    char* d = abi::__cxa_demangle(typeid(*s).name(), nullptr, nullptr, &status);
    std::string n = status == 0 && d ? d : typeid(*s).name();
    std::free(d);
    return n;
}

// The largest frame count: a script's frames and a tap's release after them stay far from overflow.
constexpr long kMaxFrames = 1000000000L;

// The two "pace" entries share a group, which is what makes parseArgs refuse them together. A name
// added here also needs its branch in parseArgs, or its value ends up in `extra`.
const std::vector<OptionSpec> kBuiltIn = {
    {"help", "", "show this help"},
    {"frames", "N", "run N frames at a fixed 1/60 s, then quit (0.." + std::to_string(kMaxFrames) +
                        "; default: until told to quit)"},
    {"script", "FILE", "replay the input script FILE (see below)"},
    {"assets", "DIR", "the assets folder (default: the built demo content)"},
    {"writable", "DIR", "where settings and saves go (default: ~/.local/share/glimmerdeep)"},
    {"realtime", "", "run frames at the display's pace (default without --frames and --script)", "pace"},
    {"fast", "", "run frames as fast as possible (default with --frames or --script)", "pace"},
};

void printHelp(const std::vector<std::unique_ptr<HostExtension>>& exts) {
    std::printf(
        "Usage: glimmerdeep [options]\n\nRuns the game: the preload, then the title. In a window when there is a\n"
        "display, otherwise off-screen. An option that shows a demo or a viewer runs that instead.\n\nOptions:\n");
    auto line = [](const OptionSpec& o) {
        // The left column is padded to 24 characters; a longer option pushes its help text to the
        // right and is not cut.
        std::string left = "  --" + o.name + (o.argument.empty() ? "" : " " + o.argument);
        std::printf("%-24s %s\n", left.c_str(), o.help.c_str());
    };
    for (auto& o : kBuiltIn) line(o);
    for (auto& e : exts)
        for (auto& o : e->options()) line(o);
    std::printf(
        "\nAt most one option shows or does something (--player-state, --show-..., --play-level, the demos), one\n"
        "chooses the drawing (--headless, --window, --null-renderer) and one the pace (--realtime, --fast).\n");
    std::printf(
        "\nScript: one command per line, '#' starts a comment. FRAME counts ticks from 1; a command\n"
        "is injected just before that tick. X Y are design points (origin lower-left, y up).\n"
        "  FRAME down ID X Y | move ID X Y | up ID X Y | cancel ID X Y   a finger\n"
        "  FRAME tap X Y              finger 0 down at FRAME, up at FRAME+1\n"
        "  FRAME key back|menu|CODE   a key pressed and released (back = 6)\n"
        "  FRAME background | foreground   the app is hidden / shown again\n"
        "  FRAME text WORDS...        type into the text field being edited; erase [N] | submit\n"
        "  FRAME quit                 end after that frame\n"
        "  FRAME wait-form NAME       the later commands wait for the form NAME on top; their frames\n"
        "                             then count from the frame it shows as if it were FRAME\n");
    for (auto& e : exts)
        for (auto& v : e->scriptVerbs()) std::printf("  FRAME %s\n", v.help.c_str());
    std::printf(
        "\nOutput: one line per scene change (\"[frame N] scene: NAME\"), and what the running scene reports.\n");
}

// The format may use one or both strings, since printf ignores surplus arguments. The result is
// always false, so a caller can report and leave in one statement.
bool refuse(const char* fmt, const std::string& a, const std::string& b = std::string()) {
    std::fprintf(stderr, "glimmerdeep: ");
    std::fprintf(stderr, fmt, a.c_str(), b.c_str());
    std::fprintf(stderr, " (see --help)\n");
    return false;
}

// Returns false on a bad command line, with a message naming the option at fault: an unknown option, a
// value that is missing, empty or not wanted, an option given twice, two options that exclude each
// other, an option without the one it needs, a number that is not whole or out of its range.
bool parseArgs(int argc, char** argv, const std::vector<std::unique_ptr<HostExtension>>& exts, HostOptions& o,
               std::vector<OptionSpec>& given) {
    // Keyed by name, so an extension's option with the name of an earlier one replaces its spec.
    std::map<std::string, OptionSpec> specs;
    for (const OptionSpec& s : kBuiltIn) specs[s.name] = s;
    for (auto& e : exts)
        for (OptionSpec& s : e->options()) specs[s.name] = std::move(s);
    std::set<std::string> seen;
    std::map<std::string, std::string> groupTaken;  // group -> the option that took it
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A bare "--" has size 2 and is refused here too, as it would give an empty name.
        if (a.rfind("--", 0) != 0 || a.size() == 2) return refuse("unexpected argument \"%s\"", a);
        std::string name = a.substr(2), value;
        // The first '=' splits: "--script=a=b" gives the name "script" and the value "a=b".
        const size_t eq = name.find('=');
        const bool inlineValue = eq != std::string::npos;
        if (inlineValue) {
            value = name.substr(eq + 1);
            name.erase(eq);
        }
        const auto it = specs.find(name);
        if (it == specs.end()) return refuse("unknown option --%s", name);
        const OptionSpec& spec = it->second;
        if (!seen.insert(name).second) return refuse("--%s is given more than once", name);
        if (spec.argument.empty()) {
            if (inlineValue) return refuse("--%s takes no value", name);
        } else {
            if (!inlineValue) {
                if (i + 1 >= argc) return refuse("--%s needs a value (%s)", name, spec.argument);
                // The next word is taken whatever it looks like, so "--script --fast" reads a
                // script called "--fast". Advancing `i` keeps the loop from parsing that word
                // again as an option.
                value = argv[++i];
            }
            if (value.empty()) return refuse("--%s needs a value (%s), not an empty one", name, spec.argument);
        }
        if (!spec.group.empty()) {
            // emplace keeps an existing entry, so on a clash `g` still holds the option that came
            // first and the message can name both.
            auto [g, fresh] = groupTaken.emplace(spec.group, name);
            if (!fresh) return refuse("--%s and --%s cannot be given together", g->second, name);
            if (spec.group == "mode") o.sceneOptionGiven = true;
        }
        // A copy, because `specs` dies with this function while the caller still reads the list.
        given.push_back(spec);
        if (name == "help") {
            o.help = true;
        } else if (name == "frames") {
            if (!parseWholeNumber(value, 0, kMaxFrames, o.frames))
                return refuse("--frames wants a number of frames from 0 to %s, not \"%s\"", std::to_string(kMaxFrames),
                              value);
        } else if (name == "realtime" || name == "fast") {
            o.realtime = name == "realtime";
            o.realtimeGiven = true;
        } else if (name == "script") {
            o.script = value;
        } else if (name == "assets") {
            o.assets = value;
        } else if (name == "writable") {
            o.writable = value;
        } else {
            // A flag is stored with an empty value, so its presence is tested with has() and not
            // by what get() returns.
            o.extra[name] = value;
        }
    }
    // Checked after the loop so that an option may come before the one it needs.
    for (const OptionSpec& s : given)
        if (!s.needs.empty() && !seen.count(s.needs)) return refuse("--%s needs --%s", s.name, s.needs);
    return true;
}

// The folders and files the options name, checked before anything runs: false with a message naming the
// option when one is missing or unusable.
bool checkPaths(const HostOptions& o, bool readOnlyWritable) {
    std::string why;
    // The assets folder must exist already and needs no write permission.
    if (!usableFolder(o.assets, why, false, false))
        return GD_FAIL_KEEP("glimmerdeep", nullptr, "--assets %s: %s", o.assets.c_str(), why.c_str());
    // For a run that only reads saves, both creating the folder and asking for write access are
    // turned off.
    if (!usableFolder(o.writable, why, !readOnlyWritable, !readOnlyWritable))
        return GD_FAIL_KEEP("glimmerdeep", nullptr, "--writable %s: %s", o.writable.c_str(), why.c_str());
    struct stat st;
    if (!o.script.empty()) {
        if (::stat(o.script.c_str(), &st) != 0)
            return GD_FAIL_KEEP("glimmerdeep", nullptr, "--script %s: %s", o.script.c_str(),
                                std::strerror(errno));
        // A FIFO or a device would block or never end.
        if (!S_ISREG(st.st_mode))
            return GD_FAIL_KEEP("glimmerdeep", nullptr, "--script %s: not a regular file", o.script.c_str());
    }
    return true;
}

}  // namespace

// The return value lets a static constant be initialised with the call, which is how
// GD_HOST_EXTENSION registers a class before main.
bool registerExtension(ExtensionFactory f) {
    factories().push_back(std::move(f));
    return true;
}

int runHost(int argc, char** argv) {
    std::vector<std::unique_ptr<HostExtension>> exts;
    // A factory may return null to leave its extension out of this run.
    for (auto& f : factories())
        if (auto e = f()) exts.push_back(std::move(e));
    // Extensions of equal order stay in registration order, so two that depend on each other need
    // different order() values.
    std::stable_sort(exts.begin(), exts.end(), [](const auto& a, const auto& b) { return a->order() < b->order(); });

    HostContext ctx;
    ctx.options.assets = GD_ASSETS_DIR;
    ctx.options.writable = defaultWritable();
    // Flushed per line so that output sent to a pipe or file appears as it happens and not when a
    // buffer fills.
    ctx.print = [](const std::string& s) {
        std::fputs(s.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    std::vector<OptionSpec> given;
    if (!parseArgs(argc, argv, exts, ctx.options, given)) return 2;
    if (ctx.options.help) {
        printHelp(exts);
        return 0;
    }
    // One such option is enough to make the whole run treat the folder as read-only.
    const bool readOnlyWritable =
        std::any_of(given.begin(), given.end(), [](const OptionSpec& s) { return s.readsWritableOnly; });
    if (!checkPaths(ctx.options, readOnlyWritable)) return 2;

    // A negative count means --frames was not given. "--frames 0" is therefore a given count and
    // selects the fast pace.
    if (!ctx.options.realtimeGiven) ctx.options.realtime = ctx.options.frames < 0 && ctx.options.script.empty();

    std::vector<ScriptCommand> script;
    if (!ctx.options.script.empty()) {
        engine::Bytes raw;
        if (!engine::FileUtils::readRawFile(ctx.options.script, raw)) {
            std::fprintf(stderr, "glimmerdeep: --script %s: cannot be read\n", ctx.options.script.c_str());
            return 2;
        }
        std::string err;
        // The verbs go to the parser so that it can accept the extensions' commands along with its
        // own.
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
    // Absolute folders, so that a path the file layer resolved once names the same file when it is
    // read again (the audio cache keys its clips by the resolved path).
    fu.setSearchPaths({std::filesystem::absolute(ctx.options.assets).lexically_normal().string()});
    fu.setWritablePath(std::filesystem::absolute(ctx.options.writable).lexically_normal().string());
    auto& director = engine::Director::getInstance();
    engine::NullWindowBackend scriptInput;  // dropped by director.reset() below
    // Each tick advances the game by 1/60 s however long it really took, so a replayed script
    // meets the same game times at either pace.
    director.setClock(std::make_unique<engine::FixedStepClock>(1.0 / 60.0));
    // The frame number is read when the scene changes. A scene shown during launch, before the
    // loop starts, is reported as frame 0.
    director.addSceneObserver([&ctx](engine::Scene*, engine::Scene* now) {
        ctx.print("[frame " + std::to_string(ctx.frame) + "] scene: " + sceneName(now));
    });

    for (auto& e : exts) {
        // One failure tears down every extension, including those whose setUp has not run yet, so
        // a tearDown must cope with nothing having been set up.
        if (!e->setUp(ctx)) {
            std::fprintf(stderr, "glimmerdeep: %s could not start\n", e->name());
            for (auto it = exts.rbegin(); it != exts.rend(); ++it) (*it)->tearDown(ctx);
            return ctx.exitCode ? ctx.exitCode : 1;
        }
    }
    // Looked at after the whole set-up loop: an extension that sets `finished` does not stop the
    // later ones from being set up.
    if (ctx.finished) {
        for (auto it = exts.rbegin(); it != exts.rend(); ++it) (*it)->tearDown(ctx);
        director.reset();
        return ctx.exitCode;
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
        // A "wait-form" holds the later commands until its form is on top; from then on the script's
        // frames are shifted by the wait.
        long shift = 0;
        // Points into `script`, which must not grow or shrink while the loop runs.
        const ScriptCommand* waiting = nullptr;
        for (ctx.frame = 1; !ctx.quit && !g_stop; ++ctx.frame) {
            if (ctx.options.frames >= 0 && ctx.frame > ctx.options.frames) break;
            bool quitAfter = false;
            // Asked for again on each tick, since the window backend can change or go away during
            // the run.
            engine::WindowBackend* input = director.getWindowBackend();
            if (!input) director.setWindowBackend(input = &scriptInput);
            if (waiting && topFormName() == waiting->text) {
                // A wait written for frame 10 whose form is seen at tick 250 gives a shift of 240,
                // so a command at frame 15 runs at tick 255. The shift is replaced, not added to,
                // because the difference already contains earlier waits.
                shift = ctx.frame - waiting->frame;
                waiting = nullptr;
            }
            // Uses <= so that several commands of one frame, and any that are overdue, run before
            // this tick. A command not yet due holds back those behind it. Starting a wait ends
            // the loop after `next` has moved past the wait itself.
            for (; !waiting && next < script.size() && script[next].frame + shift <= ctx.frame; ++next) {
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
                    // Unlike touches and keys, which sit in the backend until the tick dispatches
                    // them, this and the text commands act at once. Text in the same frame as a
                    // tap is therefore inserted before the tap arrives.
                    case ScriptCommand::Kind::Background: ctx.application->enterBackground(); break;
                    case ScriptCommand::Kind::Foreground: ctx.application->enterForeground(); break;
                    // Deferred to a local flag so that the tick still runs, along with the
                    // remaining commands of this frame.
                    case ScriptCommand::Kind::Quit: quitAfter = true; break;
                    case ScriptCommand::Kind::Text: engine::ui::TextInput::getInstance().insertText(c.text); break;
                    // For this command `id` carries the number of characters to erase.
                    case ScriptCommand::Kind::Erase: engine::ui::TextInput::getInstance().deleteBackward(size_t(c.id)); break;
                    case ScriptCommand::Kind::Submit: engine::ui::TextInput::getInstance().pressReturn(); break;
                    case ScriptCommand::Kind::WaitForm:
                        if (topFormName() == c.text) {
                            shift = ctx.frame - c.frame;
                        } else {
                            waiting = &c;
                        }
                        break;
                    case ScriptCommand::Kind::Extension:
                        // The command goes to each extension that lists the verb, so two that
                        // share a verb both receive it.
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
                // The deadline moves on from the previous deadline, not from now, so a sleep that
                // overruns slightly is made up in the next frame. An interval of 1/60 s becomes
                // 16666 microseconds.
                due += std::chrono::microseconds(static_cast<long>(director.getAnimationInterval() * 1e6));
                const auto now = std::chrono::steady_clock::now();
                if (due > now)
                    std::this_thread::sleep_until(due);
                else
                    due = now;  // behind: do not race to catch up
            }
            if (quitAfter || director.isEndRequested()) ctx.quit = true;
            // Limited to open-ended runs without a script; a given frame count or a script can
            // legitimately run with no scene. Frame 601 is the first that can end the run here.
            if (ctx.options.frames < 0 && script.empty() && !director.getRunningScene() && ctx.frame > 600) {
                // Nothing to show and nothing to replay: do not spin forever.
                engine::logWarning("glimmerdeep: no scene after 600 frames; quitting");
                ctx.quit = true;
            }
        }
        // The counter is one past the last tick on each way out of the loop. With --frames 3 the
        // loop breaks at 4 and 3 is reported; with --frames 0 it breaks at 1 and 0 is reported.
        --ctx.frame;
        ctx.print("glimmerdeep: ran " + std::to_string(ctx.frame) + " frames");
    }
    // Reached after a failed launch as well as after a normal run.
    engine::UserDefault::getInstance().flush();
    // Reverse order, so an extension can still rely on those set up before it. The director and
    // the application are still there at this point.
    for (auto it = exts.rbegin(); it != exts.rend(); ++it) (*it)->tearDown(ctx);
    // Must come before this function returns, because the director may hold a pointer to the local
    // `scriptInput`.
    director.reset();
    ctx.application.reset();
    return ctx.exitCode;
}

}  // namespace gdhost
