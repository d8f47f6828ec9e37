#pragma once
// Shared set-up of the tutorial tests: a fresh director on the fixed 1/60 s clock with a running scene
// (the teach layer sits on it), a design screen of 720 x 1280, editor action 0 (a 0.2 s fade-out; action 1
// is unknown), the framework's step types, and teach files built with the writer. A "button" under the
// teach layer records the touches that reach it; touches enter through Director::dispatchInput.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TeachFileWriter.h"
#include "action_fixture.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/window/InputEvent.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/teach/TeachDataManager.h"
#include "qelCore/teach/TeachManager.h"
#include "qelCore/teach/TeachStepHelpers.h"
#include "qelCore/teach/UITeachLayerBase.h"

namespace teachtest {

using tools::TeachField;
using tools::TeachFile;
using tools::TeachStep;

// The field kinds of the framework's step types, as the editor writes them.
inline std::vector<int16_t> kindsOf(int type) {
    switch (type) {
        case 0:
            return {3, 8, 1, 2, 4, 6, 6, 5, 7, 6, 6, 1, 1, 8, 2, 3, 2, 7, 7, 7, 4, 6, 6, 8};
        case 1:
            return {8, 8, 3, 3, 8, 1, 4, 2, 6, 6, 2, 6, 6, 5, 8, 4,
                    7, 6, 6, 1, 1, 8, 2, 3, 2, 7, 7, 7, 4, 6, 6};
        case 2:
            return {1, 6, 6};
        default:
            return {6};
    }
}

inline TeachFile schemaFile(int types = 6) {
    TeachFile f;
    for (int i = 0; i < types; ++i) f.types.push_back({"type" + std::to_string(i), kindsOf(i)});
    return f;
}

inline TeachField n(int32_t v) {
    return TeachField::number(v);
}
inline TeachField r(int32_t x, int32_t y, int32_t w, int32_t h) {
    return TeachField::rect(x, y, w, h);
}

// The ten fields of a bubble that is not shown: mode, text, rectangle, frame, cap origin, cap size,
// margin, size value, enter and exit actions.
inline std::vector<TeachField> noBubble() {
    return {n(0), TeachField::string(""), r(0, 0, 0, 0), TeachField::string(""), TeachField::pair(0, 0),
            TeachField::pair(0, 0), TeachField::pair(0, 0), n(0), n(-1), n(-1)};
}

// Type 0 on rect (100, 100, 200, 100): mask 200, no picture, no finger or bubble, exits -1.
inline TeachStep tapStep(int minFrames, int selfFrame, bool passThrough) {
    TeachStep s;
    s.sourceType = 0;
    s.fields = {r(100, 100, 200, 100), n(1), n(200), TeachField::string(""), n(50), n(-1), n(-1),
                TeachField::pair(-1, -1), TeachField::pair(0, 0), n(-1), n(-1), n(minFrames), n(selfFrame)};
    for (const TeachField& f : noBubble()) s.fields.push_back(f);
    s.fields.push_back(n(passThrough ? 1 : 0));
    return s;
}

// Type 1 from A (100, 100, 100, 100) to B (400, 100, 100, 100), touches count from frame 10.
inline TeachStep dragStep(bool completeOnLift, bool lockOutside) {
    TeachStep s;
    s.sourceType = 1;
    s.fields = {n(completeOnLift ? 1 : 0), n(lockOutside ? 1 : 0), r(100, 100, 100, 100),
                r(400, 100, 100, 100), n(1), n(160), n(50), TeachField::string(""), n(-1), n(-1),
                TeachField::string(""), n(-1), n(-1), TeachField::pair(-1, -1), n(0), n(50),
                TeachField::pair(0, 0), n(-1), n(-1), n(10), n(0)};
    for (const TeachField& f : noBubble()) s.fields.push_back(f);
    return s;
}

inline TeachStep actionStep(int type, std::vector<int32_t> values) {
    TeachStep s;
    s.sourceType = static_cast<int16_t>(type);
    for (int32_t v : values) s.fields.push_back(n(v));
    return s;
}

class TeachTest : public actiontest::ActionTest {
public:
    void SetUp() override {
        ActionTest::SetUp();
        fw::GlobleConfig::getInstance().designSize = engine::Size(720, 1280);
        ASSERT_TRUE(load(R"({"number": 0, "action": {"type": "FadeOut", "slots": [0.2]}})", 2));
        runner().resetForTests();
        fw::registerUIDefaultTeachType();
        endCalls = 0;
        button = engine::Node::create();
        scene->addChild(button);
        auto* l = engine::EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
            buttonTouches.push_back("began " + pointText(t->getLocation()));
            return true;
        };
        l->onTouchEnded = [this](engine::Touch* t, engine::Event*) {
            buttonTouches.push_back("ended " + pointText(t->getLocation()));
        };
        engine::Director::getInstance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(l,
                                                                                                     button);
    }
    void TearDown() override {
        runner().resetForTests();
        data().clear();
        ActionTest::TearDown();
    }
    static fw::TeachManager& runner() { return fw::TeachManager::getInstance(); }
    static fw::TeachDataManager& data() { return fw::TeachManager::data(); }
    static std::string pointText(const engine::Vec2& p) {
        return std::to_string(int(p.x + 0.5f)) + "," + std::to_string(int(p.y + 0.5f));
    }

    void loadTeaches(const std::vector<std::vector<TeachStep>>& teaches) {
        TeachFile f = schemaFile();
        f.teaches = teaches;
        const std::vector<uint8_t> bytes = tools::buildTeachFile(f);
        ASSERT_TRUE(data().initWithData(bytes.data(), bytes.size(), "test teachData.bin"));
    }
    void start(int teach) {
        runner().teachEndCallBack_ = [this] { ++endCalls; };
        runner().runTeachByIndex(teach);
    }
    // A touch at a point of the design screen with the top-left origin (the teach data's).
    static void touch(engine::InputEvent::Kind kind, float x, float y) {
        engine::Director::getInstance().dispatchInput(
            engine::InputEvent::touch(kind, 1, engine::Vec2(x, 1280 - y)));
    }
    static void tap(float x, float y) {
        touch(engine::InputEvent::Kind::TouchBegan, x, y);
        touch(engine::InputEvent::Kind::TouchEnded, x, y);
    }
    fw::UITeachLayerBase* layer() const { return runner().getCurrentLayer(); }
    size_t teachLayersOnScene() const {
        size_t count = 0;
        for (engine::Node* c : scene->getChildren())
            if (dynamic_cast<fw::UITeachLayerBase*>(c)) ++count;
        return count;
    }

    engine::Node* button = nullptr;
    std::vector<std::string> buttonTouches;
    int endCalls = 0;
};

}  // namespace teachtest
