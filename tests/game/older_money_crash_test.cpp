// Two grants of the older screens survive a kill at every write: the free coins of the older failed
// form ("lose") and the opening of the star box. A child process takes the offer and is killed with
// SIGKILL at the first step of its first write, or right after its first, second, ... write (until the
// path ends with fewer writes); a new run then reads the store. Each time the goods and their record
// (the day's free-video count and time; the box index and the stars kept) are both old or both new, and
// taking the offer again grants it once in all.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "data/rundata/RDStarAwardData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/platform/FileOps.h"
#include "level_screens/entry/UIFormStandby_B.h"
#include "level_screens/older/UIFormLose.h"
#include "map/IconBtnNode.h"
#include "map/StarAwardNode.h"
#include "qelCore/storage/SQLite.h"
#include "results_fixture.h"
#include "support/ChildProcess.h"

namespace resultstest {
namespace {

// Stops the process with SIGKILL at a write of the settings store (or any other file written whole):
// write 0 at the first step of the first write, before any of it is on disk; write n right after the
// n-th write took the file's name, so that write is whole on disk and the next one never starts.
class KillAtWrite : public engine::FileOps {
public:
    explicit KillAtWrite(int at) : at_(at) {}
    int open(const char* path, int flags, mode_t mode) override {
        if (at_ == 0) ::raise(SIGKILL);
        return FileOps::open(path, flags, mode);
    }
    int rename(const char* from, const char* to) override {
        const int r = FileOps::rename(from, to);
        if (r == 0 && ++written_ == at_) ::raise(SIGKILL);
        return r;
    }

private:
    int at_;
    int written_ = 0;
};

class OlderMoneyCrash : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        platform.ad = true;
        GameData::setPlatform(&platform);
        results.video = true;
        qel::RuntimeConfigManager::registerUI<qel::UIFormLose>(qel::UIFormLose::kFormName);
        qel::RuntimeConfigManager::registerUI<qel::UIFormStandby_B>(qel::UIFormStandby_B::kFormName);
        fw::UIManager::getInstance().installActionHost();
    }
    void TearDown() override {
        engine::setFileOps(nullptr);
        GameData::setPlatform(nullptr);
        ResultsTest::TearDown();
    }

    // Runs `offer` and then `take` in a child killed at write `at` of `take` (see KillAtWrite); true when
    // it was killed there, false when `take` ended with fewer writes.
    bool killedAtWrite(int at, const std::function<void()>& offer, const std::function<void()>& take) {
        EXPECT_TRUE(engine::UserDefault::getInstance().flush());
        // No database connection crosses the fork: each process opens its own.
        auto& behaviour = qel::UserBehaviorAnalyze::getInstance();
        behaviour.releaseBehaviorData();
        fw::SQLInstance::getInstance().release();
        const int status = gdtest::statusOfChild(
            [&] {
                behaviour.init();
                offer();
                KillAtWrite ops(at);
                engine::setFileOps(&ops);
                take();
                gdtest::uiFrames(3);  // what the frames write at their end
            },
            0);
        behaviour.init();
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        return bool(gdtest::killedBySigkill(status));
    }

    // A new run of the game on what is on disk.
    void restart() {
        closeLevel();
        engine::UserDefault::getInstance().reload();
        GameData::resetInstanceForTests();
        GameData::getInstance()->load();
        LevelManager::resetInstanceForTests();
        LevelManager::getInstance()->load();
    }

    // Kills the path at each of its writes in turn, from the state `prepare` leaves; after each kill
    // `landed` (on the restarted game) says whether the grant is on disk, checking that goods and record
    // agree. Then `repeat` takes the offer again and `once` checks one grant in all.
    void killAtEveryWrite(const std::function<void()>& prepare, const std::function<void()>& offer,
                          const std::function<void()>& take, const std::function<bool()>& landed,
                          const std::function<void()>& repeat, const std::function<void()>& once) {
        bool before = false;
        int at = 0;
        for (;; ++at) {
            SCOPED_TRACE(at == 0 ? std::string("killed at the first write")
                                 : "killed right after write " + std::to_string(at));
            ASSERT_LT(at, 12) << "the path never ends";
            fresh("kill" + std::to_string(at));
            prepare();
            const bool killed = killedAtWrite(at, offer, take);
            restart();
            const bool now = landed();
            if (at == 0) {
                EXPECT_TRUE(killed);
                EXPECT_FALSE(now) << "granted before anything was written";
            }
            if (!killed) {
                EXPECT_TRUE(now) << "the path ended without its grant on disk";
            }
            EXPECT_TRUE(now || !before) << "a later kill lost what an earlier one kept";
            before = now;
            repeat();
            restart();
            once();
            if (!killed) break;
        }
        EXPECT_GE(at, 1) << "the path wrote nothing";
    }

    AdPlatform platform;
};

TEST_F(OlderMoneyCrash, TheFreeCoinsAndTheirDailyRecordLandTogetherAndAreGrantedOnce) {
    constexpr int kCoins = 10;
    const std::string countKey = GameData::todayKey("FreeAdTimes");
    int goldBefore = 0;
    auto& ud = engine::UserDefault::getInstance();
    // The lost level under the form with its free-coins video offered, the video asked for.
    auto offer = [this] {
        runLevel(4, 10);
        qel::UIFormLose* lose = open<qel::UIFormLose>(qel::UIFormLose::kFormName);
        if (!lose || !lose->freeVideoOffered()) _exit(5);
        gdtest::uiTap(element(lose, "bt5"));
    };
    auto watched = [this] {
        results.answerVideo(5, true, "RewardAD_WatchAD");
        results.answerVideo(5, true, "RewardAD_WatchAD");  // a repeated result pays nothing
    };
    killAtEveryWrite(
        [&] {
            GameData::getInstance()->load();
            goldBefore = GameData::getInstance()->gold;
        },
        offer, watched,
        [&] {
            const int count = ud.getIntegerForKey(countKey, 0);
            const int coins = GameData::getInstance()->gold - goldBefore;
            const bool stamped = ud.getIntegerForKey("LastClickFreeBtnTime", 0) != 0;
            EXPECT_TRUE(count == 0 || count == 1) << count;
            EXPECT_EQ(coins, kCoins * count) << "the coins and the day's count disagree";
            EXPECT_EQ(stamped, count == 1) << "the time of the video and the day's count disagree";
            return count == 1;
        },
        [&] {
            // The next failed level: the offer comes back only when the first never landed.
            runLevel(4, 10);
            qel::UIFormLose* lose = open<qel::UIFormLose>(qel::UIFormLose::kFormName);
            ASSERT_NE(lose, nullptr);
            if (!lose->freeVideoOffered()) return;
            gdtest::uiTap(element(lose, "bt5"));
            watched();
            gdtest::uiFrames(3);
        },
        [&] {
            EXPECT_EQ(ud.getIntegerForKey(countKey, 0), 1);
            EXPECT_EQ(GameData::getInstance()->gold, goldBefore + kCoins);
        });
}

TEST_F(OlderMoneyCrash, TheOpenedStarBoxAndItsRewardLandTogetherAndAreGrantedOnce) {
    // Boxes of 10, 20, 30, 40 and 50 stars; every draw gives one hammer.
    auto* boxes = new qel::RDStarAwardData();
    boxes->setRows({10, 20, 30, 40, 50}, {{1, 100}});
    qel::RunDataManager::getInstance().setData(qel::RunDataManager::STAR_AWARD, boxes);
    GameData* gd = nullptr;
    int hammersBefore = 0;
    auto openBox = [this] {
        qel::StarAwardNode* n = qel::StarAwardNode::create();
        ASSERT_NE(n, nullptr);
        ASSERT_NE(n->icon(), nullptr);
        scene->addChild(n);
        gdtest::uiTap(n->icon()->getControl()->findChildByName("node_list", "bt5"));
        gdtest::uiFrames(3);
    };
    killAtEveryWrite(
        [&] {
            gd = GameData::getInstance();
            gd->load();
            // 25 stars against the second box's 20.
            gd->setNewSaveData(NEW_SAVE_STAR_NUM, 25);
            gd->setNewSaveData(NEW_SAVE_STAR_BOX_LIMIT, 1);
            hammersBefore = gd->getProp(GAME_PROPS_HAMMER);
        },
        [] {}, openBox,
        [&] {
            gd = GameData::getInstance();
            const int box = gd->getNewSaveData(NEW_SAVE_STAR_BOX_LIMIT);
            const int stars = gd->getNewSaveData(NEW_SAVE_STAR_NUM);
            const int hammers = gd->getProp(GAME_PROPS_HAMMER) - hammersBefore;
            const bool opened = box == 2 && stars == 5 && hammers == 1;
            EXPECT_TRUE(opened || (box == 1 && stars == 25 && hammers == 0))
                << "box " << box << ", stars " << stars << ", hammers " << hammers;
            return opened;
        },
        openBox,  // a box opened once holds 5 of the third box's 30 stars: nothing more to open
        [&] {
            gd = GameData::getInstance();
            EXPECT_EQ(gd->getNewSaveData(NEW_SAVE_STAR_BOX_LIMIT), 2);
            EXPECT_EQ(gd->getNewSaveData(NEW_SAVE_STAR_NUM), 5);
            EXPECT_EQ(gd->getProp(GAME_PROPS_HAMMER), hammersBefore + 1);
        });
}

}  // namespace
}  // namespace resultstest
