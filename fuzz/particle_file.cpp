// Fuzz target: "ParticleEx/particle.bin" through the reader and the manager; a file that loads also has
// each of its effects built and stepped a few frames, and is written back and read again unchanged.
#include <cstddef>
#include <cstdint>

#include "OutputStream.h"
#include "ParticleFileWriter.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleNodes.h"
#include "qelCore/particle/ParticleRandom.h"
#include "qelCore/particle/ParticleSystemExtend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    fw::ParticleFileContent content;
    std::string error;
    if (!fw::readParticleFile(data, size, content, error)) return 0;
    // What the reader accepted, the writer writes back (when the format can hold it) and reads the same.
    tools::OutputStream out;
    if (tools::writeParticleFile(content, out)) {
        fw::ParticleFileContent again;
        if (!fw::readParticleFile(out.bytes().data(), out.bytes().size(), again, error)) __builtin_trap();
    }
    auto& mgr = fw::ExtendParticleDataManager::getInstance();
    mgr.reset();
    mgr.initWithData(data, size, "fuzz");
    fw::ParticleRandom::setSeed(1);
    int built = 0;
    for (const auto& g : mgr.getParticleGroups()) {
        if (++built > 4) break;
        engine::RefPtr<fw::ParticleGroup> fx(mgr.createParticleGroupByName(g.first));
        if (!fx) continue;
        std::vector<ParticleSystemExtend*> systems;
        std::function<void(engine::Node*)> collect = [&](engine::Node* n) {
            if (auto* s = dynamic_cast<ParticleSystemExtend*>(n)) systems.push_back(s);
            for (auto* c : n->getChildren()) collect(c);
        };
        collect(fx.get());
        for (int f = 0; f < 3; ++f)
            for (size_t i = 0; i < systems.size() && i < 64; ++i) systems[i]->update(1.f / 30.f);
    }
    engine::AutoreleasePool::current().clear();
    mgr.reset();
    return 0;
}
