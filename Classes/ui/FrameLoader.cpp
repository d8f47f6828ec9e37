#include "ui/FrameLoader.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/skeleton/SkeletonAtlas.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/particle/ParticleDataManager.h"
#include "qelCore/sound/SoundManager.h"

FrameLoader::~FrameLoader() = default;

void FrameLoader::add(const std::string& name, kFrameLoaderType kind) {
    resources.push_back({name, kind});
}

void FrameLoader::load() {
    if (resources.empty()) {
        onLoaderCompleted();
        return;
    }
    if (isLoading) return;
    isLoading = true;
    currentIndex = 0;
    // The pictures are decoded meanwhile on the image loader's thread; the frame of each takes it made
    // (or waits for the last of it).
    engine::FileUtils& files = engine::FileUtils::getInstance();
    engine::TextureCache& textures = engine::TextureCache::getInstance();
    skeletonPages_.assign(resources.size(), {});
    for (size_t k = 0; k < resources.size(); ++k) {
        const Resource& r = resources[k];
        if ((r.type == kFrameLoaderPng || r.type == kFrameLoaderJpg) && files.isFileExist(r.name))
            textures.addImageAsync(r.name);
        // A skeleton's atlas pages likewise; its frame waits for them (see update).
        if (r.type == kFrameLoaderSkeleton) {
            skeletonPages_[k] = engine::SkeletonAtlas::pagePaths(
                fw::GlobleConfig::getInstance().getSpineAtlasDataPath(r.name));
            for (const std::string& page : skeletonPages_[k]) textures.addImageAsync(page);
        }
    }
    // The scheduler's hold on the run: when it lets the update go before the run completed (the engine
    // reset at the end of a program, the director torn down), the loader goes with it.
    auto hold = std::make_shared<Hold>();
    hold->loader = this;
    hold_ = hold;
    engine::Director::getInstance().getScheduler()->scheduleUpdate(static_cast<void*>(this), 0, false,
                                                                   [this, hold](float dt) { update(dt); });
}

bool FrameLoader::waitsForPictures() const {
    if (currentIndex < 0 || size_t(currentIndex) >= skeletonPages_.size()) return false;
    engine::TextureCache& textures = engine::TextureCache::getInstance();
    for (const std::string& page : skeletonPages_[size_t(currentIndex)])
        if (textures.isLoading(page)) return true;
    return false;
}

void FrameLoader::update(float) {
    // An entry whose pictures are still decoding waits for a later frame rather than blocking this one,
    // for a few frames at most (a loader thread starved of time, runs that do not keep the display's
    // pace): then the entry waits for them in its frame, so a run always ends.
    if (waitedFrames_ < kMaxPictureWaitFrames && waitsForPictures()) {
        ++waitedFrames_;
        return;
    }
    waitedFrames_ = 0;
    syncLoad();
    ++currentIndex;
    if (currentIndex >= int(resources.size())) {
        if (std::shared_ptr<Hold> hold = hold_.lock()) hold->loader = nullptr;
        engine::Director::getInstance().getScheduler()->unscheduleUpdate(static_cast<void*>(this));
        onLoaderCompleted();
    }
}

void FrameLoader::syncLoad() {
    if (currentIndex >= 0 && currentIndex < int(resources.size())) {
        const Resource& r = resources[size_t(currentIndex)];
        switch (r.type) {
            case kFrameLoaderPlist:
                fw::ParticleDataManager::getInstance().getParticleValueMapBy(r.name);
                break;
            case kFrameLoaderMusic:
                fw::SoundManager::getInstance().preloadMusic(r.name);
                break;
            case kFrameLoaderSound:
                fw::SoundManager::getInstance().preloadSound(r.name);
                break;
            case kFrameLoaderPng:
            case kFrameLoaderJpg:
                engine::TextureCache::getInstance().addImage(r.name);
                break;
            case kFrameLoaderSkeleton:
                fw::EditorDataManager::getInstance().getSpineAnimationDataBy(r.name);
                break;
            default:
                break;  // kinds without a loading action
        }
    }
    if (progressCallback) progressCallback();
}

FrameLoader::Hold::~Hold() {
    if (!loader) return;
    if (loader->abandonedCallback) loader->abandonedCallback();
    delete loader;
}

void FrameLoader::onLoaderCompleted() {
    if (completionCallback) completionCallback();
    delete this;
}
