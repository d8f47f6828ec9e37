// --demo-save NAME: starts from the demo save "saves/NAME.txt" of the assets: it is copied into the
// writable folder as the settings store before the game starts (replacing what was saved there).
#include <cstdio>
#include <filesystem>

#include "Host.h"

namespace gdhost {
namespace {

class DemoSaveExtension : public HostExtension {
public:
    const char* name() const override { return "demo save"; }
    int order() const override { return -10; }  // before the game reads the store
    std::vector<OptionSpec> options() const override {
        return {{"demo-save", "NAME", "start from the demo save saves/NAME.txt (e.g. level12: a player at level 12)"}};
    }
    bool setUp(HostContext& ctx) override {
        if (!ctx.options.has("demo-save")) return true;
        namespace fs = std::filesystem;
        const std::string name = ctx.options.get("demo-save");
        if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") != std::string::npos) {
            std::fprintf(stderr, "glimmerdeep: --demo-save wants a name of letters, digits, '-' and '_'\n");
            ctx.exitCode = 2;
            return false;
        }
        const fs::path from = fs::path(ctx.options.assets) / "saves" / (name + ".txt");
        std::error_code ec;
        fs::copy_file(from, fs::path(ctx.options.writable) / "UserDefault.txt", fs::copy_options::overwrite_existing,
                      ec);
        if (ec) {
            std::fprintf(stderr, "glimmerdeep: --demo-save %s: %s: %s\n", name.c_str(), from.string().c_str(),
                         ec.message().c_str());
            ctx.exitCode = 2;
            return false;
        }
        ctx.print("demo save: " + name);
        return true;
    }
};

GD_HOST_EXTENSION(DemoSaveExtension);

}  // namespace
}  // namespace gdhost
