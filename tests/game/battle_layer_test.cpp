// The battle layer of a running level: the end of a won level on the fixed clock (super time, the firing of
// the specials left, the skip, the won form), the score bar chain, the HUD refreshers, the lucky offer, the
// fallbacks that keep a level from waiting for a missing asset, and the layer's life.
#include <gtest/gtest.h>

#include "battle_layer_fixture.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/rundata/RDGeneralData.h"
#include "engine/nodes/Sprite.h"
#include "level_screens/hud/UIFormPropButtonGroup.h"
#include "qelCore/component/editorData/DefaultAnimationLoader.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/widgets/UILabel.h"

namespace battletest {
namespace {

using boardtest::grid;
using boardtest::RecordingSpecials;

int plainPieces(const Board& b) {
    int n = 0;
    for (BoxSprite* p : b.candies) n += candy::isNormalColor(p->type) ? 1 : 0;
    return n;
}

// ---- The end of a won level ----

class SuperTime : public BattleLayerTest {};

// No move left: nothing converts, and the firing starts 0.2 s after super time begins.
TEST_F(SuperTime, WithNoMoveLeftNothingConvertsAndTheFiringStartsAfterAFifthOfASecond) {
    makeLayer(plainLevel(5, 3, 3));
    untilPlaying();
    closeGoal();
    EXPECT_EQ(plainPieces(board()), 30);
    lc().movesLeft = 0;
    layer->showWin();
    const int begin = until([&] { return lc().isSuperTime; }, 600);
    ASSERT_LE(begin, 600);
    const int fired = until([&] { return lc().isSuperTimeOver; }, 120);
    EXPECT_GE(fired, 11);
    EXPECT_LE(fired, 14);
    EXPECT_EQ(layer->superTimeLeft, 0);
    EXPECT_EQ(plainPieces(board()), 30);
    EXPECT_EQ(layer->settlementsStarted, 1);
}

// More moves than pieces: one conversion per piece, 0.2 s apart; the skip bonus still counts every move.
TEST_F(SuperTime, MoreMovesThanPiecesConvertsEachPieceOnceAFifthOfASecondApart) {
    makeLayer(plainLevel(8, 0, 3, "target red 99", false));
    untilPlaying();
    closeGoal();
    ASSERT_EQ(plainPieces(board()), 3);
    layer->showWin();
    ASSERT_LE(until([&] { return lc().isSuperTime; }, 600), 600);
    std::vector<int> spent;  // frames at which a move turned into a special
    int moves = lc().movesLeft;
    for (int f = 0; f < 120; ++f) {
        tick();
        if (lc().movesLeft < moves) spent.push_back(f);
        moves = lc().movesLeft;
    }
    EXPECT_EQ(layer->superTimeMoves, 8);
    ASSERT_EQ(spent.size(), 3u);
    for (size_t i = 1; i < spent.size(); ++i) EXPECT_NEAR(spent[i] - spent[i - 1], 12, 1) << i;
    EXPECT_EQ(lc().movesLeft, 5);
}

// The skip: 500 per move left at the start of super time, 200 per line piece or bomb and 500 per colour
// bomb on the board; the moves show 0 and the won form follows.
TEST_F(SuperTime, TheSkipPaysTheMovesAndTheSpecialsOnTheBoard) {
    const std::string src = boardtest::levelSource(
        grid({"RGBRGBRGB", "GBRGBRGBR", "VXC"}), header(4), {{'V', "50"}, {'X', "70"}, {'C', "80"}});
    makeLayer(src);
    untilPlaying();
    closeGoal();
    layer->showWin();
    ASSERT_LE(until([&] { return layer->superTimeMoves == 4 && lc().isSuperTime; }, 600), 600);
    tick();
    const int before = lc().score;
    layer->skipSettle();
    const int bonus = 2900;
    EXPECT_EQ(lc().movesLeft, 0);
    EXPECT_EQ(lc().score, before + bonus + int(float(before + bonus) * 0.2f));
    EXPECT_TRUE(lc().isSettleSkipped);
    tick(30);
    EXPECT_EQ(openCount("win_b"), 1);
    // A second skip or won form while "win_b" is open changes nothing.
    const int shown = lc().score;
    layer->skipSettle();
    layer->showWinLayer();
    EXPECT_EQ(lc().score, shown);
}

TEST_F(SuperTime, TheWonFormAddsAFifthOfTheScore) {
    makeLayer(plainLevel(5, 3, 0));
    untilPlaying();
    closeGoal();
    lc().score = 1234;
    layer->showWinLayer();
    EXPECT_EQ(lc().score, 1480);
    EXPECT_EQ(services.calls.back(), "ads win");
}

// One settlement per win: the idle passes during the 0.2 s wait ask again, and without the guard each
// started another firing, so every special fired several times and the won form was asked for again.
TEST_F(SuperTime, SpecialsLeftAtTheWinFireOnceEachAndTheWonFormOpensOnce) {
    const std::string src = boardtest::levelSource(
        grid({"RGBRGBRGB", "GBRGBRGBR", "V_X___Z"}), header(3), {{'V', "50"}, {'X', "70"}, {'Z', "61"}});
    makeLayer(src);
    untilPlaying();
    closeGoal();
    RecordingSpecials specials;
    lc().context().setSpecials(&specials);
    lc().movesLeft = 0;
    layer->showWin();
    const int won = until([&] { return openCount("win_b") > 0; }, 60 * 12);
    EXPECT_LE(won, 60 * 12);
    tick(60);
    EXPECT_EQ(specials.calls.size(), 3u) << ::testing::PrintToString(specials.calls);
    EXPECT_EQ(openCount("win_b"), 1);
    EXPECT_EQ(layer->settlementsStarted, 1);
    lc().context().setSpecials(nullptr);
}

// ---- Fallbacks: a missing asset never keeps a level from its result form ----

struct Missing {
    const char* what;
    std::set<std::string> forms;
    bool noParticles;
    bool noClearAnimation;
    bool noCloud;
};

// The skeletal animations without the cloud of the won form.
struct NoCloudLoader : fw::DefaultAnimationLoader {
    std::shared_ptr<fw::SpineAnimationData> loadSpineAnimation(const std::string& name) override {
        return name == "yun_san" ? nullptr : fw::DefaultAnimationLoader::loadSpineAnimation(name);
    }
};

class Fallbacks : public BattleLayerTest, public ::testing::WithParamInterface<Missing> {};

TEST_P(Fallbacks, AWonLevelReachesItsWonFormAndALostOneItsOffer) {
    const Missing& m = GetParam();
    loadUI(m.forms);
    if (m.noParticles) particles(false);
    auto* general = qel::RunDataManager::getInstance().getTable<qel::RDGeneralData>(qel::RunDataManager::GENERAL);
    ASSERT_NE(general, nullptr);
    auto& record = const_cast<qel::General&>(*general->getGeneralData());
    const fw::AnimationID clear = record.anim9;
    if (m.noClearAnimation) record.anim9 = fw::AnimationID();
    fw::EditorDataManager& edm = fw::EditorDataManager::getInstance();
    edm.clearAnimationCaches();
    if (m.noCloud) edm.setAnimationDescriptionLoader(std::make_shared<NoCloudLoader>());
    // Won with three moves left: the celebration, three conversions, their firing, the won form.
    makeLayer(plainLevel(3, 3, 0));
    if (m.forms.count("goal") == 0) {
        untilPlaying();
        closeGoal();
    } else {
        untilPlaying();
    }
    // The goal-closed step ran: touch on, the HUD's target entries, the pre-level items settled.
    EXPECT_TRUE(board().isTouchEnabled());
    if (hud()) {
        EXPECT_EQ(hudElement("tb6")->getChildrenCount(), 1u);
    }
    EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "balance"), services.calls.end());
    layer->showWin();
    // 0.5 s to the celebration, its clip (at most the 4 s it is waited for), three conversions 0.2 s
    // apart, 0.8 s, the firing and 0.5 s after the last special, 0.3 s to the form; plus one second.
    const float budget = 0.5f + 4.f + 0.6f + 0.8f + 3 * 0.15f + 2.5f + 0.3f + 1.f;
    const int frames = until([&] { return openCount("win_b") > 0; }, int(budget * 60));
    EXPECT_LE(frames, int(budget * 60)) << m.what;
    record.anim9 = clear;
    edm.setAnimationDescriptionLoader(nullptr);
    edm.clearAnimationCaches();

    // Lost: the moves run out with the goal unmet; the offer opens after 1 s.
    layer->removeFromParent();
    tick(2);
    ui().removeAllPopUpForm();
    tick(2);
    makeLayer(plainLevel(1, 3, 0));
    untilPlaying();
    if (m.forms.count("goal") == 0) closeGoal();
    lc().movesLeft = 0;
    const int lost = until([&] { return openCount("more_5") > 0; }, 120);
    EXPECT_LE(lost, 120) << m.what;
}

INSTANTIATE_TEST_SUITE_P(
    EachMissing, Fallbacks,
    ::testing::Values(Missing{"nothing", {}, false, false, false},
                      Missing{"the clear animation", {}, false, true, false},
                      Missing{"the cloud", {}, false, false, true},
                      Missing{"the particle effects", {}, true, false, false},
                      Missing{"the goal form", {"goal"}, false, false, false},
                      Missing{"the level form", {"battleui_b"}, false, false, false}),
    [](const ::testing::TestParamInfo<Missing>& i) {
        std::string n = i.param.what;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

// ---- The score bar chain ----

class ScoreBar : public BattleLayerTest {
protected:
    // A chain of three bar pieces 0..100, 100..200, 200..300 that logs each full callback.
    std::vector<fw::IProgress*> chain(std::vector<int>& fired, bool emptyCallbacks = false) {
        ProgressManager& m = fw::SingletonT<ProgressManager>::getInstance();
        std::vector<fw::IProgress*> pieces;
        const char* images[3] = {"img/bar1.png", "img/bar2.png", "img/bar3.png"};
        for (int i = 0; i < 3; ++i) {
            std::function<void()> cb;
            if (!emptyCallbacks) cb = [&fired, i] { fired.push_back(i + 1); };
            fw::IProgress* p = m.create(fw::PROGRESS_BAR, images[i], i * 100, (i + 1) * 100, cb, nullptr);
            scene->addChild(p);
            if (i) pieces.back()->setNextHandler(p);
            pieces.push_back(p);
        }
        m.setStartProgress(pieces[0]);
        return pieces;
    }
    static std::vector<float> percents(const std::vector<fw::IProgress*>& pieces) {
        std::vector<float> out;
        for (fw::IProgress* p : pieces) out.push_back(p->progressTimer->getPercentage());
        return out;
    }
};

TEST_F(ScoreBar, EdgeCases) {
    struct Case {
        const char* name;
        std::vector<int> scores;
        std::vector<float> percent;
        std::vector<int> fired;
    };
    const Case cases[] = {
        {"on an upper end: full, fires, the next piece untouched", {100}, {100, 0, 0}, {1}},
        {"above every range: all full, in chain order", {5000}, {100, 100, 100}, {1, 2, 3}},
        {"falling: a full piece stays full", {150, 40}, {100, 50, 0}, {1}},
        {"inside the second range", {150}, {100, 50, 0}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> fired;
        std::vector<fw::IProgress*> pieces = chain(fired);
        for (int s : c.scores) fw::SingletonT<ProgressManager>::getInstance().Run(s);
        EXPECT_EQ(percents(pieces), c.percent);
        EXPECT_EQ(fired, c.fired);
        for (fw::IProgress* p : pieces) p->removeFromParent();
    }
}

TEST_F(ScoreBar, APieceWithoutAMarkerFiresAndAnEmptyCallbackNeverReports) {
    std::vector<int> fired;
    std::vector<fw::IProgress*> silent = chain(fired, true);
    fw::SingletonT<ProgressManager>::getInstance().Run(1000);
    for (fw::IProgress* p : silent) EXPECT_FALSE(p->reported);
    EXPECT_TRUE(fired.empty());
    std::vector<fw::IProgress*> loud = chain(fired);
    fw::SingletonT<ProgressManager>::getInstance().Run(1000);
    for (fw::IProgress* p : loud) EXPECT_TRUE(p->reported);
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));
    // A marker rides on the leading edge and goes when its piece is full.
    engine::RefPtr<engine::Node> mark(engine::Node::create());
    fw::IProgress* marked = fw::SingletonT<ProgressManager>::getInstance().create(
        fw::PROGRESS_BAR, "img/bar1.png", 0, 100, [] {}, mark.get());
    scene->addChild(marked);
    fw::SingletonT<ProgressManager>::getInstance().setStartProgress(marked);
    EXPECT_TRUE(mark->isVisible());
    fw::SingletonT<ProgressManager>::getInstance().Run(50);
    EXPECT_FLOAT_EQ(mark->getPositionX(), marked->progressTimer->getContentSize().width / 2.f);
    fw::SingletonT<ProgressManager>::getInstance().Run(100);
    EXPECT_EQ(marked->marker, nullptr);
    tick(2);
    EXPECT_EQ(mark->getParent(), nullptr);
}

// Star scores that do not increase from above 0 give no bar (no division by zero) and a log line.
TEST_F(ScoreBar, StarScoresThatDoNotIncreaseGiveNoBar) {
    struct Case {
        std::vector<int32_t> stars;
        bool bar;
    };
    const Case cases[] = {{{1000, 1000, 3000}, false}, {{0, 1000, 3000}, false}, {{3000, 2000, 1000}, false},
                          {{1000, 2000}, false}, {{1000, 2000, 3000}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.stars));
        std::unique_ptr<Level> lv = readLevel(plainLevel(5, 3, 0));
        lv->starScores = c.stars;
        std::vector<std::string> logged;
        engine::setLogSink([&](engine::LogLevel, const std::string& line) { logged.push_back(line); });
        makeLayer(std::move(lv));
        engine::setLogSink(nullptr);
        fw::IProgress* first = fw::SingletonT<ProgressManager>::getInstance().getStartProgress();
        EXPECT_EQ(first != nullptr, c.bar);
        bool said = false;
        for (const std::string& l : logged) said = said || l.find("star scores") != std::string::npos;
        EXPECT_EQ(said, !c.bar);
        lc().addScore(5000);
        layer->removeFromParent();
        tick(2);
        ui().removeAllPopUpForm();
        tick(2);
    }
}

// ---- HUD ----

class Hud : public BattleLayerTest {};

TEST_F(Hud, TargetEntriesSpreadOnlyForTwoTargets) {
    struct Case {
        const char* targets;
        int count;
        float goalSpread, hudSpread;
        const char* background;
    };
    const Case cases[] = {{"target red 15", 1, 0, 0, "or3"},
                          {"target red 15\ntarget blue 10", 2, 60, 40, "or4"},
                          {"target red 15\ntarget blue 10\ntarget green 5", 3, 0, 0, "or3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targets);
        makeLayer(plainLevel(5, 3, 0, c.targets));
        fw::UIBase* goal = ui().getPopUpForm<fw::UIBase>("goal");
        ASSERT_NE(goal, nullptr);
        fw::UIBase* goalHolder = goal->findChildByName("goal", "tb1");
        std::vector<engine::Node*> entries;
        for (engine::Node* n : goalHolder->getChildren())
            if (auto* u = dynamic_cast<fw::UIBase*>(n); u && u->getFormName() == "it_ls_b" && u->isForm()) entries.push_back(u);
        ASSERT_EQ(int(entries.size()), c.count);
        const float home = fw::UIManager::getInstance().createFormByName("it_ls_b", false)->getPositionX();
        if (c.count == 2) {
            EXPECT_FLOAT_EQ(entries[0]->getPositionX(), home - c.goalSpread);
            EXPECT_FLOAT_EQ(entries[1]->getPositionX(), home + c.goalSpread);
        } else {
            for (engine::Node* e : entries) EXPECT_FLOAT_EQ(e->getPositionX(), home);
        }
        EXPECT_TRUE(goal->findChildByName("goal", c.background)->isVisible());
        untilPlaying();
        closeGoal();
        fw::UIBase* tb6 = hudElement("tb6");
        ASSERT_EQ(int(tb6->getChildrenCount()), c.count);
        for (int i = 0; i < c.count; ++i) {
            engine::Node* e = tb6->getChildByTag(i);
            ASSERT_NE(e, nullptr);
            EXPECT_FLOAT_EQ(e->getScale(), 0.8f);
            const float want = c.count == 2 ? home + (i == 0 ? -c.hudSpread : c.hudSpread) : home;
            EXPECT_FLOAT_EQ(e->getPositionX(), want);
            EXPECT_NE(layer->getTargetItemImage(i), nullptr);
        }
        EXPECT_EQ(layer->getTargetItemImage(c.count), nullptr);
        layer->removeFromParent();
        tick(2);
        ui().removeAllPopUpForm();
        tick(2);
    }
}

TEST_F(Hud, CountsShowTheScoreGoalCappedAndOtherGoalsCountingDownToTheDoneMark) {
    makeLayer(plainLevel(5, 3, 0, "target score 1500\ntarget red 15"));
    untilPlaying();
    closeGoal();
    auto text = [&](int i) {
        auto* entry = dynamic_cast<fw::UIBase*>(hudElement("tb6")->getChildByTag(i));
        return dynamic_cast<fw::UILabelBase*>(entry->findChildByName("it_ls_b", "tb2"));
    };
    auto done = [&](int i) {
        auto* entry = dynamic_cast<fw::UIBase*>(hudElement("tb6")->getChildByTag(i));
        return entry->findChildByName("it_ls_b", "or3")->isVisible();
    };
    struct Case {
        int score, red;
        const char* scoreText;
        const char* redText;
        bool scoreDone, redDone;
    };
    const Case cases[] = {{200, 5, "200/1500", "10", false, false},
                          {2000, 14, "1500/1500", "1", true, false},
                          {2000, 15, "1500/1500", "0", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scoreText);
        lc().targets[0].collected = c.score;
        lc().targets[1].collected = c.red;
        layer->updateTargetInfo();
        EXPECT_EQ(text(0)->getString(), c.scoreText);
        EXPECT_EQ(done(0), c.scoreDone);
        EXPECT_EQ(text(0)->isVisible(), !c.scoreDone);
        EXPECT_EQ(done(1), c.redDone);
        EXPECT_EQ(text(1)->isVisible(), !c.redDone);
        if (!c.redDone) {
            EXPECT_EQ(text(1)->getString(), c.redText);
        }
    }
    layer->updateMoveCountUI();
    EXPECT_EQ(dynamic_cast<fw::UILabelBase*>(hudElement("tb7"))->getString(), std::to_string(lc().movesLeft));
}

TEST_F(Hud, ComboPraise) {
    makeLayer(plainLevel(5, 3, 0));
    const int expected[] = {-1, -1, -1, 0, 1, 2, 3, 4, 4, 4};  // combo 0..9
    for (int combo = 1; combo <= 9; ++combo) {
        layer->lastComboKind = -1;
        layer->playComboAnimation(combo);
        EXPECT_EQ(layer->lastComboKind, expected[combo]) << combo;
    }
    lc().isLevelEnding = true;
    layer->lastComboKind = -1;
    layer->playComboAnimation(5);
    EXPECT_EQ(layer->lastComboKind, -1);
}

// The lucky offer opens after two failures in a row with more than 500 gold; it is reported only when it
// opened, so the pre-level items are still placed when it cannot be made.
TEST_F(Hud, LuckyOffer) {
    struct Case {
        int fails, gold;
        bool opens;
        const char* kind;
    };
    const Case cases[] = {{2, 501, true, "lucky 0"}, {2, 500, false, ""}, {2, 900, true, "lucky 1"},
                          {2, 1001, true, "lucky 2"}, {1, 5000, false, ""}, {3, 5000, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fails) + " fails, gold " + std::to_string(c.gold));
        ui().removeAllPopUpForm();
        tick(2);
        services.calls.clear();
        LevelManager::getInstance()->continuousFailCount = c.fails;
        GameData::getInstance()->gold = c.gold;
        EXPECT_EQ(GamePlayLayer::popLuckyShop(), c.opens);
        EXPECT_EQ(openCount("lucky_shop"), c.opens ? 1 : 0);
        EXPECT_EQ(LevelManager::getInstance()->continuousFailCount, c.opens ? 0 : c.fails);
        EXPECT_EQ(services.calls, c.opens ? std::vector<std::string>{c.kind} : std::vector<std::string>{});
    }
    loadUI({"lucky_shop"});
    LevelManager::getInstance()->continuousFailCount = 2;
    EXPECT_FALSE(GamePlayLayer::popLuckyShop());
    EXPECT_EQ(LevelManager::getInstance()->continuousFailCount, 2);
}

// ---- Life ----

class Life : public BattleLayerTest {};

TEST_F(Life, AfterASceneChangeTheLayerIsGoneAndLateCallsDoNothing) {
    makeLayer(plainLevel(5, 3, 3));
    untilPlaying();
    closeGoal();
    EXPECT_EQ(GamePlayLayer::_instance, layer);
    lc().movesLeft = 2;
    layer->showWin();
    ASSERT_LE(until([&] { return lc().isSuperTime; }, 600), 600);
    tick(5);  // a conversion flies and a star may fly on the running scene
    layer->lastClearedSlot = 0;
    layer->onStarReached(1, hudElement("or10"));
    // The skip button's press, posted before the scene goes.
    fw::Tools::pushFunctionToTavoThread([] {
        if (GamePlayLayer::_instance) GamePlayLayer::_instance->skipSettle();
    });
    engine::Director::getInstance().replaceScene(engine::Scene::create());
    layer = nullptr;
    ui().resetForTests();
    tick(120);
    EXPECT_EQ(GamePlayLayer::_instance, nullptr);
    EXPECT_FALSE(qel::UIFormPropButtonGroup::_isPopupForm);
}

// A level that cannot be read gives no layer and leaves nothing reachable.
TEST_F(Life, AnUnreadableLevelGivesNoLayer) {
    LevelManager::getInstance()->playingLevel = 9999;
    EXPECT_EQ(GamePlayLayer::create(), nullptr);
    EXPECT_EQ(GamePlayLayer::_instance, nullptr);
}

}  // namespace
}  // namespace battletest
