// Fuzzes the skeleton atlas reader; accepted atlases have every region looked up by name.
#include <cstddef>
#include <cstdint>

#include "engine/base/Log.h"
#include "engine/skeleton/SkeletonAtlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    engine::AtlasData atlas;
    if (!engine::parseSkeletonAtlas(reinterpret_cast<const char*>(data), size, atlas)) return 0;
    auto a = engine::SkeletonAtlas::createWithData(atlas, {});
    for (const engine::AtlasRegion& r : atlas.regions)
        if (!a->findRegion(r.name) || a->getPageTexture(r.page)) __builtin_trap();
    return 0;
}
