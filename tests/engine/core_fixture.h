#pragma once
// Shared set-up of the engine-core tests: a fresh director with a fixed 1/60 s clock and a scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/null/NullRenderer.h"

namespace coretest {

constexpr float kDt = 1.f / 60.f;

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance().reset();
        scene = engine::Scene::create();
        engine::Director::getInstance().runWithScene(scene);
        tick();  // the scene enters
    }
    void TearDown() override { engine::Director::getInstance().reset(); }
    static void tick(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance().tick(kDt);
    }
    static engine::Director& director() { return engine::Director::getInstance(); }
    static engine::NullRenderer& renderer() {
        return *static_cast<engine::NullRenderer*>(engine::Director::getInstance().getRenderer());
    }
    engine::Scene* scene = nullptr;
    // Outlives the scene (TearDown ends the scene before members go).
    std::vector<std::string> log;
};

// A node that records its life into a shared log.
class LoggingNode : public engine::Node {
public:
    static LoggingNode* create(const std::string& name, std::vector<std::string>* log) {
        auto* n = new LoggingNode();
        n->setName(name);
        n->log_ = log;
        n->autorelease();
        return n;
    }
    void onEnter() override {
        log_->push_back("enter " + getName());
        Node::onEnter();
    }
    void onExit() override {
        log_->push_back("exit " + getName());
        Node::onExit();
    }
    void cleanup() override {
        log_->push_back("cleanup " + getName());
        Node::cleanup();
    }
    void draw(engine::Renderer&, const engine::Mat4&, uint32_t) override { log_->push_back("draw " + getName()); }

private:
    std::vector<std::string>* log_ = nullptr;
};

inline std::string join(const std::vector<std::string>& v) {
    std::string s;
    for (auto& x : v) {
        if (!s.empty()) s += ", ";
        s += x;
    }
    return s;
}

}  // namespace coretest
