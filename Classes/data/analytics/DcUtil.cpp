/*
 * Builds analytics reports and posts them, one HTTP request per report. A report first asks base()
 * for the address and stops if it is empty, then fills the identity values, then joins its fields
 * and hands them to send(). Address and identity sit in static members shared by the reports, so a
 * value found once serves later ones until reset(). The level reports other than startLevel also
 * stop while the identity is incomplete.
 */
#include "data/analytics/DcUtil.h"

#include "data/analytics/AnalyticsPlatform.h"
#include "data/analytics/ServerSettings.h"
#include "data/analytics/UrlEncode.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"

std::string DcUtil::dotUrl;
std::string DcUtil::appid;
std::string DcUtil::uid;
std::string DcUtil::version;
bool DcUtil::settingsLoaded_ = false;

namespace {
// Fills value from getConfig(key) while it is empty. A missing method or no answer leaves it empty.
void fill(std::string& value, int key) {
    // A value already set is kept, including one assigned from outside through the public members.
    if (!value.empty()) return;
    std::string answer;
    if (qel::analyticsPlatform().getConfig(key, answer) == qel::AnalyticsPlatform::ConfigResult::Text) value = answer;
}

// The key is written as it is and only the value is encoded, so keys must be plain text. The
// leading "&" lets fields be chained without separators.
std::string field(const char* key, const std::string& value) { return std::string("&") + key + "=" + qel::urlEncode(value); }
std::string field(const char* key, int value) { return std::string("&") + key + "=" + std::to_string(value); }
}  // namespace

void DcUtil::loadSettings() {
    dotUrl = qel::ServerSettings::analyticsDotUrl();
    // Set even when the address is empty, so an empty setting is not read again until
    // loadSettings() or reset() is called.
    settingsLoaded_ = true;
}

void DcUtil::reset() {
    appid.clear();
    uid.clear();
    version.clear();
    dotUrl.clear();
    settingsLoaded_ = false;
}

const std::string& DcUtil::base() {
    if (!settingsLoaded_) loadSettings();
    return dotUrl;
}

// The reference is to the shared member itself, so a caller that writes to it changes the later
// reports.
std::string& DcUtil::getAppid() {
    fill(appid, qel::SDK_CONFIG_APP_ID);
    return appid;
}

std::string& DcUtil::getUid() {
    fill(uid, qel::SDK_CONFIG_DEVICE_ID);
    return uid;
}

std::string& DcUtil::getVersion() {
    fill(version, qel::SDK_CONFIG_GAME_VERSION);
    return version;
}

void DcUtil::fillIdentity() {
    getAppid();
    getUid();
    getVersion();
}

// The version is left out of the test: without it a report still goes out, with an empty version
// field.
bool DcUtil::hasIdentity() { return !appid.empty() && !uid.empty(); }

void DcUtil::send(const std::string& url, const std::string& body) {
    if (url.empty()) return;
    auto request = engine::RefPtr<engine::HttpRequest>::adopt(new engine::HttpRequest());
    request->setUrl(url);
    request->setRequestType(engine::HttpRequest::Type::Post);
    request->setRequestData(body);
    request->setTag(kRequestTag);
    request->setResponseCallback([](engine::HttpClient*, engine::HttpResponse*) {});
    engine::HttpClient::getInstance()->send(request.get());
}

void DcUtil::onEvent(const std::string& name) {
    if (base().empty()) return;
    fillIdentity();
    // dotUrl can be read directly here because base() above has loaded it.
    send(dotUrl + "OnEventVer", field("appid", appid) + field("uid", uid) + "&event1=&event2=" + field("event3", name) +
                                    field("version", version));
}

void DcUtil::startLevel(int level) {
    if (base().empty()) return;
    fillIdentity();
    // Level 7 gives "&level_id=7&level_name=&version=..."; the name field is sent empty.
    send(dotUrl + "StartLevelVer",
         field("appid", appid) + field("uid", uid) + field("level_id", level) + "&level_name=" + field("version", version));
}

void DcUtil::finishLevel(int level) {
    if (base().empty()) return;
    fillIdentity();
    if (!hasIdentity()) return;
    send(dotUrl + "LevelSuccessVer",
         field("appid", appid) + field("uid", uid) + field("level_id", level) + "&level_name=" + field("version", version));
}

void DcUtil::failLevel(int level) {
    if (base().empty()) return;
    fillIdentity();
    if (!hasIdentity()) return;
    send(dotUrl + "LevelFailedVer",
         field("appid", appid) + field("uid", uid) + field("level_id", level) + "&level_name=" + field("version", version));
}

void DcUtil::statsLevelWinData(int level, int steps) {
    if (base().empty()) return;
    fillIdentity();
    if (!hasIdentity()) return;
    // Same report name as finishLevel(), with steps added and no level_name, so calling both for
    // one win posts two reports.
    send(dotUrl + "LevelSuccessVer",
         field("appid", appid) + field("uid", uid) + field("level_id", level) + field("version", version) + field("steps", steps));
}

void DcUtil::statsLevelLoseData(int level, int targets) {
    if (base().empty()) return;
    fillIdentity();
    if (!hasIdentity()) return;
    // Shares its report name with failLevel() in the same way; targets is the extra field.
    send(dotUrl + "LevelFailedVer", field("appid", appid) + field("uid", uid) + field("level_id", level) +
                                        field("version", version) + field("targets", targets));
}

void DcUtil::statsLevelRestartData(int level) {
    if (base().empty()) return;
    fillIdentity();
    if (!hasIdentity()) return;
    send(dotUrl + "LevelRestartVer", field("appid", appid) + field("uid", uid) + field("level_id", level) + field("version", version));
}

void DcUtil::statsLevelPopCount(int level, const std::string& popName, int popNum) {
    if (base().empty()) return;
    fillIdentity();
    if (!hasIdentity()) return;
    send(dotUrl + "LevelPopCountVer", field("appid", appid) + field("uid", uid) + field("level_id", level) +
                                          field("pop_name", popName) + field("pop_num", popNum) + field("version", version));
}
