/*
 * Compares a local manifest with a remote one, downloads the assets that differ into the storage
 * folder and saves the new manifest once all of them have arrived. Control runs through HTTP
 * callbacks: update() fetches the manifest, onRemoteManifest() builds the list, pump() keeps a few
 * requests going, and onAsset() checks and stores each answer and pumps again until finish().
 * busy_ marks a running round and keeps a second one from starting. Results go out as custom
 * events whose handlers may call back in or release the updater, so the entry points that emit
 * hold a reference to it.
 */
#include "engine/network/AssetUpdater.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/DataPath.h"
#include "engine/platform/FileUtils.h"
#include "engine/util/Md5.h"

namespace engine {

namespace {

constexpr int kMaxParallel = 4;
constexpr size_t kMaxAssets = 100000;

std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Escapes byte by byte and keeps slashes, so "a b/c.png" becomes "a%20b/c.png". A '%' is escaped
// too, so the input must not be encoded already.
std::string encodePath(const std::string& p) {
    static const char* hex = "0123456789ABCDEF";
    std::string o;
    for (unsigned char c : p) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            o += static_cast<char>(c);
        } else {
            o += '%';
            o += hex[c >> 4];
            o += hex[c & 15];
        }
    }
    return o;
}

// Whole numbers are accepted as text: a version of 12 reads as "12", while 1.5 or a missing key
// reads as empty, which parse() refuses for the version.
std::string textOf(const rapidjson::Value& obj, const char* key) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) return std::string();
    if (it->value.IsString()) return it->value.GetString();
    if (it->value.IsInt64()) return std::to_string(it->value.GetInt64());
    return std::string();
}

}  // namespace

bool AssetManifest::parse(const std::string& json) {
    *this = AssetManifest();
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) return false;
    version = textOf(doc, "version");
    if (version.empty()) return false;
    remoteManifestUrl = textOf(doc, "remoteManifestUrl");
    packageUrl = textOf(doc, "packageUrl");
    auto it = doc.FindMember("assets");
    if (it != doc.MemberEnd()) {
        if (!it->value.IsObject()) return false;
        for (auto m = it->value.MemberBegin(); m != it->value.MemberEnd(); ++m) {
            // One entry past the limit refuses the whole manifest; loaded stays false on every
            // early return, even if some fields are filled.
            if (assets.size() >= kMaxAssets) return false;
            Asset a;
            if (m->value.IsObject()) {
                a.md5 = textOf(m->value, "md5");
                auto s = m->value.FindMember("size");
                // A negative or non-integer size is ignored and leaves the field at its default.
                if (s != m->value.MemberEnd() && s->value.IsInt64() && s->value.GetInt64() >= 0) a.size = s->value.GetInt64();
            }
            // md5Hex() results are compared as text in onAsset(), so the case is evened out here.
            std::transform(a.md5.begin(), a.md5.end(), a.md5.begin(), [](unsigned char c) { return std::tolower(c); });
            assets[m->name.GetString()] = a;
        }
    }
    loaded = true;
    return true;
}

// True only if a is strictly newer, comparing part by part. "1.10" beats "1.9" because 10 has more
// digits, and "1.0" equals "1" because a missing part counts as 0. If either part is not all
// digits, the two are compared as text.
bool isNewerVersion(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        size_t ie = a.find('.', i), je = b.find('.', j);
        if (ie == std::string::npos) ie = a.size();
        if (je == std::string::npos) je = b.size();
        std::string pa = i < a.size() ? a.substr(i, ie - i) : "0";
        std::string pb = j < b.size() ? b.substr(j, je - j) : "0";
        bool na = !pa.empty() && std::all_of(pa.begin(), pa.end(), ::isdigit);
        bool nb = !pb.empty() && std::all_of(pb.begin(), pb.end(), ::isdigit);
        if (na && nb) {
            // Compare digit strings without overflow: strip leading zeros, then length, then text.
            pa.erase(0, std::min(pa.find_first_not_of('0'), pa.size()));
            pb.erase(0, std::min(pb.find_first_not_of('0'), pb.size()));
            if (pa.size() != pb.size()) return pa.size() > pb.size();
            if (pa != pb) return pa > pb;
        } else if (pa != pb) {
            return pa > pb;
        }
        i = ie + 1;
        j = je + 1;
    }
    return false;
}

// Asset ids come from the downloaded manifest and end up as file paths, so pump() asks here before
// it requests one.
bool isSafeAssetPath(const std::string& path) {
    return isSafeDataPath(path, DataPathRule::StrictRelative);
}

AssetUpdater* AssetUpdater::create(const std::string& manifestPath, const std::string& storagePath) {
    auto* u = new AssetUpdater();
    // The result is not passed on: after a failure local_ stays unloaded, and update() reports
    // that as NoLocalManifest.
    u->init(manifestPath, storagePath);
    return autoreleased(u);
}

bool AssetUpdater::init(const std::string& manifestPath, const std::string& storagePath) {
    static int counter = 0;
    // Unique per updater; it serves as the event name and as the tag of its HTTP requests.
    eventName_ = "asset_update_" + std::to_string(++counter);
    storage_ = storagePath;
    if (!storage_.empty() && storage_.back() != '/') storage_ += '/';
    auto& fu = FileUtils::getInstance();
    manifestName_ = baseName(manifestPath);
    // A manifest saved by an earlier update comes first.
    std::string saved = storage_ + baseName(manifestPath);
    // If the saved manifest is absent or does not parse, the one at manifestPath is read; parse()
    // starts by clearing, so nothing of the failed attempt remains.
    if (!storage_.empty() && fu.isFileExist(saved) && local_.parse(fu.getStringFromFile(saved))) return true;
    std::string text = fu.getStringFromFile(manifestPath);
    if (text.empty() || !local_.parse(text)) {
        return GD_FAIL("asset update: the local manifest %s is missing or unreadable", manifestPath.c_str());
    }
    return true;
}

AssetUpdater::~AssetUpdater() {
    // The request callbacks hold a bare this, so the life token and the tagged requests are given
    // up before the object goes.
    life_.reset();
    HttpClient::getInstance()->cancelByTag(eventName_);
}

void AssetUpdater::emit(AssetUpdateEvent::Code code, const std::string& asset, const std::string& message) {
    // Lives on the stack, so a handler must not keep the pointer.
    AssetUpdateEvent ev;
    ev.code = code;
    ev.updater = this;
    ev.assetId = asset;
    ev.message = message;
    ev.totalFiles = total_;
    ev.downloadedFiles = done_;
    // Failed assets do not count: 3 stored out of 4 gives 75. A round with nothing to fetch
    // reports 100.
    ev.percent = total_ > 0 ? 100.0f * float(done_) / float(total_) : 100.0f;
    if (!message.empty()) logWarning("asset update: %s%s%s", asset.c_str(), asset.empty() ? "" : ": ", message.c_str());
    Director::getInstance().getEventDispatcher()->dispatchCustomEvent(eventName_, &ev);
}

void AssetUpdater::update() {
    RefPtr<AssetUpdater> keep(this);  // an event handler may drop the last reference
    if (busy_) return;
    if (!local_.loaded) {
        emit(AssetUpdateEvent::Code::NoLocalManifest, "", "no local manifest");
        return;
    }
    if (local_.remoteManifestUrl.empty()) {
        emit(AssetUpdateEvent::Code::ManifestDownloadError, "", "the manifest names no remote manifest");
        return;
    }
    busy_ = true;
    HttpRequest* r = HttpRequest::create();
    r->setUrl(local_.remoteManifestUrl);
    r->setTag(eventName_);
    r->setLifeToken(life_);
    r->setResponseCallback([this](HttpClient*, HttpResponse* resp) { onRemoteManifest(resp); });
    HttpClient::getInstance()->send(r);
}

void AssetUpdater::onRemoteManifest(HttpResponse* resp) {
    RefPtr<AssetUpdater> keep(this);
    if (!resp->isSucceed()) {
        busy_ = false;
        emit(AssetUpdateEvent::Code::ManifestDownloadError, "", resp->getErrorBuffer());
        return;
    }
    // The text is kept as received because finish() saves it instead of writing out the parsed
    // form.
    remoteText_ = resp->getResponseDataString();
    if (!remote_.parse(remoteText_)) {
        busy_ = false;
        emit(AssetUpdateEvent::Code::ManifestParseError, "", "the remote manifest cannot be read");
        return;
    }
    if (remote_.packageUrl.empty()) remote_.packageUrl = local_.packageUrl;
    // An equal or older remote version ends here, so changed assets are picked up only with a
    // higher version number.
    if (!isNewerVersion(remote_.version, local_.version)) {
        busy_ = false;
        emit(AssetUpdateEvent::Code::AlreadyUpToDate);
        return;
    }
    emit(AssetUpdateEvent::Code::NewVersionFound);
    std::vector<std::string> changed;
    for (const auto& [id, a] : remote_.assets) {
        auto old = local_.assets.find(id);
        bool stored = FileUtils::getInstance().isFileExist(storage_ + id);
        // An asset whose digest and size match the local manifest is skipped even if it is not in
        // the storage folder; only without a digest does the missing file count. Assets gone from
        // the remote manifest are left alone.
        if (old == local_.assets.end() || old->second.md5 != a.md5 || old->second.size != a.size ||
            (a.md5.empty() && !stored)) {
            changed.push_back(id);
        }
    }
    startDownloads(std::move(changed));
}

void AssetUpdater::downloadFailedAssets() {
    RefPtr<AssetUpdater> keep(this);
    if (busy_ || failed_.empty() || !remote_.loaded) return;
    busy_ = true;
    // Passed by value: startDownloads() clears failed_ first, which would otherwise empty its own
    // argument. Totals then cover just the retried assets.
    startDownloads(failed_);
}

void AssetUpdater::startDownloads(std::vector<std::string> assets) {
    failed_.clear();
    queue_ = std::move(assets);
    std::reverse(queue_.begin(), queue_.end());  // taken from the back, in manifest order
    total_ = static_cast<int>(queue_.size());
    done_ = 0;
    inFlight_ = 0;
    // With an empty list this goes straight to finish(), which saves the new manifest.
    pump();
}

void AssetUpdater::pump() {
    // Fills the free slots: with 10 assets, four requests go out and each answer starts the next.
    while (inFlight_ < kMaxParallel && !queue_.empty()) {
        std::string id = queue_.back();
        queue_.pop_back();
        if (!isSafeAssetPath(id)) {
            failed_.push_back(id);
            emit(AssetUpdateEvent::Code::UpdatingError, id, "unsafe asset path refused");
            continue;
        }
        std::string base = remote_.packageUrl;
        if (!base.empty() && base.back() != '/') base += '/';
        HttpRequest* r = HttpRequest::create();
        r->setUrl(base + encodePath(id));
        r->setTag(eventName_);
        r->setLifeToken(life_);
        r->setResponseCallback([this, id](HttpClient*, HttpResponse* resp) { onAsset(id, resp); });
        ++inFlight_;
        HttpClient::getInstance()->send(r);
    }
    // Also reached when the last entries were refused above and no answer is due to end the round.
    if (inFlight_ == 0 && queue_.empty() && busy_) finish();
}

void AssetUpdater::onAsset(const std::string& id, HttpResponse* resp) {
    RefPtr<AssetUpdater> keep(this);
    // Frees the slot first, on success and failure alike, so that pump() can refill it or end the
    // round.
    --inFlight_;
    AssetManifest::Asset want;
    auto w = remote_.assets.find(id);
    if (w != remote_.assets.end()) want = w->second;
    const auto& body = resp->getResponseData();
    std::string problem;
    if (!resp->isSucceed()) {
        problem = resp->getErrorBuffer();
    } else if (want.size >= 0 && static_cast<long long>(body.size()) != want.size) {
        problem = "size " + std::to_string(body.size()) + " instead of " + std::to_string(want.size);
    } else if (!want.md5.empty() && md5Hex(body.data(), body.size()) != want.md5) {
        problem = "digest does not match the manifest";
    } else {
        std::string path = storage_ + id;
        std::string dir = path.substr(0, path.rfind('/'));
        Bytes bytes(body.begin(), body.end());
        if (!FileUtils::getInstance().createDirectory(dir) || !FileUtils::getInstance().writeDataToFile(bytes, path)) {
            problem = "cannot write " + path;
        }
    }
    if (problem.empty()) {
        ++done_;
        emit(AssetUpdateEvent::Code::AssetUpdated, id);
        emit(AssetUpdateEvent::Code::Progress, id);
    } else {
        failed_.push_back(id);
        emit(AssetUpdateEvent::Code::UpdatingError, id, problem);
    }
    pump();
}

void AssetUpdater::finish() {
    // Cleared before any event, so a handler of UpdateFailed can call downloadFailedAssets() at
    // once.
    busy_ = false;
    if (!failed_.empty()) {
        emit(AssetUpdateEvent::Code::UpdateFailed, "", std::to_string(failed_.size()) + " assets failed");
        return;
    }
    auto& fu = FileUtils::getInstance();
    fu.createDirectory(storage_);
    // Saved after all assets: a round that fails or is broken off leaves the old manifest, and the
    // next update() compares against that one again. If this write fails, failed_ is empty, so
    // only update() can retry.
    if (!fu.writeStringToFile(remoteText_, storage_ + manifestName_)) {
        emit(AssetUpdateEvent::Code::UpdateFailed, "", "cannot save the new manifest");
        return;
    }
    // A later update() on this object now compares with the version just installed.
    local_ = remote_;
    const auto& paths = fu.getSearchPaths();
    if (std::find(paths.begin(), paths.end(), storage_) == paths.end()) fu.addSearchPath(storage_, true);
    emit(AssetUpdateEvent::Code::UpdateFinished);
}

}  // namespace engine
