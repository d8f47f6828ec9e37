#pragma once
// Shared set-up of the particle tests: a fresh director on the fixed 1/60 s clock with the null renderer,
// a fixed particle seed, and effect files built with the writer and loaded into the manager.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "OutputStream.h"
#include "ParticleFileWriter.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/null/NullRenderer.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleNodes.h"
#include "qelCore/particle/ParticleRandom.h"
#include "qelCore/particle/ParticleSystemExtend.h"

namespace ptest {

constexpr float kDt = 1.f / 60.f;
using TL = fw::ExtendParticleData;

// A line through the given (percent, value) points; one value: constant.
inline TL::TimeLine line(std::initializer_list<std::pair<float, float>> pts) {
    TL::TimeLine l;
    for (auto& p : pts) l.points.push_back({p.first, p.second});
    return l;
}
inline TL::TimeLine constant(float v) { return line({{0.f, v}, {100.f, v}}); }

// A description that emits white opaque particles of size 10 that stay where they are born.
inline fw::ExtendParticleData description(const std::string& namePath, int total = 20) {
    fw::ExtendParticleData d;
    d.editorName = namePath;
    d.emitterName = namePath.substr(namePath.rfind('\\') + 1);
    d.totalParticles = total;
    d.timeLines[TL::EmissionCount] = constant(float(total));
    d.timeLines[TL::Life] = constant(1.f);
    d.timeLines[TL::SpeedScale] = constant(100.f);
    d.timeLines[TL::SizeScale] = constant(100.f);
    d.timeLines[TL::StartSize] = constant(10.f);
    d.timeLines[TL::EndSize] = constant(-1.f);
    return d;
}

// A group "g" with layer "l" and one top emitter per name.
inline fw::ParticleGroupFileRecord group(const std::string& name, const std::vector<std::string>& emitters,
                                         const std::string& layer = "l") {
    fw::ParticleGroupFileRecord g;
    g.name = name;
    fw::ParticleLayerFileRecord l;
    l.name = layer;
    for (const auto& e : emitters) {
        fw::ParticleEmitterFileRecord r;
        r.name = e;
        l.emitters.push_back(r);
    }
    g.layers.push_back(l);
    return g;
}

inline std::vector<uint8_t> bytesOf(const fw::ParticleFileContent& c) {
    tools::OutputStream out;
    std::string error;
    EXPECT_TRUE(tools::writeParticleFile(c, out, &error)) << error;
    return out.bytes();
}

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance().reset();
        fw::ExtendParticleDataManager::getInstance().reset();
        fw::ParticleRandom::setSeed(1234);
        scene = engine::Scene::create();
        engine::Director::getInstance().runWithScene(scene);
        tick();
    }
    void TearDown() override {
        engine::Director::getInstance().reset();
        fw::ExtendParticleDataManager::getInstance().reset();
        ParticleSystemExtend::globleTimeScale_ = 1.f;
    }
    static void tick(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance().tick(kDt);
    }
    static engine::NullRenderer& renderer() {
        return *static_cast<engine::NullRenderer*>(engine::Director::getInstance().getRenderer());
    }
    static fw::ExtendParticleDataManager& mgr() { return fw::ExtendParticleDataManager::getInstance(); }
    void load(const fw::ParticleFileContent& c) {
        auto bytes = bytesOf(c);
        mgr().reset();  // a second load would keep the first description of each name
        ASSERT_TRUE(mgr().initWithData(bytes.data(), bytes.size(), "test particle.bin"));
    }
    // A bound emitter on the scene (its update scheduled), not part of a group.
    ParticleSystemQuadExtend* emitter(const std::string& namePath) {
        ParticleSystemQuadExtend* e = ParticleSystemQuadExtend::create();
        e->namePath = namePath;
        EXPECT_TRUE(e->initWithExtendParticalDataNamePath(namePath));
        scene->addChild(e);
        return e;
    }
    engine::Scene* scene = nullptr;
};

// Every attribute of every live particle is a finite number.
inline ::testing::AssertionResult allFinite(const ParticleSystemExtend& s) {
    const ParticleDataExtend& p = s.getParticles();
    const float* arrays[] = {p.prevX, p.prevY, p.posX, p.posY, p.startPosX, p.startPosY, p.colorR, p.colorG,
                             p.colorB, p.colorA, p.deltaColorR, p.deltaColorG, p.deltaColorB, p.deltaColorA,
                             p.sizeX, p.sizeY, p.deltaSizeX, p.deltaSizeY, p.size, p.deltaSize, p.rotation,
                             p.deltaRotation, p.timeToLive, p.lastTimeToLive, p.lifeTime, p.dirX, p.dirY,
                             p.radialAccel, p.tangentialAccel, p.orbitAngle, p.orbitSpeed, p.orbitRadius,
                             p.deltaOrbitRadius};
    for (int i = 0; i < s.getParticleCount(); ++i)
        for (size_t a = 0; a < sizeof(arrays) / sizeof(arrays[0]); ++a)
            if (!std::isfinite(arrays[a][i]))
                return ::testing::AssertionFailure() << "array " << a << " of particle " << i << " is " << arrays[a][i];
    return ::testing::AssertionSuccess();
}

}  // namespace ptest
