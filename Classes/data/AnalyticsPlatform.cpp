/*
 * Answers every platform call as a missing method until another implementation is installed. The
 * installed pointer is looked up on each analyticsPlatform call, so a reference kept from an
 * earlier call does not follow a later installation.
 */
#include "data/AnalyticsPlatform.h"

namespace qel {

namespace {
// A build without the platform SDK: every method is missing.
class NoSdk final : public AnalyticsPlatform {
public:
    ConfigResult getConfig(int, std::string&) override { return ConfigResult::Missing; }
    bool trackEvent(const std::string&, const std::string&) override { return false; }
    // An empty optional lets callers tell a missing method from a real answer of false.
    std::optional<bool> getRemoteConfigBoolean(const std::string&) override { return std::nullopt; }
    std::optional<int> getRemoteConfigInt(const std::string&) override { return std::nullopt; }
    std::optional<double> getRemoteConfigDouble(const std::string&) override { return std::nullopt; }
    std::optional<std::string> getRemoteConfigString(const std::string&) override { return std::nullopt; }
};

AnalyticsPlatform& bridge() {
    static NoSdk noSdk;
    return noSdk;
}

AnalyticsPlatform* g_installed = nullptr;
}  // namespace

AnalyticsPlatform& analyticsPlatform() { return g_installed ? *g_installed : bridge(); }

void setAnalyticsPlatform(AnalyticsPlatform* platform) { g_installed = platform; }

}  // namespace qel
