/*
 * Holds the one configuration object, created on first use, and turns resource names into paths by
 * putting them into the stored formats; the path getters all go through formatPath.
 */
#include "qelCore/config/GlobleConfig.h"

namespace fw {

GlobleConfig& GlobleConfig::getInstance() {
    static GlobleConfig instance;
    return instance;
}

// The centre is stored on its own, so writing designSize directly would leave it stale.
void GlobleConfig::setDesignSize(float width, float height) {
    designSize = engine::Size(width, height);
    designCenter = engine::Vec2(width / 2.f, height / 2.f);
}

// Only the first "%s" is replaced: "Scene/%s.sc" with "town" gives "Scene/town.sc". A format
// without it comes back unchanged and the name is dropped.
std::string GlobleConfig::formatPath(const std::string& format, const std::string& name) {
    size_t at = format.find("%s");
    if (at == std::string::npos) return format;
    return format.substr(0, at) + name + format.substr(at + 2);
}

std::string GlobleConfig::getAnimationImagePath(const std::string& n) const {
    return formatPath(animationImagePathFormat, n);
}
std::string GlobleConfig::getAnimationDataPath(const std::string& n) const {
    return formatPath(animationDataPathFormat, n);
}
std::string GlobleConfig::getSpineAnimationDataPath(const std::string& n) const {
    return formatPath(spineAnimationDataPathFormat, n);
}
std::string GlobleConfig::getSceneDataPath(const std::string& n) const {
    return formatPath(sceneDataPathFormat, n);
}
std::string GlobleConfig::getSpineJsonDataPath(const std::string& n) const {
    return formatPath(spineJsonDataPathFormat, n);
}
std::string GlobleConfig::getSpineAtlasDataPath(const std::string& n) const {
    return formatPath(spineAtlasDataPathFormat, n);
}

}  // namespace fw
