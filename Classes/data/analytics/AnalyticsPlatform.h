#pragma once
// What the analytics, the behaviour analysis and the game-server client ask of the platform SDK:
// configuration values, event tracking and remote configuration. Each call reports a method that the
// SDK lacks apart from an answer, because the callers treat the two differently.
//
// The installed implementation is the platform SDK bridge (static methods of com/android/client/Tavo,
// see AnalyticsPlatform.cpp); tests install their own double with setAnalyticsPlatform().
#include <optional>
#include <string>

namespace qel {

class AnalyticsPlatform {
public:
    virtual ~AnalyticsPlatform() = default;

    enum class ConfigResult {
        Missing,  // the SDK has no "getConfig" method
        NoText,   // the call returned no string
        Text,     // out holds the answer
    };
    // getConfig(n) "(I)Ljava/lang/String;"
    virtual ConfigResult getConfig(int key, std::string& out) = 0;
    // trackEvent(name, params) "(Ljava/lang/String;Ljava/lang/String;)V"; false when the method is missing.
    virtual bool trackEvent(const std::string& name, const std::string& params) = 0;
    // getRemoteConfigBoolean/Int/Double/String(key); nullopt when the method is missing.
    virtual std::optional<bool> getRemoteConfigBoolean(const std::string& key) = 0;
    virtual std::optional<int> getRemoteConfigInt(const std::string& key) = 0;
    virtual std::optional<double> getRemoteConfigDouble(const std::string& key) = 0;
    virtual std::optional<std::string> getRemoteConfigString(const std::string& key) = 0;
};

// The implementation in use (never null).
AnalyticsPlatform& analyticsPlatform();
// Installs an implementation (not owned; it must outlive its use). nullptr restores the platform bridge.
void setAnalyticsPlatform(AnalyticsPlatform* platform);

// Configuration numbers of getConfig.
enum SdkConfigKey : int {
    SDK_CONFIG_APP_ID = 1,
    SDK_CONFIG_SERVER_BASE = 2,
    SDK_CONFIG_API_VERSION = 3,
    SDK_CONFIG_LANGUAGE = 6,
    SDK_CONFIG_COUNTRY = 7,
    SDK_CONFIG_VERSION_CODE = 8,
    SDK_CONFIG_GAME_VERSION = 9,
    SDK_CONFIG_DEVICE_ID = 11,
};

// The parameter text that every tracked event carries.
constexpr const char* kTrackEventParams = "default,default";

}  // namespace qel
