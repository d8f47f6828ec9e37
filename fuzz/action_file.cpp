// Fuzz target: "gameaction.bin" as the action data manager reads it, then every action number built,
// cloned and run a few frames on a node (with the 64 builders), and the tools' raw reader and dump.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ActionSource.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/render/null/NullRenderer.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::Scene* scene = [] {
        engine::setLogLevel(engine::LogLevel::Error);
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        fw::TavoActionCreater::getInstance().init();
        engine::Director::getInstance().reset();
        auto renderer = std::make_unique<engine::NullRenderer>();
        renderer->setKeepFrames(false);
        engine::Director::getInstance().setRenderer(std::move(renderer));
        engine::Scene* s = engine::Scene::create();
        s->retain();
        engine::Director::getInstance().runWithScene(s);
        engine::Director::getInstance().tick(1.f / 60.f);
        return s;
    }();
    std::vector<unsigned char> copy(data, data + size);
    fw::TavoActionDataManager& m = fw::TavoActionDataManager::getInstance();
    if (m.initWithData(copy.empty() ? nullptr : copy.data(), copy.size())) {
        const int count = m.getControlActionCount();
        for (int n = -1; n <= count && n < 24; ++n) {
            engine::Node* node = engine::Node::create();
            scene->addChild(node);
            m.runActionByNode(node, n, 3);
            m.runActionByNodeBy(node, n, [](engine::FiniteTimeAction* a) { return a; }, -1);
        }
        for (int i = 0; i < 2; ++i) engine::Director::getInstance().tick(1.f / 60.f);
        scene->removeAllChildren();
        engine::Director::getInstance().tick(1.f / 60.f);
    }
    std::vector<uint8_t> bytes(data, data + size);
    std::string json, error;
    if (tools::dumpActionFile(bytes, json, error)) {
        // what the tools read either compiles back to itself byte for byte or is refused
        std::vector<uint8_t> again;
        if (tools::compileActionSource(json, "fuzz", again, error) && again != bytes) __builtin_trap();
    }
    return 0;
}
