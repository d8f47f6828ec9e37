/*
 * Finds sprite frames by picture name on one packed clip sheet, loading the sheet's frame list on
 * the first request that finds its files.
 */
#include "qelCore/ui/UISheetFrames.h"

#include "engine/nodes/SpriteFrame.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/file/EncryptManager.h"

namespace fw {

namespace {
constexpr const char* kUISheet = "clip_ui.png";
}

bool loadUISheetFrames() {
    const GlobleConfig& config = GlobleConfig::getInstance();
    if (!config.usePackedImages) return false;  // the clips draw from the sheet only when packed
    const std::string sheet = config.getAnimationImagePath(kUISheet);
    // The list lies beside the sheet with only the extension changed, so a path ending in
    // clip_ui.png gives one ending in clip_ui.plist.
    const std::string list = sheet.substr(0, sheet.rfind('.')) + ".plist";
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
    if (frames.isSpriteFramesWithFileLoaded(list)) return true;
    engine::FileUtils& files = engine::FileUtils::getInstance();
    // Both files are checked before anything is loaded; a missing one gives false, and the next
    // call looks again.
    if (!files.isFileExist(list) || !files.isFileExist(EncryptManager::packedName(sheet))) return false;
    engine::Texture2D* texture = EncryptManager::getInstance().addEncryptImage(sheet);
    return texture && frames.addSpriteFramesWithFile(list, texture);
}

engine::SpriteFrame* uiSheetFrame(const std::string& picture) {
    if (picture.empty() || !loadUISheetFrames()) return nullptr;
    return engine::SpriteFrameCache::getInstance().getSpriteFrameByName(picture);
}

}  // namespace fw
