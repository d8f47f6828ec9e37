// Fuzzes the remote-configuration defaults file and the key paths looked up in it.
// Input: first line is the key, the rest is the file "raw/default.json".
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "platform/MacSDK.h"

namespace {
std::string& assetsDir() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/gd_fuzz_rc_XXXXXX";
        char* d = ::mkdtemp(tmpl);
        std::string s = d ? std::string(d) + "/" : std::string("/tmp/");
        engine::FileUtils::getInstance().createDirectory(s + "raw");
        engine::FileUtils::getInstance().addSearchPath(s);
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return s;
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = assetsDir();
    std::string in(reinterpret_cast<const char*>(data), size);
    size_t nl = in.find('\n');
    std::string key = nl == std::string::npos ? in : in.substr(0, nl);
    std::string body = nl == std::string::npos ? std::string() : in.substr(nl + 1);
    engine::FileUtils::getInstance().writeStringToFile(body, dir + "raw/default.json");
    MacSDK::resetForTesting();
    const rapidjson::Value* v = MacSDK::getRemoteConfig(key.c_str());
    if (v && v->IsString()) (void)v->GetStringLength();
    v = MacSDK::getRemoteConfig(nullptr);
    (void)v;
    return 0;
}
