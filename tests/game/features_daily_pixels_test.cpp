// "qiandao" on day 3 of a run and "daily_task" with one claimable row, on the demo layouts and the demo
// editor data, drawn by the off-screen GL ES 2 renderer.
#include <gtest/gtest.h>

#include <string>

#include "common/TimeSystem.h"
#include "data/player/GameData.h"
#include "data/player/MissionSystem.h"
#include "game/demo_ui_pixels.h"
#include "engine/platform/UserDefault.h"
#include "features/DailySignInForms.h"
#include "features/SignInManager.h"
#include "features/UIFormDailyTask.h"

namespace {

// Both tests take the same path: seed the saved state, open one form, let it run, then read single
// pixels from one captured image. Colours are compared by margins between channels or by distance,
// so no exact reference picture is needed.
class DailyPixels : public gdtest::DemoUiPixels {
protected:
    // A fatal assertion returns only from the function it is in, so each step is wrapped here and
    // callers must wrap this call as well. The singletons are reset last, which gives the values a
    // test writes afterwards to fresh instances.
    static void setUpUI(const gdtest::TempDir& tmp) {
        ASSERT_NO_FATAL_FAILURE(useDemoAssets(tmp));
        ASSERT_NO_FATAL_FAILURE(loadGameData());
        ASSERT_NO_FATAL_FAILURE(loadRunData());
        ASSERT_NO_FATAL_FAILURE(startForms());
        GameData::resetInstanceForTests();
        MissionSystem::resetInstanceForTests();
        SignInManager::resetInstanceForTests();
    }
    template <class T>
    static T* openSettled(const std::string& name) {
        T* form = open<T>(name);
        // Runs 40 frames before handing the form back, so that a shot does not catch it while it
        // is still opening.
        frames(40);
        return form;
    }
    static engine::Image shot(const gdtest::TempDir& tmp, const char* keepAs) {
        return DemoUiPixels::shot(tmp, "GD_KEEP_DAILY_SHOT", keepAs);
    }
};

TEST_F(DailyPixels, SignInOnDayThreeShowsTwoTakenAndTodayLit) {
    onGL([&] {
        gdtest::TempDir tmp;
        ASSERT_NO_FATAL_FAILURE(setUpUI(tmp));
        auto& ud = engine::UserDefault::getInstance();
        const int today = TimeSystem::getInstance()->getDays();
        // Two days are taken, the last one yesterday, and the next falls due today, which makes
        // today day 3. These keys must be written before load() below.
        ud.setIntegerForKey("CurSignIn7DaysProgress", 2);
        ud.setIntegerForKey("SignIn7DaysNextDays", today);
        ud.setIntegerForKey("SignIn7DaysLastDays", today - 1);
        SignInManager::getInstance().load();
        startScene();
        auto* form = openSettled<qel::UIFormDailySignIn>("qiandao");
        ASSERT_NE(form, nullptr);
        const engine::Image img = shot(tmp, "qiandao_day3.png");
        auto cellOf = [&](int d) -> fw::UIBase* {
            // d counts from 0, so the cells sit in "or24" to "or30" and today, d = 2, is in
            // "or26".
            fw::UIBase* holder = form->findChildByName("qiandao", "or" + std::to_string(24 + d));
            if (!holder) return nullptr;
            for (engine::Node* c : holder->getChildren())
                if (auto* n = dynamic_cast<qel::SignInItemNode*>(c)) return n->getControl();
            return nullptr;
        };
        // A corner of each cell, off its animation, icons and labels.
        auto corner = [&](int d) {
            const auto [x, y] = pointOf(cellOf(d), 0.12f, 0.9f);
            return img.pixelAt(x, y);
        };
        for (int d : {0, 1}) {  // taken: the green mark
            const uint32_t p = corner(d);
            // With red at 100, green must be at least 141 to count as the mark.
            EXPECT_GT(g(p), r(p) + 40) << d << " " << std::hex << p;
        }
        const uint32_t lit = corner(2);  // today: the warm highlight
        EXPECT_GT(r(lit), b(lit) + 80) << std::hex << lit;
        EXPECT_GT(r(lit), g(lit)) << std::hex << lit;
        // The nearest and the furthest later day stand for the rest, tested against the same two
        // margins as above.
        for (int d : {3, 6}) {  // later days: neither
            const uint32_t p = corner(d);
            EXPECT_FALSE(g(p) > r(p) + 40) << d << " " << std::hex << p;
            EXPECT_FALSE(r(p) > b(p) + 80) << d << " " << std::hex << p;
        }
        tearDownUI();
    });
}

TEST_F(DailyPixels, DailyTaskShowsTheClaimOnTheFinishedRowOnly) {
    onGL([&] {
        gdtest::TempDir tmp;
        ASSERT_NO_FATAL_FAILURE(setUpUI(tmp));
        GameData::getInstance()->load();
        MissionSystem& ms = MissionSystem::getInstance();
        ms.load();
        const auto first = ms.getMissionByGroupIndes(0);
        // Progress equal to the row's own target finishes it, whatever number the table holds.
        ms.refreshMissionFinish(static_cast<MissionSystem::MissionType>(first.config.type), 0, first.config.target);
        startScene();
        auto* form = openSettled<qel::UIFormDailyTask>("daily_task");
        ASSERT_NE(form, nullptr);
        // The row count must hold before claim() indexes rows 0 to 2.
        ASSERT_EQ(form->getRows().size(), 3u);
        const engine::Image img = shot(tmp, "daily_task.png");
        auto claim = [&](int row) {
            fw::UIBase* e = form->getRows()[static_cast<size_t>(row)]->findChildByName("task_list", "bt1");
            const auto [x, y] = pointOf(e, 0.1f, 0.5f);
            return img.pixelAt(x, y);
        };
        const uint32_t shown = claim(0), hidden = claim(1);
        EXPECT_GT(distance(shown, hidden), 90) << std::hex << shown << " " << hidden;
        // Neither unfinished row draws the button, so the same spot in both must match exactly.
        EXPECT_EQ(distance(hidden, claim(2)), 0) << std::hex << hidden;
        tearDownUI();
    });
}

}  // namespace
