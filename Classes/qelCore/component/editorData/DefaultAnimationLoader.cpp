/*
 * Turns animation names into parsed descriptions: clip animations go straight to AnimationData,
 * skeletal ones through a pair of replaceable functions. The pair lives in one static inside
 * skeletal(), so a replacement applies to every DefaultAnimationLoader at once. Loading and
 * duration lookups read the pair at call time, and neither caches a result.
 */
#include "qelCore/component/editorData/DefaultAnimationLoader.h"

#include "engine/base/Log.h"
#include "qelCore/component/editorData/AnimationData.h"
#include "qelCore/component/editorData/SpineAnimationData.h"

namespace fw {

namespace {
struct SkeletalReaders {
    DefaultAnimationLoader::SkeletalLoad load;
    DefaultAnimationLoader::SkeletalDuration duration;
};
SkeletalReaders builtInReaders() {
    return SkeletalReaders{
        [](const std::string& name) { return SpineAnimationData::createWithFileName(name); },
        [](const SpineAnimationData& data, int actionIndex) { return data.getActionDuration(actionIndex); }};
}
SkeletalReaders& skeletal() {
    static SkeletalReaders r = builtInReaders();
    return r;
}
}  // namespace

void DefaultAnimationLoader::setSkeletalReaders(SkeletalLoad load, SkeletalDuration duration) {
    // One non-empty argument is enough to replace both functions, so passing only load leaves
    // duration empty and getSpineAnimationDuration then gives -1.
    skeletal() = load || duration ? SkeletalReaders{std::move(load), std::move(duration)} : builtInReaders();
}

bool DefaultAnimationLoader::hasSkeletalReaders() { return static_cast<bool>(skeletal().load); }

std::shared_ptr<AnimationData> DefaultAnimationLoader::loadClipAnimation(const std::string& path,
                                                                         const std::string& name) {
    std::shared_ptr<AnimationData> data = AnimationData::createWithFileName(path);
    // The description keeps the caller's name rather than the path it was read from.
    if (data) data->name = name;
    return data;
}

std::shared_ptr<SpineAnimationData> DefaultAnimationLoader::loadSpineAnimation(const std::string& name) {
    if (!skeletal().load) {
        engine::logWarning("skeletal animation %s: the skeletal readers in place have no loader; nothing loaded",
                           name.c_str());
        return nullptr;
    }
    return skeletal().load(name);
}

float DefaultAnimationLoader::getSpineAnimationDuration(const SpineAnimationData& data, int actionIndex) {
    return skeletal().duration ? skeletal().duration(data, actionIndex) : -1.0f;
}

}  // namespace fw
