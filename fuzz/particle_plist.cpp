// Fuzzes the particle-description property list (the engine's particle files, e.g.
// "particles/sparkle_glow.plist"): parsed, read into a description and run as a particle system for a
// few steps. Nothing may crash, and the system keeps its particle count within its capacity.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Plist.h"
#include "engine/particle/ParticleSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    engine::PlistValue map;
    if (!engine::parsePlist(reinterpret_cast<const char*>(data), size, map)) return 0;
    engine::ParticleDescription d;
    if (!engine::ParticleDescription::fromDictionary(map, d)) return 0;
    if (d.maxParticles > 20000) return 0;  // a capacity that large is allowed, but slow to run here
    if (engine::ParticleSystemQuad* p = engine::ParticleSystemQuad::createWithDictionary(map, "particles/")) {
        for (int i = 0; i < 8; ++i) {
            p->update(1.f / 8);
            if (p->getParticleCount() < 0 || p->getParticleCount() > p->getTotalParticles()) std::abort();
        }
    }
    engine::AutoreleasePool::current().clear();
    return 0;
}
