#pragma once
// The download processors that keep downloadable game data up to date. Nothing in the game starts them.
//
// - AssetExLevelInfoManager keeps a level-info table (per level id a step and a kind) in a local JSON file
//   and refreshes it from the level service (Network::synAssetExLevelInfo). The text reads
//     {"version": 3, "info": [{"id": 1, "step": 20, "kind": 0}, ...]}   (an object holding "erron" is an
//   error reply).
// - AssetExProcessor runs the engine's manifest-based asset updater on "manifests/project.manifest" into
//   the writable folder's "download/".
// - LevelConfigUpdateProcessor asks the game server for the list of updated game files and downloads each.
//
// Downloads are written only into each processor's own folder under the writable folder ("levelinfo/",
// "download/", "gamefile/"), under names that pass isAllowedDownloadName, by atomic replace (a temporary
// file, then a rename), so a killed download leaves no half file. GL thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {
class AssetUpdater;
class EventListenerCustom;
}  // namespace engine

namespace qel {

// A plain file name: 1 to 64 characters of letters, digits, '.', '_' and '-', not starting with '.', and
// none of the save's own files (the save database, the settings store).
bool isAllowedDownloadName(const std::string& name);
// The writable folder's sub-folder for a processor, with a trailing '/' (created when missing).
std::string downloadFolder(const std::string& sub);

}  // namespace qel

class AssetExLevelInfoManager {
public:
    static constexpr const char* kFolder = "levelinfo";

    explicit AssetExLevelInfoManager(std::string fileName = "levelinfo.json");

    // Reads and applies the local copy when there is one, then asks the level service for a newer one.
    void download();
    bool praseLevelInfo(const std::string& text);
    int getStep(int id) const;
    int getKind(int id) const;
    // Writes the text to the local copy; false for a refused name or a failed write.
    bool write(const std::string& text) const;

    bool isLoaded() const { return loaded_; }
    int getDataVersion() const { return dataVersion_; }
    std::string localPath() const;

private:
    bool loaded_ = false;
    int dataVersion_ = 1;
    std::string fileName_;
    std::map<int, std::pair<int, int>> levelInfo_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

class AssetExProcessor {
public:
    static constexpr const char* kManifest = "manifests/project.manifest";
    static constexpr int kMaxRetries = 3;

    // Made with new; the processor deletes itself on the tick after its end (never inside its listener).
    AssetExProcessor(std::function<void()> progress, std::function<void()> end);

    void start();
    void onLoadEnd();

    // The process-wide count of retries of failed assets (tests).
    static int& retryCount();

private:
    ~AssetExProcessor();
    void onEvent(int code);

    engine::RefPtr<engine::EventListenerCustom> listener_;
    engine::RefPtr<engine::AssetUpdater> updater_;
    std::function<void()> progress_;
    std::function<void()> end_;
    bool ending_ = false;
};

class LevelConfigUpdateProcessor {
public:
    static const char* const kStorageFileName;
    static constexpr const char* kFolder = "gamefile";
    static constexpr const char* kListPath = "/api/Gamefile/getUpdateGameFile";

    static void start();
    static void praseJson(const std::string& text);
    // The addresses of a game-file list reply: the text elements of "data" when "status" is 1.
    static std::vector<std::string> parseFileList(const std::string& text);
    static void download(const std::string& url);
    // Writes body under the folder as tag; false (nothing written) for a refused name or a failed write.
    static bool writeNewConfigToStorage(const std::string& body, const std::string& tag);
};
