#include "data/analytics/AnalyticsPlatform.h"

#include "platform/QelSDK.h"

namespace qel {

namespace {
// The platform SDK bridge. It cannot tell a missing method from a method that answered nothing for
// texts, and answers false, 0 or 0.0 for missing methods of the other kinds; the callers treat those
// the same way, so nothing is lost. A text that the bridge replaces by its placeholder for a missing
// method is never taken as an answer here: only a real answer (getConfig returning true) is.
class SdkBridge final : public AnalyticsPlatform {
public:
    ConfigResult getConfig(int key, std::string& out) override {
        std::string answer;
        if (!QelSDK::getConfig(key, answer)) return ConfigResult::NoText;
        out = answer;
        return ConfigResult::Text;
    }
    bool trackEvent(const std::string& name, const std::string& params) override {
        return QelSDK::trackEvent(name, params);
    }
    std::optional<bool> getRemoteConfigBoolean(const std::string& key) override {
        return QelSDK::getRemoteConfigBoolean(key);
    }
    std::optional<int> getRemoteConfigInt(const std::string& key) override { return QelSDK::getRemoteConfigInt(key); }
    std::optional<double> getRemoteConfigDouble(const std::string& key) override {
        return QelSDK::getRemoteConfigDouble(key);
    }
    std::optional<std::string> getRemoteConfigString(const std::string& key) override {
        std::string value;
        QelSDK::getRemoteConfigString(key, value);
        return value;
    }
};

AnalyticsPlatform& bridge() {
    static SdkBridge sdk;
    return sdk;
}

AnalyticsPlatform* g_installed = nullptr;
}  // namespace

AnalyticsPlatform& analyticsPlatform() { return g_installed ? *g_installed : bridge(); }

void setAnalyticsPlatform(AnalyticsPlatform* platform) { g_installed = platform; }

}  // namespace qel
