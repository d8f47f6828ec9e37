#pragma once
// Keeps downloadable assets up to date from a manifest. The local manifest (a JSON file read through
// FileUtils; a copy saved in the storage folder by an earlier update wins over the packaged one) names
// a version, the address of the remote manifest, the address that asset paths are appended to, and
// the assets with their MD5 digest and size:
//
//   { "version": "1.0.2",
//     "remoteManifestUrl": "http://host/game/project.manifest",
//     "packageUrl": "http://host/game/",
//     "assets": { "export/level_1.bin": { "md5": "0cc1...", "size": 1234 } } }
//
// update() fetches the remote manifest; when its version is newer, every asset that is new or whose
// digest changed is downloaded (at most four at a time), checked against its digest and size, and
// written under the storage folder by atomic replace. When all arrived, the remote manifest is saved
// as the new local one and the storage folder goes to the front of the search paths.
//
// Progress is told by events, on the main thread, through the director's event dispatcher as a custom
// event named getEventName() whose user data is the AssetUpdateEvent:
//
//   auto* l = EventListenerCustom::create(updater->getEventName(), [](EventCustom* e) {
//       auto* ev = static_cast<AssetUpdateEvent*>(e->getUserData()); ... });
//   dispatcher->addEventListenerWithFixedPriority(l, 1);
//
// Asset paths from a manifest are checked: absolute paths, "..", back slashes and empty segments are
// refused (an UpdatingError), so a manifest cannot write outside the storage folder. A destroyed
// updater drops its pending downloads and sends no further event.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class AssetUpdater;
class HttpResponse;

struct AssetUpdateEvent {
    // In this order; UpdateFailed and DecompressError close the list.
    enum class Code {
        NoLocalManifest,
        ManifestDownloadError,
        ManifestParseError,
        NewVersionFound,
        AlreadyUpToDate,
        Progress,
        AssetUpdated,
        UpdatingError,
        UpdateFinished,
        UpdateFailed,
        DecompressError,
    };
    Code code = Code::Progress;
    AssetUpdater* updater = nullptr;
    std::string assetId;  // for AssetUpdated and UpdatingError
    std::string message;  // what went wrong
    float percent = 0;    // of the files of this update, 0..100
    int downloadedFiles = 0;
    int totalFiles = 0;
};

struct AssetManifest {
    struct Asset {
        std::string md5;
        long long size = -1;  // -1: not given
    };
    bool loaded = false;
    std::string version;
    std::string remoteManifestUrl;
    std::string packageUrl;
    std::map<std::string, Asset> assets;

    // Parses manifest text; false (and not loaded) when it is no JSON object with a version.
    bool parse(const std::string& json);
};

// True when a is a newer version than b ("1.10" > "1.9"; numeric parts compare as numbers).
bool isNewerVersion(const std::string& a, const std::string& b);
// True when path is a safe relative asset path (see the class comment).
bool isSafeAssetPath(const std::string& path);

class AssetUpdater : public Ref {
public:
    // Autoreleased. The storage folder is created when needed; it gets a trailing '/'.
    static AssetUpdater* create(const std::string& manifestPath, const std::string& storagePath);
    ~AssetUpdater() override;

    bool isLocalManifestLoaded() const { return local_.loaded; }
    const AssetManifest& getLocalManifest() const { return local_; }
    const std::string& getStoragePath() const { return storage_; }
    const std::string& getEventName() const { return eventName_; }

    // Checks the remote manifest and downloads what changed. Ignored while an update runs.
    void update();
    // Downloads again the assets that failed in the last update. Ignored while an update runs.
    void downloadFailedAssets();
    const std::vector<std::string>& getFailedAssets() const { return failed_; }
    bool isUpdating() const { return busy_; }

    AssetUpdater() = default;

private:
    bool init(const std::string& manifestPath, const std::string& storagePath);
    void emit(AssetUpdateEvent::Code code, const std::string& asset = std::string(),
              const std::string& message = std::string());
    void onRemoteManifest(HttpResponse* response);
    void startDownloads(std::vector<std::string> assets);
    void pump();
    void onAsset(const std::string& id, HttpResponse* response);
    void finish();

    AssetManifest local_;
    AssetManifest remote_;
    std::string remoteText_;
    std::string storage_;
    std::string manifestName_ = "project.manifest";
    std::string eventName_;
    std::vector<std::string> queue_;
    std::vector<std::string> failed_;
    int inFlight_ = 0;
    int total_ = 0;
    int done_ = 0;
    bool busy_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace engine
