#pragma once
// Shared set-up of the editor-action tests: a fresh director on the fixed 1/60 s clock, the 64 builders,
// the demo schemas of content/actions/gameaction.json with the test's own control actions compiled by the
// content compiler, a UI double and a recording sound player.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ActionSource.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "fw/silent_sound_player.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/action/UIActionHost.h"
#include "qelCore/sound/SoundManager.h"
#include "support/Files.h"

namespace actiontest {

using gdtest::readText;

constexpr float kDt = 1.f / 60.f;

inline const std::string& demoSourcePath() {
    static const std::string p = std::string(GD_SOURCE_DIR) + "/content/actions/gameaction.json";
    return p;
}

// The "types" list of the demo source, as JSON text.
inline std::string demoTypesJson() {
    static const std::string types = [] {
        tools::ActionFile f;
        std::string error;
        EXPECT_TRUE(tools::parseActionSource(readText(demoSourcePath()), "demo", f, error)) << error;
        f.actions.clear();
        const std::string all = tools::actionFileToJson(f);
        const size_t a = all.find("\"types\": ["), b = all.find("\"count\"");
        return all.substr(a, b - a);
    }();
    return types;
}

// Compiles a source with the demo schemas, `count` control actions and the given entries (a JSON list
// body), e.g. R"({"number": 0, "action": {"type": "MoveTo", "slots": [1, [10, 20]]}})".
inline std::vector<uint8_t> compileWithDemoTypes(const std::string& entries, int count) {
    const std::string json = "{\"format\": \"gameaction\", " + demoTypesJson() + "\"count\": " + std::to_string(count) +
                             ", \"actions\": [" + entries + "]}";
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(tools::compileActionSource(json, "test", bytes, error)) << error;
    return bytes;
}

struct SoundCall {
    std::string what, path;
};

class RecordingSoundPlayer : public gdtest::SilentSoundPlayer {
public:
    explicit RecordingSoundPlayer(std::vector<SoundCall>* log) : log_(log) {}
    int play(const std::string& path, bool, float, const engine::AudioProfile*) override {
        log_->push_back({"play", path});
        return next_++;
    }
    void stop(int) override { log_->push_back({"stop", ""}); }
    void stopAll() override { log_->push_back({"stopAll", ""}); }

private:
    std::vector<SoundCall>* log_;
    int next_ = 0;
};

// A UI manager stand-in: widgets are nodes it was told about; pop-ups and layer-0 forms it keeps itself.
class FakeUIHost : public fw::UIActionHost {
public:
    std::vector<std::string> calls;
    // node -> form name. Each entry holds a reference to its node: a freed node's address may be taken by
    // a new node, which a bare pointer key would then take for the old widget.
    struct Widget {
        engine::RefPtr<engine::Node> node;
        std::string form;
    };
    std::map<engine::Node*, Widget> widgets;
    std::map<engine::Node*, bool> touch;
    std::map<engine::Node*, engine::GLProgramState*> programStates;
    std::map<std::string, engine::RefPtr<engine::Node>> mainForms;  // layer 0 name -> form map
    engine::Node* currentMain = nullptr;
    std::vector<engine::RefPtr<engine::Node>> popUps;  // oldest first
    std::map<engine::Node*, int> outActions;           // widget -> its out action number
    engine::Node* popUpParent = nullptr;
    engine::Node* mainParent = nullptr;

    engine::Node* makeForm(const std::string& name) {
        engine::Node* n = engine::Node::create();
        n->setName(name);
        widgets[n] = Widget{engine::RefPtr<engine::Node>(n), name};
        return n;
    }
    engine::Node* makeElement(engine::Node* form, const std::string& name) {
        engine::Node* n = engine::Node::create();
        n->setName(name);
        widgets[n] = Widget{engine::RefPtr<engine::Node>(n), getFormName(form)};
        form->addChild(n);
        return n;
    }
    engine::Node* openPopUp(const std::string& name) {
        engine::Node* f = makeForm(name);
        popUps.emplace_back(f);
        if (popUpParent) popUpParent->addChild(f);
        return f;
    }

    bool isWidget(engine::Node* node) const override { return widgets.count(node) != 0; }
    std::string getFormName(engine::Node* w) const override {
        auto it = widgets.find(w);
        return it == widgets.end() ? std::string() : it->second.form;
    }
    void runOutAction(engine::Node* w) override {
        calls.push_back("out " + w->getName());
        auto it = outActions.find(w);
        if (it != outActions.end()) fw::TavoActionDataManager::getInstance().runActionByNode(w, it->second, 101);
    }
    void setEnableUserTouch(engine::Node* w, bool on) override {
        calls.push_back(std::string("touch ") + (on ? "on " : "off ") + w->getName());
        touch[w] = on;
    }
    engine::GLProgramState* getBaseGLProgramState(engine::Node* w) override {
        auto it = programStates.find(w);
        return it == programStates.end() ? nullptr : it->second;
    }
    engine::Node* findChildByName(engine::Node* form, const std::string& formName, const std::string& element) override {
        calls.push_back("find " + formName + "/" + element);
        return form->getChildByName(element);
    }
    engine::Node* getFormByName(const std::string& name, int layer) override {
        calls.push_back("get " + name + " " + std::to_string(layer));
        auto it = mainForms.find(name);
        return it == mainForms.end() ? nullptr : it->second.get();
    }
    void removeExistFormFromMapByName(const std::string& name, int layer) override {
        calls.push_back("drop " + name + " " + std::to_string(layer));
        mainForms.erase(name);
    }
    void clearCurrentForm(engine::Node* form, int layer) override {
        calls.push_back("clear current " + form->getName() + " " + std::to_string(layer));
        if (currentMain == form) currentMain = nullptr;
    }
    void runWithFormByName(const std::string& name, int layer) override {
        calls.push_back("run " + name + " " + std::to_string(layer));
        if (currentMain) runOutAction(currentMain);
        auto it = mainForms.find(name);
        if (it == mainForms.end()) {
            it = mainForms.emplace(name, engine::RefPtr<engine::Node>(makeForm(name))).first;
            if (mainParent) mainParent->addChild(it->second.get());
        }
        currentMain = it->second.get();
    }
    engine::Node* popUpFormByName(const std::string& name, bool blur) override {
        calls.push_back("popup " + name + (blur ? " blur" : ""));
        return openPopUp(name);
    }
    void removePopUpForm() override {
        calls.push_back("remove top");
        if (popUps.empty()) return;
        popUps.back()->removeFromParent();
        popUps.pop_back();
    }
    void removePopUpFormByName(const std::string& name) override {
        calls.push_back("remove " + name);
        for (auto it = popUps.rbegin(); it != popUps.rend(); ++it)
            if (getFormName(it->get()) == name) {
                (*it)->removeFromParent();
                popUps.erase(std::next(it).base());
                return;
            }
    }
    engine::Node* getTopPopUpForm() override { return popUps.empty() ? nullptr : popUps.back().get(); }
    std::vector<engine::Node*> getPopUpForms() override {
        std::vector<engine::Node*> v;
        for (auto& p : popUps) v.push_back(p.get());
        return v;
    }
};

inline std::string join(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : ", ") + x;
    return s;
}

// Members are public so that table cases (lambdas) can reach them.
class ActionTest : public ::testing::Test {
public:
    void SetUp() override {
        engine::Director::getInstance().reset();
        scene = engine::Scene::create();
        engine::Director::getInstance().runWithScene(scene);
        tick();
        ui = std::make_unique<FakeUIHost>();
        ui->popUpParent = scene;
        ui->mainParent = scene;
        creater().setUIHost(ui.get());
        creater().setAniPlayerCreator(nullptr);
        creater().setParticleGroupCreator(nullptr);
        creater().callFuncHandler = nullptr;
        creater().init();
        fw::SoundManager::getInstance().resetState();
        fw::SoundManager::getInstance().setPlayer(std::make_unique<RecordingSoundPlayer>(&sounds));
        engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level >= engine::LogLevel::Warning) logs.push_back(line);
        });
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        manager().clear();
        creater().setUIHost(nullptr);
        creater().setAniPlayerCreator(nullptr);
        creater().setParticleGroupCreator(nullptr);
        creater().callFuncHandler = nullptr;
        fw::SoundManager::getInstance().setPlayer(nullptr);
        engine::Director::getInstance().reset();
    }
    // A fresh UI double, no sounds or log lines yet (between the cases of a table).
    void resetCase() {
        ui = std::make_unique<FakeUIHost>();
        ui->popUpParent = scene;
        ui->mainParent = scene;
        creater().setUIHost(ui.get());
        sounds.clear();
        logs.clear();
    }
    static fw::TavoActionDataManager& manager() { return fw::TavoActionDataManager::getInstance(); }
    static fw::TavoActionCreater& creater() { return fw::TavoActionCreater::getInstance(); }
    static void tick(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance().tick(kDt);
    }
    // Ticks for `seconds` plus one frame (an action's first step counts time 0).
    static void runFor(float seconds) { tick(static_cast<int>(seconds * 60.f + 0.5f) + 1); }

    bool load(const std::string& entries, int count = 1) {
        const std::vector<uint8_t> bytes = compileWithDemoTypes(entries, count);
        return manager().initWithData(bytes.data(), bytes.size());
    }
    // Loads one control action 0 with the node and returns its (fresh) action.
    engine::FiniteTimeAction* build(const std::string& nodeJson) {
        if (!load("{\"number\": 0, \"action\": " + nodeJson + "}")) return nullptr;
        return manager().getGameActionBy(0);
    }
    engine::Node* addNode(const engine::Vec2& at = engine::Vec2()) {
        engine::Node* n = engine::Node::create();
        n->setPosition(at);
        scene->addChild(n);
        return n;
    }
    // A fresh copy of control action 0 (what a case built is gone once it ran and a frame passed).
    engine::FiniteTimeAction* again() { return manager().getGameActionBy(0); }
    bool logged(const std::string& part) const {
        for (const std::string& l : logs)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    engine::Scene* scene = nullptr;
    std::unique_ptr<FakeUIHost> ui;
    std::vector<SoundCall> sounds;
    std::vector<std::string> logs;
};

}  // namespace actiontest
