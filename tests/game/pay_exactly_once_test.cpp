// Purchases, mail collects and server packs happen exactly once: a child process runs the game up to
// a chosen point of the money path (the result journalled, the first good granted in memory, the grant
// saved, the store told) and is killed there with SIGKILL; a new run then starts as the game does (and
// the store delivers again what was not confirmed). Every row must end with all the goods granted once
// and the sale flags right.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "data/player/SaveText.h"
#include "engine/core/Director.h"
#include "engine/platform/FileOps.h"
#include "features_fixture.h"
#include "platform/QelSDK.h"
#include "shop/ADs.h"
#include "shop/PaymentLogic.h"
#include "shop/ShopServices.h"
#include "support/ChildProcess.h"

namespace gdtest {
namespace {

const char* g_killAt = nullptr;
void killHere(const char* name) {
    if (g_killAt && std::strcmp(name, g_killAt) == 0) raise(SIGKILL);
}

const char* const kKillPoints[] = {"journal", "good", "saved", "confirmed"};

// The server's pack 7001 ("Spring"): 300 coins and 50 of the second currency.
const char* const kPackReply =
    "{\"data\":{\"a\":{\"cgid\":\"7001\",\"atitle\":\"Spring\",\"imgurl\":\"\",\"saedate\":\"2024/3/1-2024/3/31\","
    "\"goods\":[{\"goods_id\":\"0\",\"goods_num\":\"300\"},{\"goods_id\":\"15\",\"goods_num\":\"50\"}]}}}";

class ExactlyOnceTest : public FeaturesTest {
protected:
    void SetUp() override {
        FeaturesTest::SetUp();
        addProduct(60, {{ITEM_GOLD, 100}});
        addProduct(100, {{ITEM_GOLD, 2000}, {ITEM_PROP_HAMMER, 2}, {ITEM_PROP_PRE_BOMB, 3}, {ITEM_BOUNDLESS_POWER, 60}});
        addProduct(105, {{ITEM_GOLD, 4000}, {ITEM_PROP_COLOR, 3}}, true);
        freshShop();
    }

    void TearDown() override {
        savetext::setCheckpointHook(nullptr);
        ShopServices::reset();
        QelSDK::resetForTesting();
        FeaturesTest::TearDown();
    }

    void addProduct(int payId, const RewardList& goods, bool removesAds = false) {
        addCatalogueProduct(*tables, payId, "1.99", removesAds, 0, "event_" + std::to_string(payId), goods);
    }

    static void freshShop() {
        QelSDK::resetForTesting();
        QelSDK::isInit_ = true;
        ShopServices::reset();
        ADs::resetInstanceForTests();
        PaymentLogic::resetInstanceForTests();
    }

    // A new process of the game on what is on disk.
    void newProcess() {
        newRun();
        freshShop();
    }

    // The start-up of the game: the behaviour store (and the mails it reads), the payment step, the
    // player data, the mailbox.
    void startGame() {
        startStore();
        PaymentLogic::getInstance().init();
        GameData::getInstance()->load();
        LevelManager::getInstance()->load();
        PaymentLogic::getInstance().onPlayerDataLoaded();
        MailSystem::getInstance().load();
    }

    // Nothing saved: no settings store, no database.
    void wipeSaves() {
        qel::UserBehaviorAnalyze::getInstance().releaseBehaviorData();
        fw::SQLInstance::getInstance().release();
        std::remove((tmp.path() + "w/UserDefault.txt").c_str());
        std::remove(db().c_str());
        store().detach();
        store().setFilePath(tmp.path() + "w/UserDefault.txt");
    }

    // Runs a new process of the game in a child, does `body` there and kills it at the point; true when
    // the child died there (false: it ran to its end without passing the point).
    bool killedAt(const char* point, const std::function<void()>& body) {
        EXPECT_TRUE(store().flush());
        // No database connection crosses the fork.
        qel::UserBehaviorAnalyze::getInstance().releaseBehaviorData();
        fw::SQLInstance::getInstance().release();
        const int status = gdtest::statusOfChild(
            [&] {
                g_killAt = point;
                savetext::setCheckpointHook(killHere);
                newProcess();
                startGame();
                body();
                engine::Director::getInstance().tick(1.f / 60);  // the store written at the end of the tick
            },
            0);
        return bool(gdtest::killedBySigkill(status));
    }

    engine::UserDefault& store() { return engine::UserDefault::getInstance(); }
    GameData& gd() { return *GameData::getInstance(); }
    PaymentLogic& pl() { return PaymentLogic::getInstance(); }
};

struct Expect {
    int gold, hammer, bomb, colour, secondary, unlimitedSeconds;
    bool adsShown, on100, on104, on105, packBought;
};

TEST_F(ExactlyOnceTest, APurchaseKilledAtAnyPointIsGrantedOnceAfterTheRestart) {
    struct Product {
        int payId;
        bool pack;
        Expect after;
    } const products[] = {
        {60, false, {100, 0, 0, 0, 0, 0, true, true, true, true, false}},
        {100, false, {2000, 2, 3, 0, 0, 3600, true, false, true, true, false}},
        {105, false, {4000, 0, 0, 3, 0, 0, false, true, false, false, false}},
        {7001, true, {300, 0, 0, 0, 50, 0, true, true, true, true, true}},
    };
    for (const Product& p : products) {
        for (bool withOrder : {true, false}) {
            for (const char* point : kKillPoints) {
                if (!withOrder && std::strcmp(point, "confirmed") == 0) continue;  // no id: nothing to confirm
                SCOPED_TRACE(std::to_string(p.payId) + (withOrder ? " with an order id" : " without an id") +
                             ", killed after: " + point);
                wipeSaves();
                const std::string order = withOrder ? "GPA." + std::to_string(p.payId) + "-x,1" : "";
                ASSERT_TRUE(killedAt(point, [&] {
                    if (p.pack) PaymentLogic::getInstance().prasePayInfo(kPackReply);
                    PaymentLogic::getInstance().onPaymentResult(0, p.payId, order);
                })) << "the child never reached the point";

                // The restart; the store delivers again what the game did not confirm.
                newProcess();
                startGame();
                const bool confirmed = withOrder && std::strcmp(point, "confirmed") == 0;
                if (withOrder && !confirmed) pl().onPaymentResult(0, p.payId, order);
                if (p.pack) pl().prasePayInfo(kPackReply);  // the server's answer comes after the load
                engine::Director::getInstance().tick(1.f / 60);

                const Expect& e = p.after;
                EXPECT_EQ(gd().gold, e.gold);
                EXPECT_EQ(gd().getProp(GAME_PROPS_HAMMER), e.hammer);
                EXPECT_EQ(gd().getProp(GAME_PROPS_PRE_BOMB), e.bomb);
                EXPECT_EQ(gd().getProp(GAME_PROPS_COLOR), e.colour);
                EXPECT_EQ(gd().getNewSaveData(NEW_SAVE_SECONDARY_GOLD), e.secondary);
                EXPECT_EQ(gd().freePowerAllTime, e.unlimitedSeconds);
                EXPECT_EQ(ADs::getInstance().isAdsDisplay(), e.adsShown);
                EXPECT_EQ(pl().isPayIDEnable(PAY_ID_VALUE_GIFT), e.on100);
                EXPECT_EQ(pl().isPayIDEnable(PAY_ID_FIRST_VALUE_GIFT), e.on104);
                EXPECT_EQ(pl().isPayIDEnable(PAY_ID_FIRST_SUPER_GIFT), e.on105);
                EXPECT_EQ(pl().boughtFlags.count("Spring7001") == 1, e.packBought);
                EXPECT_EQ(pl().journalledPurchaseCount(), 0u);
                if (withOrder) {
                    EXPECT_TRUE(pl().isOrderGranted(order));
                }
                // And the next run finds the same.
                newProcess();
                startGame();
                EXPECT_EQ(gd().gold, e.gold);
            }
        }
    }
}

TEST_F(ExactlyOnceTest, AMailCollectKilledAtAnyPointCollectsOnce) {
    for (const char* point : {"good", "saved", "mailbox", "done"}) {
        for (bool all : {false, true}) {
            SCOPED_TRACE(std::string(point) + (all ? ", collect all" : ", collect one"));
            wipeSaves();
            newProcess();
            startGame();
            MailSystem::getInstance().sendMail({MailSystem::MAIL_CDKEY, {{ITEM_GOLD, 100}, {ITEM_PROP_CROSS, 1}}});
            MailSystem::getInstance().sendMail({MailSystem::MAIL_CDKEY, {{ITEM_GOLD, 7}}});
            const bool died = killedAt(point, [all] {
                if (all)
                    MailSystem::getInstance().pickupAllMail();
                else
                    MailSystem::getInstance().pickupMail(0);
            });
            EXPECT_TRUE(died) << "the child never reached the point";

            newProcess();
            startGame();
            // The player collects what is still there after the restart.
            MailSystem& ms = MailSystem::getInstance();
            if (all) {
                ms.pickupAllMail();
            } else {
                const int ours = ms.mails.size() == 2 ? 0 : -1;
                if (ours == 0) ms.pickupMail(0);
            }
            EXPECT_EQ(gd().gold, all ? 107 : 100);
            EXPECT_EQ(gd().getProp(GAME_PROPS_CROSS), 1);
            ASSERT_EQ(ms.mails.size(), all ? 0u : 1u);
            if (!all) {
                EXPECT_EQ(ms.mails[0].rewards, (RewardList{{ITEM_GOLD, 7}}));
            }
            EXPECT_FALSE(store().hasKey(MailSystem::kCollectRecordKey));
            newProcess();
            startGame();
            EXPECT_EQ(MailSystem::getInstance().mails.size(), all ? 0u : 1u);
            EXPECT_EQ(gd().gold, all ? 107 : 100);
        }
    }
}

// The free-coins video's gold is granted with the answered request, in one commit: killed anywhere on
// the way, and the video's result delivered once more after the restart, the gold and the day's count
// come once (a kill before the save leaves the request waiting, so the second delivery pays it; after
// the save the request is answered and the second delivery pays nothing).
TEST_F(ExactlyOnceTest, AFreeCoinsVideoKilledAtAnyPointPaysOnce) {
    const std::string countKey = savetext::dayPrefix() + PaymentLogic::kFreeCoinsCountSuffix;
    for (const char* point : {"good", "saved"}) {
        SCOPED_TRACE(std::string("killed after: ") + point);
        wipeSaves();
        // The video the form asked for, waiting for its result.
        store().setStringForKey(ADs::kWaitingRequestsKey, "6-1,");
        ASSERT_TRUE(killedAt(point, [] { PaymentLogic::getInstance().onRewardVideoResult(true, PaymentLogic::kFreeCoinsPlacement); }))
            << "the child never reached the point";
        newProcess();
        startGame();
        pl().onRewardVideoResult(true, PaymentLogic::kFreeCoinsPlacement);
        engine::Director::getInstance().tick(1.f / 60);
        EXPECT_EQ(gd().gold, PaymentLogic::kFreeCoinsGold);
        EXPECT_EQ(store().getIntegerForKey(countKey, 0), 1);
        EXPECT_EQ(ADs::getInstance().waitingRewardRequests(PaymentLogic::kFreeCoinsPlacement), 0);
        newProcess();
        startGame();
        EXPECT_EQ(gd().gold, PaymentLogic::kFreeCoinsGold);
        EXPECT_EQ(store().getIntegerForKey(countKey, 0), 1);
    }
}

// A purchase that came before the player data loaded and whose process was killed before the load:
// the journal keeps it, and the next start grants it once the data is there.
TEST_F(ExactlyOnceTest, APurchaseThatCameBeforeTheLoadSurvivesAKillBeforeTheLoad) {
    wipeSaves();
    store().setIntegerForKey("Gold", 500);
    EXPECT_TRUE(store().flush());
    ASSERT_NE(gdtest::statusOfChild([&] {
        newProcess();
        startStore();
        PaymentLogic::getInstance().init();  // the handler is installed; the player data not loaded yet
        PaymentLogic::getInstance().onPaymentResult(0, 60);
        raise(SIGKILL);
    }),
              -1);
    newProcess();
    startGame();
    EXPECT_EQ(gd().gold, 600);
    EXPECT_EQ(pl().journalledPurchaseCount(), 0u);
}

// The game writes its settings behind the frame (a writer thread). A purchase's goods are on disk before
// the store is told, so a kill right after the confirm (the store never delivers that order again) finds
// them saved: with the writer thread slow, a confirm that only handed the goods to it would lose them.
TEST_F(ExactlyOnceTest, UnderWriteBehindAKillRightAfterTheConfirmFindsTheGoodsOnDisk) {
    // Every write of the writer thread takes a while; the main thread's writes do not.
    struct SlowWriterOps : engine::FileOps {
        std::thread::id main = std::this_thread::get_id();
        int fsync(int fd) override {
            if (std::this_thread::get_id() != main) usleep(300 * 1000);
            return engine::FileOps::fsync(fd);
        }
    };
    const struct {
        int payId;
        bool pack;
        int gold;
    } purchases[] = {{60, false, 100}, {7001, true, 300}};
    for (const auto& p : purchases) {
        SCOPED_TRACE(p.payId);
        wipeSaves();
        const std::string order = "GPA.behind-" + std::to_string(p.payId);
        ASSERT_TRUE(killedAt("confirmed", [&] {
            static SlowWriterOps ops;
            engine::setFileOps(&ops);
            store().setWriteBehind(true);
            // A plain save of the frame is with the writer thread when the purchase comes.
            store().setIntegerForKey("plain", 1);
            EXPECT_TRUE(store().flush());
            if (p.pack) PaymentLogic::getInstance().prasePayInfo(kPackReply);
            PaymentLogic::getInstance().onPaymentResult(0, p.payId, order);
        })) << "the child never reached the confirm";

        newProcess();
        startGame();  // the confirmed order is not delivered again
        if (p.pack) pl().prasePayInfo(kPackReply);
        engine::Director::getInstance().tick(1.f / 60);
        EXPECT_EQ(gd().gold, p.gold);
        EXPECT_TRUE(pl().isOrderGranted(order));
        EXPECT_EQ(pl().journalledPurchaseCount(), 0u);
    }
}

// A damaged journal or list of granted orders: what reads is granted or known, the rest is skipped with
// a logged line, and the next save writes them whole again.
TEST_F(ExactlyOnceTest, ADamagedJournalGrantsWhatReadsAndSkipsTheRest) {
    wipeSaves();
    store().setStringForKey(PaymentLogic::kJournalKey, "x,3-60-,4-60-zz,5--1-,6-100-6f31,7,-,");
    store().setStringForKey(PaymentLogic::kGrantedOrdersKey, "6f31,q,,6f3");
    EXPECT_TRUE(store().flush());
    newProcess();
    startGame();
    EXPECT_EQ(gd().gold, 100) << "only 3-60 reads and was not granted before (6-100 is order \"o1\", known)";
    EXPECT_EQ(pl().journalledPurchaseCount(), 0u);
    EXPECT_EQ(store().getStringForKey(PaymentLogic::kJournalKey, "?"), "");
    EXPECT_TRUE(pl().isOrderGranted("o1"));
}

}  // namespace
}  // namespace gdtest
