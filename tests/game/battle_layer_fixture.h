// The battle layer on the fixed 1/60 s clock: the demo editor data and UI forms, the level form
// "battleui_b" as the scene's root form, and fixture levels written as grids (board_fixture.h). Forms
// can be left out of the UI files (written again without them), so a test can see a level run with a
// form missing.
#pragma once

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "UIFormWriter.h"
#include "board_fixture.h"
#include "level_screens/battle/BattleServices.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "level_screens/battle/ProgressManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/teach/TeachManager.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UIWidgets.h"
#include "support/Files.h"

namespace battletest {

using boardtest::kDt;

// Writes down what the layer asks of its neighbours.
struct RecordingServices : BattleServices {
    void showADsForPass(bool win, bool flag) override { calls.push_back(std::string("ads ") + (win && flag ? "win" : "other")); }
    void initLuckyShop(fw::UIBase*, GamePropsType kind) override { calls.push_back("lucky " + std::to_string(int(kind))); }
    void balanceEnterItem() override { calls.push_back("balance"); }
    std::vector<std::string> calls;
};

// Rows of plain pieces with no line of three (bottom row first).
inline std::vector<std::string> plainRows(int fullRows, int extra) {
    static const char* rows[3] = {"RGBRGBRGB", "GBRGBRGBR", "BRGBRGBRG"};
    std::vector<std::string> out;
    for (int r = 0; r < fullRows; ++r) out.push_back(rows[r % 3]);
    if (extra > 0) out.push_back(std::string(rows[fullRows % 3]).substr(0, size_t(extra)));
    return out;
}

class BattleLayerTest : public boardtest::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        installBattleServices(&services);
        // The clips' pictures come packed, as the game's start-up sets it.
        fw::GlobleConfig::getInstance().usePackedImages = true;
        ui().resetForTests();
        loadUI({});
        particles(true);
    }
    void TearDown() override {
        layer = nullptr;
        engine::Director::getInstance().reset();
        ui().resetForTests();
        installBattleServices(nullptr);
        fw::SingletonT<ProgressManager>::getInstance().setStartProgress(nullptr);
        fw::ExtendParticleDataManager::getInstance().reset();
        BoardTest::TearDown();
    }
    static fw::UIManager& ui() { return fw::UIManager::getInstance(); }

    // The demo UI files, without the named forms and the named elements ("form/element"); the level
    // form becomes the root form (unless left out).
    void loadUI(const std::set<std::string>& without, const std::set<std::string>& withoutElements = {}) {
        const std::string assets = GD_ASSETS_DIR;
        std::string layoutPath = assets + "/UI/uiform.bin";
        if (!without.empty() || !withoutElements.empty()) {
            tools::UILayoutFile file;
            std::string error;
            ASSERT_TRUE(tools::readUILayoutFile(gdtest::readBytes(layoutPath), file, error)) << error;
            std::vector<tools::UIFormRecord> kept;
            for (tools::UIFormRecord f : file.forms) {
                if (without.count(f.name)) continue;
                std::vector<tools::UIElementRecord> elements;
                for (const tools::UIElementRecord& e : f.elements)
                    if (!withoutElements.count(f.name + "/" + e.name)) elements.push_back(e);
                f.elements = elements;
                kept.push_back(f);
            }
            file.forms = kept;
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(tools::writeUILayoutFile(file, bytes, error)) << error;
            layoutPath = tmp.path() + "uiform_less.bin";
            std::ofstream(layoutPath, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              std::streamsize(bytes.size()));
        }
        ui().resetForTests();
        ASSERT_TRUE(ui().initUIDataWithFile(layoutPath));
        ASSERT_TRUE(ui().initUIControlDataWithFile(assets + "/UI/uicontrol.bin"));
        fw::addUIWidgetCreaters();
        fw::registerUIDefaultCreater();
        ui().initUISystem(scene);
        if (!without.count("battleui_b")) ui().runWithFormByName("battleui_b", 0);
        tick();
    }
    static void particles(bool on) {
        fw::ExtendParticleDataManager& p = fw::ExtendParticleDataManager::getInstance();
        p.reset();
        if (on) {
            ASSERT_TRUE(p.initWithFile("ParticleEx/particle.bin"));
        }
    }

    fw::UIBase* hud() const { return ui().getFormContainerByName("battleui_b", -1); }
    fw::UIBase* hudElement(const std::string& name) const {
        fw::UIBase* f = hud();
        return f ? f->findChildByName("battleui_b", name) : nullptr;
    }

    // A one-board level of plain rows (plainRows) with `moves` moves.
    // With `decoy`, a purple pair with a playable swap replaces cells of the two bottom rows (grid), so
    // the board is never shuffled.
    static std::string plainLevel(int moves, int fullRows, int extra, const std::string& targets = "target red 99",
                                  bool decoy = true) {
        return boardtest::levelSource(boardtest::grid(plainRows(fullRows, extra), decoy), header(moves, targets));
    }

    // A layer for a fixture level, under the level form's "tb1" (or the scene without the form).
    GamePlayLayer* makeLayer(const std::string& source) { return makeLayer(readLevel(source)); }
    GamePlayLayer* makeLayer(std::unique_ptr<Level> level) {
        layer = GamePlayLayer::createWithLevel(std::move(level));
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        engine::Node* holder = hudElement("tb1");
        (holder ? holder : static_cast<engine::Node*>(scene))->addChild(layer, -1);
        return layer;
    }
    LevelController& lc() { return *layer->levelController; }
    Board& board() { return *lc().currentBoard(); }
    // Ticks until the level's per-frame pass runs (after the camera tour).
    void untilPlaying(int maxFrames = 600) {
        for (int i = 0; i < maxFrames && !lc().isUpdateRunning(); ++i) tick();
        ASSERT_TRUE(lc().isUpdateRunning());
    }
    // Closes the goal form as its button would.
    void closeGoal() {
        ui().removePopUpFormByName("goal");
        tick(2);
    }
    int openCount(const std::string& name) const {
        int n = 0;
        for (const auto& f : ui().popUpFormStack) n += f->getFormName() == name ? 1 : 0;
        return n;
    }
    // Ticks until `done` holds; the frames ticked (maxFrames + 1 when it never did).
    template <class F>
    int until(F done, int maxFrames) {
        for (int i = 0; i <= maxFrames; ++i) {
            if (done()) return i;
            tick();
        }
        return maxFrames + 1;
    }

    RecordingServices services;
    GamePlayLayer* layer = nullptr;
};

}  // namespace battletest
