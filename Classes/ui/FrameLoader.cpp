#include "ui/FrameLoader.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "qelCore/component/editorData/EditorDataManager.h"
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
    for (const Resource& r : resources)
        if ((r.type == kFrameLoaderPng || r.type == kFrameLoaderJpg) && files.isFileExist(r.name))
            engine::TextureCache::getInstance().addImageAsync(r.name);
    engine::Director::getInstance().getScheduler()->scheduleUpdate(static_cast<void*>(this), 0, false,
                                                                   [this](float dt) { update(dt); });
}

void FrameLoader::update(float) {
    syncLoad();
    ++currentIndex;
    if (currentIndex >= int(resources.size())) {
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

void FrameLoader::onLoaderCompleted() {
    if (completionCallback) completionCallback();
    delete this;
}
