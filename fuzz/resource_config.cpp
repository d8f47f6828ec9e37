// Fuzzes the title's resource list "resourceConfig.json": ResourceManager reads it into its lists and a
// frame loader is filled from them (the loader is dropped unrun). Input: the file's text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/FrameLoader.h"
#include "ui/ResourceManager.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

// Undefined behaviour ends the run (the fuzz build makes every check fatal). RapidJSON 1.1's parse stack
// adds to a null pointer on its first push (internal/stack.h, in every parse): that is the library's, left
// out by its entry in fuzz/suppressions/ubsan-ignorelist.txt.

namespace {
const std::string& dir() {
    static const std::string d = [] {
        char tmpl[] = "/tmp/gd_fuzz_resources_XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        std::string s = made ? std::string(made) + "/" : std::string("/tmp/");
        engine::FileUtils::getInstance().setSearchPaths({s});
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return s;
    }();
    return d;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::FileUtils::getInstance().writeStringToFile(std::string(reinterpret_cast<const char*>(data), size),
                                                       dir() + "resourceConfig.json");
    ResourceManager& rm = ResourceManager::getInstance();
    rm.clear();
    rm.loadResourceConfig("resourceConfig.json");
    FrameLoader* loader = new FrameLoader();
    rm.initFrameLoader(loader);
    loader->resources.clear();
    loader->load();  // no entries: completes and deletes itself
    return 0;
}
