#include "qelCore/component/editorData/DefaultAnimationLoader.h"

#include "engine/base/Log.h"
#include "qelCore/component/editorData/AnimationData.h"

namespace fw {

namespace {
struct SkeletalReaders {
    DefaultAnimationLoader::SkeletalLoad load;
    DefaultAnimationLoader::SkeletalDuration duration;
};
SkeletalReaders& skeletal() {
    static SkeletalReaders r;
    return r;
}
}  // namespace

void DefaultAnimationLoader::setSkeletalReaders(SkeletalLoad load, SkeletalDuration duration) {
    skeletal() = SkeletalReaders{std::move(load), std::move(duration)};
}

bool DefaultAnimationLoader::hasSkeletalReaders() { return static_cast<bool>(skeletal().load); }

std::shared_ptr<AnimationData> DefaultAnimationLoader::loadClipAnimation(const std::string& path,
                                                                         const std::string& name) {
    std::shared_ptr<AnimationData> data = AnimationData::createWithFileName(path);
    if (data) data->name = name;
    return data;
}

std::shared_ptr<SpineAnimationData> DefaultAnimationLoader::loadSpineAnimation(const std::string& name) {
    if (!skeletal().load) {
        engine::logWarning("skeletal animation %s: no skeletal reader is built in; nothing loaded", name.c_str());
        return nullptr;
    }
    return skeletal().load(name);
}

float DefaultAnimationLoader::getSpineAnimationDuration(const SpineAnimationData& data, int actionIndex) {
    return skeletal().duration ? skeletal().duration(data, actionIndex) : -1.0f;
}

}  // namespace fw
