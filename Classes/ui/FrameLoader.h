#pragma once
// Loads a list of resources one per frame from the engine scheduler; deletes itself when the run ends.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/ResourceManager.h"

class FrameLoader {
public:
    struct Resource {
        std::string name;
        kFrameLoaderType type;
    };

    FrameLoader() = default;
    FrameLoader(const FrameLoader&) = delete;
    FrameLoader& operator=(const FrameLoader&) = delete;

    void add(const std::string& name, kFrameLoaderType kind);
    // Starts the run: with no entries it completes at once (the loader is gone on return); otherwise
    // one entry per frame from the next scheduler tick. The pictures (and the skeletons' atlas pages)
    // start decoding off the main thread at once, so their frames find them made.
    void load();
    // One frame: loads the next entry, and completes after the last. A skeleton whose atlas pages are
    // still decoding is loaded on a later frame (the entries keep their order), after at most
    // kMaxPictureWaitFrames frames of waiting (then its frame waits for them).
    void update(float dt);
    static constexpr int kMaxPictureWaitFrames = 10;
    // Loads the entry at currentIndex by its kind, then reports progress.
    void syncLoad();
    // Runs the completion callback, then deletes the loader.
    void onLoaderCompleted();

    size_t size() const { return resources.size(); }
    int getCurrentIndex() const { return currentIndex; }
    bool isRunning() const { return isLoading; }

    std::vector<Resource> resources;
    bool isLoading = false;
    int currentIndex = 0;
    std::function<void()> completionCallback;
    std::function<void()> progressCallback;
    // Runs (instead of the completion) when the run is dropped unfinished, just before the loader is
    // deleted: the scheduler let its update go (an engine reset, the end of the program).
    std::function<void()> abandonedCallback;

private:
    ~FrameLoader();
    // Whether the entry at currentIndex has pictures still on their way from the loader thread.
    bool waitsForPictures() const;
    // The atlas pages of each skeleton entry (empty for the other kinds), by entry.
    std::vector<std::vector<std::string>> skeletonPages_;
    int waitedFrames_ = 0;  // by the entry at currentIndex
    // Held by the scheduled update; deletes the loader when the update goes while the run is unfinished.
    struct Hold {
        FrameLoader* loader = nullptr;
        ~Hold();
    };
    std::weak_ptr<Hold> hold_;
};
