#pragma once
// Shared set-up of the widget tests: the widget field schemas by type id, a form built with the
// layout writer and run in the main layer, and touches injected through Director::dispatchInput on
// the fixed 1/60 s clock.
#include <cmath>
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>

#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "support/TempDir.h"
#include "engine/window/InputEvent.h"
#include "qelCore/ui/widgets/UIWidgets.h"
#include "ui_fixture.h"

namespace wtest {

using uitest::El;
using uitest::FormSpec;

inline tools::UIFieldValue I(int v) { return {2, "", v}; }
inline tools::UIFieldValue S(const std::string& s) { return {1, s, 0}; }
inline tools::UIFieldValue U(uint32_t v) { return {4, "", int64_t(v)}; }
inline tools::UIFieldValue F(float v) { return {5, "", int64_t(std::lround(v * 100))}; }

// Field kinds by type id (1 text, 2 int32, 4 uint32, 5 hundredths).
inline std::vector<tools::UISchemaRecord> widgetSchemas() {
    auto n = [](int count, int kind) { return std::vector<int16_t>(size_t(count), int16_t(kind)); };
    std::vector<tools::UISchemaRecord> s(24);
    for (int t = 0; t < 24; ++t) s[size_t(t)].typeName = fw::uiSourceControlClassName(t);
    s[0].kinds = {2, 2, 2, 4, 2, 2, 2, 2, 2};
    s[1].kinds = n(11, 2);
    s[2].kinds = {2, 2, 2, 1, 1, 2, 4, 2, 2, 2, 4, 2, 4, 2, 2, 4, 2, 2, 2, 2, 2, 2, 5, 5, 2, 1, 1};
    s[3].kinds = {2, 2, 2, 1, 1, 2, 4, 2, 2, 4, 2, 2, 2, 2, 2, 2, 5, 5, 2, 1, 2, 5, 5};
    s[4].kinds = {2, 2, 2, 1, 2, 4, 2, 2, 2, 2, 1, 4, 2, 2, 2, 5, 5, 1};
    s[5].kinds = n(8, 2);
    s[6].kinds = {2, 2, 2, 1};
    s[7].kinds = {2, 2, 2, 1, 1, 2, 2};
    s[8].kinds = {2, 2, 2, 2, 2, 2, 5, 2, 2, 2, 2, 2};
    s[9].kinds = {2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 4, 2};
    s[10].kinds = n(4, 2);
    s[11].kinds = {2, 2, 2, 1, 4, 1, 1, 2, 2};
    s[12].kinds = {2, 2, 2, 1};
    s[13].kinds = {2, 2, 2, 1, 1, 1, 4, 4, 2, 2, 2, 2, 2, 2};
    s[14].kinds = {2, 2, 2, 2, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    s[15].kinds = {2, 2, 5, 5, 2, 2, 2};
    s[16].kinds = {2, 2, 1, 1, 2, 5, 1};
    s[17].kinds = {2, 2, 5, 1, 2, 2};
    s[18].kinds = {2, 2, 1, 5, 5, 5, 5, 4, 2, 2};
    s[19].kinds = {2, 1, 2, 2, 2, 2};
    s[20].kinds = {5, 4, 2, 2, 1, 2};
    s[21].kinds = {2, 2, 2};
    s[22].kinds = {2, 2, 1, 2, 2, 4};
    s[23].kinds = {2, 2, 2, 1, 1, 2, 2, 1, 5, 5, 5, 5, 5, 2, 1, 1, 5, 5, 2, 5, 2, 1, 2, 2, 2, 2, 2, 1, 1, 5, 5, 1, 2, 1};
    return s;
}

class WidgetTest : public uitest::UITest {
public:
    void SetUp() override {
        uitest::UITest::SetUp();
        fw::addUIWidgetCreaters();
        fw::registerUIDefaultCreater();
        ui().initUISystem(scene);
    }
    // Animation players without animation files: a ".sp" file per name marks the skeletal kind, whose
    // creators are replaced by plain players (they show nothing but take part in visibility and scale).
    void fakePlayers(const std::vector<std::string>& names) {
        std::filesystem::create_directories(tmp.path() + "ANIMATION");
        for (const std::string& n : names) std::ofstream(tmp.file("ANIMATION/" + n + ".sp")) << "x";
        engine::FileUtils::getInstance().addSearchPath(tmp.path());
        fw::BaseAniPlayer::Kind kind;
        auto make = [] { return engine::createInit(new fw::BaseAniPlayer(), [](fw::BaseAniPlayer& p) { return p.init(); }); };
        kind.createById = [make](int, int, int, bool, fw::AniPlayState, fw::AniPlayType) { return make(); };
        kind.createByName = [make](const std::string&, int, int, bool, fw::AniPlayState, fw::AniPlayType) { return make(); };
        fw::BaseAniPlayer::registerSkeletalKind(kind);
        fakeKind = true;
    }
    void TearDown() override {
        if (fakeKind) fw::BaseAniPlayer::registerSkeletalKind(fw::BaseAniPlayer::Kind());
        for (int t = 0; t < fw::kUISourceControlTypeCount; ++t) fw::removeUIDefaultCreater(t);
        uitest::UITest::TearDown();
    }
    bool loadForms(const std::vector<FormSpec>& forms, const std::vector<std::string>& animations = {"ani_a", "ani_b"}) {
        // Elements hang from the form's top when they name the form; no actions, no anchor offsets, full scale.
        auto defaults = [](const FormSpec& f, const El& e, tools::UIElementRecord& er) {
            if (e.parent == f.name) er.parent.clear();
            for (int k : {2, 3, 4, 19, 20, 21, 22, 23, 24}) er.values[k] = -1;
            er.values[15] = er.values[16] = 100;
        };
        std::vector<uint8_t> layout, controls;
        uitest::buildFiles(forms, layout, controls, animations, widgetSchemas(), defaults);
        return ui().loadLayout(layout.data(), layout.size(), "uiform.bin") &&
               ui().loadControls(controls.data(), controls.size(), "uicontrol.bin");
    }
    // Builds and runs form name in the main layer; the root element (named after the form) is a plain
    // animation box covering the screen.
    fw::UIBase* run(const std::string& name) {
        ui().runWithFormByName(name, 0);
        tick();
        return ui().getCurrentForm(0);
    }
    template <class T>
    T* find(fw::UIBase* form, const std::string& form_name, const std::string& el) {
        return form ? dynamic_cast<T*>(form->findChildByName(form_name, el)) : nullptr;
    }
    static void touch(engine::InputEvent::Kind k, int id, engine::Vec2 p) {
        engine::Director::getInstance().dispatchInput(engine::InputEvent::touch(k, id, p));
    }
    static void tap(engine::Vec2 p, int id = 0) {
        touch(engine::InputEvent::Kind::TouchBegan, id, p);
        touch(engine::InputEvent::Kind::TouchEnded, id, p);
    }
    gdtest::TempDir tmp;
    bool fakeKind = false;
    static El root(const std::string& form) {
        return El(form, "", 0, {{9, 0}, {10, 0}, {11, 720}, {12, 1280}}, {I(0), I(-1), I(-1)});
    }
    // Layout values of an element at editor rectangle (x, y, w, h).
    static std::vector<std::pair<int, int>> rect(int x, int y, int w, int h, int z = 1) {
        return {{1, z}, {9, x}, {10, y}, {11, w}, {12, h}};
    }
    // The engine point of an editor point.
    static engine::Vec2 at(float x, float y) { return engine::Vec2(x, 1280 - y); }
};

}  // namespace wtest
