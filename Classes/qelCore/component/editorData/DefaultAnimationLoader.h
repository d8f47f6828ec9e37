#pragma once
// The parsers the editor data's animation caches start with: clip animations ("ANIMATION/<name>.actor")
// through fw::AnimationData; skeletal animations through fw::SpineAnimationData (atlas, skeleton and
// ".sp"). setSkeletalReaders puts other skeletal readers in their place (tests); empty functions put the
// built-in ones back.
#include <functional>
#include <memory>
#include <string>

#include "qelCore/component/editorData/EditorDataManager.h"

namespace fw {

class DefaultAnimationLoader : public AnimationDescriptionLoader {
public:
    using SkeletalLoad = std::function<std::shared_ptr<SpineAnimationData>(const std::string& name)>;
    using SkeletalDuration = std::function<float(const SpineAnimationData& data, int actionIndex)>;

    // Puts other skeletal readers in place (both empty: the built-in ones again).
    static void setSkeletalReaders(SkeletalLoad load, SkeletalDuration duration);
    static bool hasSkeletalReaders();

    std::shared_ptr<AnimationData> loadClipAnimation(const std::string& path, const std::string& name) override;
    std::shared_ptr<SpineAnimationData> loadSpineAnimation(const std::string& name) override;
    float getSpineAnimationDuration(const SpineAnimationData& data, int actionIndex) override;
};

}  // namespace fw
