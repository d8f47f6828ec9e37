#pragma once
// The framework's process-wide configuration: the design size and its centre, the resource path formats
// of animation and scene files, the clip-animation time unit and the packed-image switch.
// The launch sets designSize, designCenter and usePackedImages; everything else keeps its default.
#include <string>

#include "engine/base/Geometry.h"

namespace fw {

class GlobleConfig {
public:
    static GlobleConfig& getInstance();

    engine::Size designSize{854.f, 480.f};
    engine::Vec2 designCenter{427.f, 240.f};
    std::string animationImagePathFormat = "vfs/%s";
    std::string animationDataPathFormat = "ANIMATION/%s.actor";
    std::string spineAnimationDataPathFormat = "ANIMATION/%s.sp";
    std::string sceneDataPathFormat = "Scene/%s.sc";
    std::string spineJsonDataPathFormat = "EFFECT/%s.json";
    std::string spineAtlasDataPathFormat = "EFFECT/%s.atlas";
    // The clip animation player ends a sequence when its time reaches unit x (exDuration + duration).
    float clipFrameTimeUnit = 1.0f;
    // Clip-animation pictures come from packed images (fw::EncryptManager::addEncryptImage) when true.
    bool usePackedImages = false;

    // Sets the design size and its centre (half of it).
    void setDesignSize(float width, float height);

    // The name put in place of the format's "%s" (any length; the name is not itself a format).
    std::string getAnimationImagePath(const std::string& name) const;
    std::string getAnimationDataPath(const std::string& name) const;
    std::string getSpineAnimationDataPath(const std::string& name) const;
    std::string getSceneDataPath(const std::string& name) const;
    std::string getSpineJsonDataPath(const std::string& name) const;
    std::string getSpineAtlasDataPath(const std::string& name) const;

    // Back to the defaults (tests).
    void resetToDefaults() { *this = GlobleConfig(); }

    static std::string formatPath(const std::string& format, const std::string& name);

private:
    GlobleConfig() = default;
    GlobleConfig(const GlobleConfig&) = default;
    GlobleConfig& operator=(const GlobleConfig&) = default;
};

}  // namespace fw
