/*
 * Fetches server data into folders below the writable path, in three independent ways. The level
 * info manager reads its saved JSON first and then asks the server for a newer one. The asset
 * processor runs the engine's updater from a manifest, reacts to its events and deletes itself at
 * the end. The level configuration processor asks for a list of addresses and saves each file
 * under the last part of its address. The first and the last build their paths through
 * isAllowedDownloadName and downloadFolder.
 */
#include "online/DownloadProcessors.h"

#include <rapidjson/document.h>

#include "data/analytics/ServerSettings.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/network/AssetUpdater.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "online/Network.h"
#include "online/OnlineRequest.h"

namespace qel {

// Accepts a plain file name of 1 to 64 characters. Since "/" is not in the permitted set and a
// leading dot is refused, a name cannot leave its folder: "level_3.json" passes, "../a" and "a/b"
// do not.
bool isAllowedDownloadName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    // The save's own files, wherever a later change might put the folder.
    if (name.rfind("kelGame.db", 0) == 0) return false;
    const std::string& settings = engine::UserDefault::getInstance().getFilePath();
    const size_t slash = settings.find_last_of('/');
    const std::string settingsName = slash == std::string::npos ? settings : settings.substr(slash + 1);
    // The empty case needs its own test: every name starts with an empty text, so the prefix test
    // alone would refuse them all.
    return settingsName.empty() || name.rfind(settingsName, 0) != 0;
}

// The result ends in "/", so callers append the file name directly. The folder is created on first
// use, even when the caller only wants to read.
std::string downloadFolder(const std::string& sub) {
    auto& files = engine::FileUtils::getInstance();
    const std::string dir = files.getWritablePath() + sub + "/";
    if (!files.isDirectoryExist(dir)) files.createDirectory(dir);
    return dir;
}

}  // namespace qel

// --- AssetExLevelInfoManager ---

AssetExLevelInfoManager::AssetExLevelInfoManager(std::string fileName) : fileName_(std::move(fileName)) {}

// An empty result means a refused name; callers must test for it before using the path.
std::string AssetExLevelInfoManager::localPath() const {
    if (!qel::isAllowedDownloadName(fileName_)) return std::string();
    return qel::downloadFolder(kFolder) + fileName_;
}

// Refused text leaves the object untouched, since all checks that return false come before the
// first assignment. Entries are merged into levelInfo_, not swapped in: an id seen again is
// overwritten, other ids stay. {"version":4,"info":[{"id":12,"step":30,"kind":2}]} sets
// dataVersion_ to 4 and entry 12 to step 30, kind 2.
bool AssetExLevelInfoManager::praseLevelInfo(const std::string& text) {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (d.HasParseError() || !d.IsObject()) return false;
    if (d.HasMember("erron")) return false;
    auto version = d.FindMember("version");
    // A missing or non-integer version counts as 1.
    dataVersion_ = version != d.MemberEnd() && version->value.IsInt() ? version->value.GetInt() : 1;
    auto info = d.FindMember("info");
    if (info != d.MemberEnd() && info->value.IsArray()) {
        for (const auto& e : info->value.GetArray()) {
            if (!e.IsObject()) continue;
            // A missing or non-integer member reads as 0, so an entry without an id lands under id
            // 0.
            auto num = [&e](const char* k) {
                auto it = e.FindMember(k);
                return it != e.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
            };
            levelInfo_[num("id")] = {num("step"), num("kind")};
        }
    }
    return true;
}

// 0 stands both for an unknown id and for an entry without a step.
int AssetExLevelInfoManager::getStep(int id) const {
    auto it = levelInfo_.find(id);
    return it == levelInfo_.end() ? 0 : it->second.first;
}

int AssetExLevelInfoManager::getKind(int id) const {
    auto it = levelInfo_.find(id);
    return it == levelInfo_.end() ? 0 : it->second.second;
}

bool AssetExLevelInfoManager::write(const std::string& text) const {
    const std::string path = localPath();
    if (path.empty()) {
        engine::logError("AssetExLevelInfoManager: refused file name \"%s\"", fileName_.c_str());
        return false;
    }
    return engine::FileUtils::getInstance().writeStringToFile(text, path);
}

void AssetExLevelInfoManager::download() {
    const std::string path = localPath();
    auto& files = engine::FileUtils::getInstance();
    // The saved copy is parsed before the request because it sets dataVersion_, which is sent to
    // the server just below.
    if (!path.empty() && files.isFileExist(path)) {
        if (praseLevelInfo(files.getStringFromFile(path))) loaded_ = true;
    }
    Network::getInstance().synAssetExLevelInfo(
        dataVersion_,
        [this](engine::HttpClient*, engine::HttpResponse* r) {
            if (!r || !r->isSucceed() || r->getResponseData().empty()) return;
            const std::string body = r->getResponseDataString();
            // Parsing comes before writing, so an error reply cannot replace a good saved copy. A
            // failed write does not matter to loaded_, as the data is already in memory.
            if (!praseLevelInfo(body)) return;
            write(body);
            loaded_ = true;
        },
        life_);
}

// --- AssetExProcessor ---

AssetExProcessor::AssetExProcessor(std::function<void()> progress, std::function<void()> end)
    : progress_(std::move(progress)), end_(std::move(end)) {}

AssetExProcessor::~AssetExProcessor() {
    // The listener's function captures this, so it must be gone from the dispatcher before the
    // object is. listener_ is empty when start() ended early.
    if (listener_) {
        if (auto* d = engine::Director::getInstance().getEventDispatcher()) d->removeEventListener(listener_.get());
    }
}

int& AssetExProcessor::retryCount() {
    // One count for the whole process: it outlives a processor that deletes itself.
    static int count = 0;
    return count;
}

void AssetExProcessor::start() {
    updater_ = engine::AssetUpdater::create(kManifest, engine::FileUtils::getInstance().getWritablePath() + "download");
    // Without a local manifest there is nothing to compare with, so the run ends at once and the
    // end function runs inside start().
    if (!updater_ || !updater_->isLocalManifestLoaded()) {
        onLoadEnd();
        return;
    }
    listener_ = engine::EventListenerCustom::create(updater_->getEventName(), [this](engine::EventCustom* e) {
        auto* ev = static_cast<engine::AssetUpdateEvent*>(e->getUserData());
        if (ev) onEvent(static_cast<int>(ev->code));
    });
    // Registered before update(), so that no event raised by the update is missed.
    engine::Director::getInstance().getEventDispatcher()->addEventListenerWithFixedPriority(listener_.get(), 1);
    updater_->update();
}

void AssetExProcessor::onEvent(int code) {
    using Code = engine::AssetUpdateEvent::Code;
    switch (static_cast<Code>(code)) {
        case Code::Progress:
            if (progress_) progress_();
            return;
        // These report steps or single assets and do not finish the run; it goes on until
        // UpdateFailed or one of the codes under default.
        case Code::NewVersionFound:
        case Code::AssetUpdated:
        case Code::UpdatingError:
        case Code::DecompressError:
            return;
        case Code::UpdateFailed:
            if (retryCount()++ <= kMaxRetries) {
                updater_->downloadFailedAssets();
                return;
            }
            retryCount() = 0;
            onLoadEnd();
            return;
        // Every remaining code ends the run, whether it reports success or an error, so the end
        // function means finished, not updated.
        default:
            onLoadEnd();
            return;
    }
}

// The object must have been created with new and must not be deleted by its owner after this
// point. The flag lets only the first call through; a second final event would otherwise queue a
// second delete.
void AssetExProcessor::onLoadEnd() {
    if (ending_) return;
    ending_ = true;
    if (end_) end_();
    // Not inside the listener that is running: on the next tick.
    engine::runOnMainThread([this]() { delete this; });
}

// --- LevelConfigUpdateProcessor ---

const char* const LevelConfigUpdateProcessor::kStorageFileName = "levelUpdate.inf";

// The reply handler captures nothing, so it does not depend on this object still existing when the
// reply arrives.
void LevelConfigUpdateProcessor::start() {
    const std::string base = qel::ServerSettings::gameServerUrl();
    qel::OnlineRequest r;
    // One trailing slash is cut before the path is added; with no server address the url stays
    // empty.
    if (!base.empty()) r.url = (base.back() == '/' ? base.substr(0, base.size() - 1) : base) + kListPath;
    r.body = "&appid=3989";
    r.tag = "LevelConfigUpdate";
    qel::sendOnlineRequest(r, [](engine::HttpClient*, engine::HttpResponse* resp) {
        if (!resp || !resp->isSucceed()) return;
        praseJson(resp->getResponseDataString());
    });
}

// Gives an empty list unless "status" is the integer 1 and "data" is an array. Entries that are
// not texts are skipped: {"status":1,"data":["a/x.json",5]} gives just "a/x.json".
std::vector<std::string> LevelConfigUpdateProcessor::parseFileList(const std::string& text) {
    std::vector<std::string> out;
    rapidjson::Document d;
    d.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (d.HasParseError() || !d.IsObject()) return out;
    auto status = d.FindMember("status");
    if (status == d.MemberEnd() || !status->value.IsInt() || status->value.GetInt() != 1) return out;
    auto data = d.FindMember("data");
    if (data == d.MemberEnd() || !data->value.IsArray()) return out;
    for (const auto& e : data->value.GetArray()) {
        if (e.IsString()) out.emplace_back(e.GetString(), e.GetStringLength());
    }
    return out;
}

void LevelConfigUpdateProcessor::praseJson(const std::string& text) {
    for (const std::string& url : parseFileList(text)) download(url);
}

void LevelConfigUpdateProcessor::download(const std::string& url) {
    const size_t slash = url.find_last_of('/');
    // The part after the last slash becomes the local name: "a/lv2.json" is saved as "lv2.json".
    // An address ending in "/" gives an empty name and one with a query, "lv2.json?v=3", contains
    // "?"; both are refused before anything is requested.
    const std::string tag = slash == std::string::npos ? url : url.substr(slash + 1);
    if (!qel::isAllowedDownloadName(tag)) {
        engine::logError("LevelConfigUpdateProcessor: refused file name \"%s\"", tag.c_str());
        return;
    }
    qel::OnlineRequest r;
    r.url = url;
    r.type = engine::HttpRequest::Type::Get;
    r.tag = tag;
    // tag is captured by copy because the reply comes after this call has returned.
    qel::sendOnlineRequest(r, [tag](engine::HttpClient*, engine::HttpResponse* resp) {
        if (!resp || !resp->isSucceed()) return;
        writeNewConfigToStorage(resp->getResponseDataString(), tag);
    });
}

bool LevelConfigUpdateProcessor::writeNewConfigToStorage(const std::string& body, const std::string& tag) {
    // Checked here as well, so the rule holds at the write itself and not only on the way through
    // download().
    if (!qel::isAllowedDownloadName(tag)) {
        engine::logError("LevelConfigUpdateProcessor: refused file name \"%s\"", tag.c_str());
        return false;
    }
    return engine::FileUtils::getInstance().writeStringToFile(body, qel::downloadFolder(kFolder) + tag);
}
