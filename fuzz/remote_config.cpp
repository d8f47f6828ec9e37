// Fuzzes the remote-configuration defaults file and the key paths looked up in it.
// Input: first line is the key, the rest is the file "raw/default.json". The file is served from memory
// by a file-read delegate (no search path holds it), so no input touches the disk.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "platform/MacSDK.h"

namespace {

std::string g_body;

class MemoryDefaults : public engine::FileReadDelegate {
public:
    bool readFile(const std::string&, engine::Bytes&) override { return false; }
    bool readUnresolved(const std::string& filename, engine::Bytes& out) override {
        if (filename != "raw/default.json") return false;
        out.assign(g_body.begin(), g_body.end());
        return true;
    }
    bool existsUnresolved(const std::string& filename) override { return filename == "raw/default.json"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        auto& fu = engine::FileUtils::getInstance();
        fu.setSearchPaths({"/nonexistent-gd-fuzz-remote-config"});
        fu.setDelegate(std::make_unique<MemoryDefaults>());
        return true;
    }();
    (void)ready;
    std::string in(reinterpret_cast<const char*>(data), size);
    size_t nl = in.find('\n');
    std::string key = nl == std::string::npos ? in : in.substr(0, nl);
    g_body = nl == std::string::npos ? std::string() : in.substr(nl + 1);
    MacSDK::resetForTesting();
    const rapidjson::Value* v = MacSDK::getRemoteConfig(key.c_str());
    if (v && v->IsString()) (void)v->GetStringLength();
    v = MacSDK::getRemoteConfig(nullptr);
    (void)v;
    return 0;
}
