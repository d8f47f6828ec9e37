#pragma once
// The parsers the editor data's animation caches start with: clip animations ("ANIMATION/<name>.actor")
// through fw::AnimationData; skeletal animations through the readers that the skeletal kind registers
// with setSkeletalReaders. Until it does, a skeletal description loads nothing and says so in the log.
#include <functional>
#include <memory>
#include <string>

#include "qelCore/component/editorData/EditorDataManager.h"

namespace fw {

class DefaultAnimationLoader : public AnimationDescriptionLoader {
public:
    using SkeletalLoad = std::function<std::shared_ptr<SpineAnimationData>(const std::string& name)>;
    using SkeletalDuration = std::function<float(const SpineAnimationData& data, int actionIndex)>;

    // Plugs in the skeletal readers (empty functions take them out again).
    static void setSkeletalReaders(SkeletalLoad load, SkeletalDuration duration);
    static bool hasSkeletalReaders();

    std::shared_ptr<AnimationData> loadClipAnimation(const std::string& path, const std::string& name) override;
    std::shared_ptr<SpineAnimationData> loadSpineAnimation(const std::string& name) override;
    float getSpineAnimationDuration(const SpineAnimationData& data, int actionIndex) override;
};

}  // namespace fw
