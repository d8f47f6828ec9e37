#pragma once
// Shared set-up of the UI framework tests: a fresh director on the fixed 1/60 s clock with a scene, an
// empty UI manager, captured log lines, and forms built with the layout writer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UIFormWriter.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/ui/UIManager.h"

namespace uitest {

constexpr float kDt = 1.f / 60.f;

// One element of a test form: its layout values by index, and its control record (type -1: the
// control record is written with a negative type; kNoControl: no control record at all).
constexpr int kNoControl = -100;
struct El {
    El(std::string n, std::string p = "", int t = 0, std::vector<std::pair<int, int>> v = {},
       std::vector<tools::UIFieldValue> f = {})
        : name(std::move(n)), parent(std::move(p)), type(t), values(std::move(v)), fields(std::move(f)) {}
    std::string name;
    std::string parent;
    int type = 0;
    std::vector<std::pair<int, int>> values;
    std::vector<tools::UIFieldValue> fields;
};
struct FormSpec {
    std::string name;
    std::vector<El> elements;
};

// Type 0 "Box": anchor, enter action, out action (integers). Type 1 "Text": text, decimal, colour,
// short. Type 2 "Odd": integer, a kind 9 field, integer.
inline std::vector<tools::UISchemaRecord> testSchemas() {
    return {{"Box", {2, 2, 2}}, {"Text", {1, 5, 4, 6}}, {"Odd", {2, 9, 2}}};
}

inline tools::UIFieldValue I(int v) { return {2, "", v}; }
inline tools::UIFieldValue S(const std::string& s) { return {1, s, 0}; }

// Sets an element's layout values before the spec's own values are applied.
using ElementDefaults = std::function<void(const FormSpec& form, const El& element, tools::UIElementRecord& record)>;

inline void buildFiles(const std::vector<FormSpec>& forms, std::vector<uint8_t>& layout,
                       std::vector<uint8_t>& controls, const std::vector<std::string>& animations = {"ani_a", "ani_b"},
                       const std::vector<tools::UISchemaRecord>& schemas = testSchemas(),
                       const ElementDefaults& defaults = nullptr) {
    tools::UILayoutFile lf;
    lf.animations = animations;
    tools::UIControlFile cf;
    cf.schemas = schemas;
    for (const FormSpec& f : forms) {
        tools::UIFormRecord fr;
        fr.name = f.name;
        tools::UIControlSection sec;
        sec.form = f.name;
        for (const El& e : f.elements) {
            tools::UIElementRecord er;
            er.name = e.name;
            er.parent = e.parent;
            er.values[5] = -1;
            if (defaults) defaults(f, e, er);
            for (auto [k, v] : e.values) er.values[k] = static_cast<int16_t>(v);
            fr.elements.push_back(er);
            if (e.type == kNoControl) continue;
            tools::UIControlRecord cr;
            cr.name = e.name;
            cr.type = e.type;
            cr.values = e.fields;
            sec.controls.push_back(cr);
        }
        lf.forms.push_back(fr);
        cf.sections.push_back(sec);
    }
    std::string error;
    EXPECT_TRUE(tools::writeUILayoutFile(lf, layout, error)) << error;
    EXPECT_TRUE(tools::writeUIControlFile(cf, controls, error)) << error;
}

class UITest : public ::testing::Test {
public:
    void SetUp() override {
        engine::Director::getInstance().reset();
        fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
        scene = engine::Scene::create();
        engine::Director::getInstance().runWithScene(scene);
        ui().resetForTests();
        engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level >= engine::LogLevel::Warning) logs.push_back(line);
        });
        tick();
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        fw::TavoActionCreater::getInstance().setUIHost(nullptr);
        ui().resetForTests();
        engine::Director::getInstance().reset();
        fw::GlobleConfig::getInstance().resetToDefaults();
    }
    static fw::UIManager& ui() { return fw::UIManager::getInstance(); }
    static void tick(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance().tick(kDt);
    }
    bool load(const std::vector<FormSpec>& forms) {
        std::vector<uint8_t> layout, controls;
        buildFiles(forms, layout, controls);
        return ui().loadLayout(layout.data(), layout.size(), "uiform.bin") &&
               ui().loadControls(controls.data(), controls.size(), "uicontrol.bin");
    }
    bool logged(const std::string& part) const {
        for (const std::string& l : logs)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    engine::Scene* scene = nullptr;
    std::vector<std::string> logs;
};

}  // namespace uitest
