// Fuzz target: "Scene/scene.config" (and the same bytes as one scene file), with the lookups over what loaded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ContentSource.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "engine/base/Log.h"

// Offers the same bytes to two singleton managers in turn, first as the scene configuration and
// then as a single scene, and runs each one's lookups only if it accepts them. A last step,
// independent of both, dumps the bytes to JSON and traps if compiling that gives other bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    std::vector<unsigned char> copy(data, data + size);
    fw::SceneCommonDataManager& scm = fw::SceneCommonDataManager::getInstance();
    if (scm.initWithData(copy.empty() ? nullptr : copy.data(), copy.size())) {
        // Both -1 and the class count itself are tried, so the name lookups below also work on
        // whatever name comes back for an index outside the list.
        for (int i = -1; i <= scm.getClassCount() && i < 200; ++i) {
            const std::string& name = scm.getAniFileNameByClassID(i);
            (void)scm.getClassIDByAniFileName(name);
            (void)scm.getFlaggedClassID(i);
            (void)scm.getClassFlag(i);
            (void)scm.getSceneFileName(i);
            (void)scm.isImageNeedBlendAdditive(scm.getClipAnimationTextureFullPath(name));
        }
    }
    fw::SceneDataManager& sdm = fw::SceneDataManager::getInstance();
    if (sdm.initWithData(copy.empty() ? nullptr : copy.data(), copy.size())) {
        for (int o = -1; o <= sdm.getObjectCount() && o < 100; ++o) {
            (void)sdm.getObjectBaseInfo(o, 13);
            // The write comes before the class lookup, which therefore sees the object as changed.
            sdm.setObjectBaseInfo(o, 0, o);
            (void)sdm.getObjectClassName(sdm.getObjectClassID(o));
        }
    }
    std::string json, error;
    std::vector<uint8_t> bytes(data, data + size);
    if (tools::dumpContent(bytes, tools::ContentFormat::SceneConfig, json, error)) {
        std::vector<uint8_t> again;
        if (tools::compileContent(json, "fuzz", again, error) && again != bytes) __builtin_trap();
    }
    return 0;
}
