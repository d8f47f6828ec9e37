#pragma once
// DcUtil: the reports to the game's analytics service. Every report is one POST of the engine's HTTP
// client to dotUrl + the report name, with a form body of "&key=value" fields; nothing waits for or
// reads the answer, and a failed request is simply lost.
//
// dotUrl is the setting "Server.AnalyticsDotUrl" (qel::ServerSettings; an address ending in
// "/api/Dot/"), read on first use or by loadSettings(). While it is empty nothing is sent.
//
// Every value in a body is percent-encoded (qel::urlEncode), so names and identity values cannot add or
// change fields. The identity values (application id, user id, version) come from the platform SDK's
// configuration on first use; a value the SDK does not give stays empty and is asked for again at the
// next report. Reports other than onEvent and startLevel are dropped while the application id or the
// user id is empty. GL thread only.
#include <string>

class DcUtil {
public:
    static std::string dotUrl;
    static std::string appid;
    static std::string uid;
    static std::string version;

    // Reads dotUrl from the settings store again.
    static void loadSettings();
    // Forgets the identity values and the loaded settings (tests, a new configuration).
    static void reset();

    static void onEvent(const std::string& name);
    static void startLevel(int level);
    static void finishLevel(int level);
    static void failLevel(int level);
    static void statsLevelWinData(int level, int steps);
    static void statsLevelLoseData(int level, int targets);
    static void statsLevelRestartData(int level);
    static void statsLevelPopCount(int level, const std::string& popName, int popNum);

    static std::string& getAppid();
    static std::string& getUid();
    static std::string& getVersion();

    // POST of body to url; nothing is sent when url is empty.
    static void send(const std::string& url, const std::string& body);

    // The tag of the analytics requests on the engine's HTTP client.
    static constexpr const char* kRequestTag = "DcUtil";

private:
    static void fillIdentity();
    static bool hasIdentity();
    static const std::string& base();
    static bool settingsLoaded_;
};
