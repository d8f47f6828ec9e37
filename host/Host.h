#pragma once
// The desktop host: options, the run loop and the hooks through which features plug in.
//
// A feature (the game start-up, off-screen rendering, screenshots, a window, the embedded JVM) lives in
// its own file in host/ and registers a HostExtension with GD_HOST_EXTENSION(ClassName). Extensions
// add options, set things up before the first frame (they may install a renderer, a view or the
// application), see every frame, and clean up. main.cpp does not change for them.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Script.h"
#include "engine/base/ParseInt.h"

namespace engine {
class Application;
}

namespace gdhost {

struct HostOptions {
    long frames = -1;           // -1: until told to quit
    std::string script;         // input script, or empty
    std::string assets;         // the assets folder
    std::string writable;       // the writable folder
    bool help = false;
    // Keep frames at the display's pace (sleep out the rest of each 1/60 s). The game time per frame
    // stays the fixed step either way. Default: on when neither --frames nor --script is given.
    bool realtime = false;
    bool realtimeGiven = false;
    // Options of extensions, by name without the dashes ("" for flags that were given).
    std::map<std::string, std::string> extra;
    // An option of the group "mode" was given (a demo, a viewer or a report): the game does not start.
    bool sceneOptionGiven = false;
    bool has(const std::string& name) const { return extra.count(name) != 0; }
    std::string get(const std::string& name, const std::string& def = std::string()) const {
        auto it = extra.find(name);
        return it == extra.end() ? def : it->second;
    }
};

// The host's numbers (options and their parts): a whole decimal number from lo to hi, digits with an
// optional leading '-' and nothing else (no spaces, no '+', no digits beyond the range, however many);
// false otherwise, and `out` is left as it was.
inline bool parseWholeNumber(const std::string& text, long lo, long hi, long& out) {
    return engine::parseInt(text, out, lo, hi, engine::kIntNoPlus);
}
// Whether `path` is a folder the host can use: there (or made, with `create`, when missing), a folder,
// readable, and writable when `write`; false with the reason in `why`.
bool usableFolder(const std::string& path, std::string& why, bool create = true, bool write = true);
// "WxH" with each side a whole number from lo to hi; false otherwise.
bool parseSize(const std::string& text, long lo, long hi, long& width, long& height);

struct HostContext {
    HostOptions options;
    long frame = 0;       // the number of the tick about to run / just run (from 1)
    bool quit = false;    // set to end the loop after this frame
    // Set in setUp when the run's work is done already (a report was printed): no application is
    // launched and no frame runs; the extensions are torn down and the host exits with exitCode.
    bool finished = false;
    int exitCode = 0;
    // The application the host launches; an extension may set it in setUp (the game, unless a "mode"
    // option shows something else). Without one the host runs its demo application (the viewers' base).
    std::unique_ptr<engine::Application> application;
    // Lines printed by the host go through here (stdout by default).
    std::function<void(const std::string&)> print;
};

struct OptionSpec {
    OptionSpec() = default;
    OptionSpec(std::string name, std::string argument, std::string help, std::string group = std::string(),
               std::string needs = std::string(), bool readsWritableOnly = false)
        : name(std::move(name)), argument(std::move(argument)), help(std::move(help)), group(std::move(group)),
          needs(std::move(needs)), readsWritableOnly(readsWritableOnly) {}
    std::string name;      // without the dashes
    std::string argument;  // "" for a flag, else the argument's name for --help
    std::string help;
    // Options of one group exclude each other (at most one of them is given), e.g. "mode": what the
    // host shows or does.
    std::string group;
    // An option this one only makes sense with (refused without it).
    std::string needs;
    // The option only reads the writable folder (the player's save): the folder must be there already
    // and nothing may be written to it.
    bool readsWritableOnly = false;
};

class HostExtension {
public:
    virtual ~HostExtension() = default;
    virtual const char* name() const = 0;
    // Lower runs first (set-up, frames) and last (tear-down).
    virtual int order() const { return 0; }
    virtual std::vector<OptionSpec> options() const { return {}; }
    // Before the application launches: install renderers, views, the application. False ends the host.
    virtual bool setUp(HostContext& ctx) { return true; }
    // After the application launched.
    virtual void afterLaunch(HostContext& ctx) {}
    // Before and after each tick.
    virtual void beforeFrame(HostContext& ctx) {}
    virtual void afterFrame(HostContext& ctx) {}
    virtual void tearDown(HostContext& ctx) {}
    // Script commands this extension adds, and their handler (run before the tick of its frame).
    virtual std::vector<ScriptVerb> scriptVerbs() const { return {}; }
    virtual void runScriptCommand(HostContext& ctx, const ScriptCommand& command) {}
};

using ExtensionFactory = std::function<std::unique_ptr<HostExtension>()>;
// Registers a factory; returns true (for static registration).
bool registerExtension(ExtensionFactory f);

#define GD_HOST_EXTENSION(Class)                                                                  \
    static const bool gd_host_ext_##Class = ::gdhost::registerExtension(                         \
        [] { return std::unique_ptr<::gdhost::HostExtension>(new Class()); })

// Runs the host; returns the process exit code.
int runHost(int argc, char** argv);

}  // namespace gdhost
