// Fuzzes the asset manifest reader (remote manifests come from a server) and the path and version rules.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/network/AssetUpdater.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    engine::AssetManifest m;
    if (m.parse(text)) {
        for (const auto& [id, a] : m.assets) {
            if (!engine::isSafeAssetPath(id)) continue;
            // A safe path never climbs out of its folder.
            std::string wrapped = "/" + id + "/";
            if (id[0] == '/' || wrapped.find("/../") != std::string::npos || wrapped.find("/./") != std::string::npos)
                __builtin_trap();
        }
        bool newer = engine::isNewerVersion(m.version, "1.0");
        bool older = engine::isNewerVersion("1.0", m.version);
        if (newer && older) __builtin_trap();
    }
    return 0;
}
