// The mail system on the real stores: the mail list through the behaviour store's table "UserMailBox"
// (read back with the SQLite library), the kinds of editor table 32, collecting one and all, and the
// one-time conversion of the settings-store format.
#include <climits>

#include "features_fixture.h"
#include "qelCore/storage/KVStorage2D.h"

namespace gdtest {
namespace {

using M = MailSystem;

class MailTest : public FeaturesTest {
public:
    void SetUp() override {
        FeaturesTest::SetUp();
        // Reward rows: 0 gold 100, 1 hammer 2, 2 cross 5, 3 unlimited energy 30 min.
        for (auto [type, n] : std::vector<std::pair<int, int>>{{0, 100}, {1, 2}, {2, 5}, {14, 30}}) {
            auto& r = tables->addRow(15);
            MemoryEditorTables::setValue(r, 1, type);
            MemoryEditorTables::setValue(r, 2, n);
        }
        // Kinds: 0 with gold and time-limited hammers, 1 without links, 3 (links ignored), a second row of kind 0.
        auto& k0 = tables->addRow(32);
        MemoryEditorTables::setValue(k0, 0, 0);
        MemoryEditorTables::setPair(k0, 1, 4, 80);
        MemoryEditorTables::setText(k0, 2, "Welcome back!");
        k0.links = {{15, 0, 0, 0}, {15, 1, 1, 0}};
        auto& k1 = tables->addRow(32);
        MemoryEditorTables::setValue(k1, 0, 1);
        k1.cells[1].pair = {4, 81, 2};
        auto& k3 = tables->addRow(32);
        MemoryEditorTables::setValue(k3, 0, 3);
        k3.links = {{15, 2, 0, 0}};
        auto& again = tables->addRow(32);
        MemoryEditorTables::setValue(again, 0, 0);
        MemoryEditorTables::setText(again, 2, "ignored");
        again.links = {{15, 3, 0, 0}};
    }
    Rows box() { return readTable(db(), "UserMailBox"); }
    static std::string cell(const Rows& rows, int k0, int k1) {
        auto it = rows.find({std::to_string(k0), std::to_string(k1)});
        return it == rows.end() ? "<none>" : it->second;
    }
};

TEST_F(MailTest, KindsComeFromTableThirtyTwoAndTheFirstRowOfAKindWins) {
    M& ms = M::getInstance();
    ms.load();
    ASSERT_EQ(ms.configs.size(), 3u);
    EXPECT_EQ(ms.configs[M::MAIL_RETURN_GIFT].title, "Welcome back!");
    EXPECT_EQ(ms.configs[M::MAIL_RETURN_GIFT].icon, fw::AnimationID(4, 80));
    EXPECT_EQ(ms.configs[M::MAIL_NEW_VERSION].icon, fw::AnimationID());  // three numbers: no animation
    EXPECT_EQ(ms.configRewards[M::MAIL_RETURN_GIFT],
              (RewardList{{ITEM_GOLD, 100, false}, {ITEM_PROP_HAMMER, 2, true}}));
    EXPECT_TRUE(ms.configRewards[M::MAIL_NEW_VERSION].empty());
    EXPECT_EQ(ms.configRewards.count(M::MAIL_CDKEY), 0u);

    // Kind 1 has no links: a mail without rewards; kind 3 is never sent by kind.
    startStore();
    ms.sendMail(M::MAIL_NEW_VERSION);
    ms.sendMail(M::MAIL_CDKEY);
    ASSERT_EQ(ms.mails.size(), 1u);
    EXPECT_EQ(ms.mails[0].flag, M::MAIL_NEW_VERSION);
    const Rows rows = box();
    EXPECT_EQ(cell(rows, 0, 0), "1");
    EXPECT_EQ(cell(rows, 0, 1), "");
    EXPECT_EQ(cell(rows, 0, 2), "");
    EXPECT_EQ(cell(rows, 0, 3), "");
}

TEST_F(MailTest, TheMailListRoundTripsThroughTheDatabase) {
    startStore();
    M& ms = M::getInstance();
    ms.load();
    ms.sendMail(M::MAIL_RETURN_GIFT);
    ms.sendMail(M::UserMail{M::MAIL_CDKEY, {{ITEM_PROP_CROSS, 3, false}, {ITEM_SECONDARY_GOLD, 7, false}}});
    Rows rows = box();
    EXPECT_EQ(cell(rows, 0, 0), "0");
    EXPECT_EQ(cell(rows, 0, 1), "0,1,");
    EXPECT_EQ(cell(rows, 0, 2), "100,2,");
    EXPECT_EQ(cell(rows, 0, 3), "false,true,");
    EXPECT_EQ(cell(rows, 1, 0), "3");
    EXPECT_EQ(cell(rows, 1, 1), "2,15,");

    // The next run: the store reads the box before the mail system exists; the system takes the mails over.
    const auto before = ms.mails;
    newRun();
    startStore();
    M& again = M::getInstance();
    again.load();
    ASSERT_EQ(again.mails.size(), 2u);
    EXPECT_EQ(again.mails[0].rewards, before[0].rewards);
    EXPECT_EQ(again.mails[1].flag, M::MAIL_CDKEY);
    EXPECT_EQ(again.mails[1].rewards, before[1].rewards);

    // Collect mail 0 of three: the others move up and are stored under 0 and 1.
    again.sendMail(M::MAIL_NEW_VERSION);
    again.pickupMail(0);
    rows = box();
    EXPECT_EQ(cell(rows, 0, 0), "3");
    EXPECT_EQ(cell(rows, 1, 0), "1");
    EXPECT_EQ(cell(rows, 2, 0), "<none>");
}

TEST_F(MailTest, AStoredRowWithAShortListGivesOnlyWholeRewards) {
    startStore();
    M::getInstance();
    fw::KVStorage2D* t = qel::UserBehaviorAnalyze::getInstance().getBehaviorData()->storage(qel::StorageType::MailBox);
    t->set(0, 0, std::string("0"));
    t->set(0, 1, std::string("0,1,2,"));
    t->set(0, 2, std::string("10,20,"));
    t->set(0, 3, std::string("false,true,false,"));
    ASSERT_TRUE(t->save());
    newRun();
    startStore();
    M& ms = M::getInstance();
    ASSERT_EQ(ms.mails.size(), 1u);
    EXPECT_EQ(ms.mails[0].rewards, (RewardList{{ITEM_GOLD, 10, false}, {ITEM_PROP_HAMMER, 20, true}}));
}

TEST_F(MailTest, CollectingOneGrantsOnceAndShowsThePopUp) {
    startStore();
    M& ms = M::getInstance();
    ms.load();
    ms.sendMail(M::MAIL_RETURN_GIFT);
    std::vector<RewardList> shown;
    std::function<void()> closed;
    FakeSharedUI shared;
    qel::CommonTools::get().setSharedUI(&shared);
    shared.rewards = [&](const RewardList& r, std::function<void()> onClosed) {
        shown.push_back(r);
        EXPECT_TRUE(qel::CommonTools::get().backKeyBlocked);
        closed = std::move(onClosed);
        return true;
    };
    GameData* gd = GameData::getInstance();
    const int gold = gd->gold;
    ms.pickupMail(0);
    ms.pickupMail(0);   // nothing left at 0
    ms.pickupMail(-1);  // out of range
    EXPECT_EQ(gd->gold, gold + 100);
    EXPECT_EQ(gd->getTimeLimitPropByType(GAME_PROPS_HAMMER).size(), 2u);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (RewardList{{ITEM_GOLD, 100, false}, {ITEM_PROP_HAMMER, 2, true}}));
    EXPECT_TRUE(box().empty());
    // The back key stays blocked while the pop-up is up, and works again when it leaves.
    EXPECT_TRUE(qel::CommonTools::get().backKeyBlocked);
    ASSERT_TRUE(closed);
    closed();
    EXPECT_FALSE(qel::CommonTools::get().backKeyBlocked);
}

TEST_F(MailTest, APopUpThatCannotOpenLeavesTheBackKeyWorking) {
    startStore();
    M& ms = M::getInstance();
    ms.load();
    ms.sendMail(M::MAIL_RETURN_GIFT);
    ms.pickupMail(0);  // the default: no UI framework, no pop-up
    EXPECT_FALSE(qel::CommonTools::get().backKeyBlocked);
    EXPECT_EQ(GameData::getInstance()->gold, 100);
    EXPECT_TRUE(ms.mails.empty());
    EXPECT_TRUE(box().empty());
}

TEST_F(MailTest, CollectingAllAddsUpPerItemTypePlainBeforeTimeLimited) {
    startStore();
    M& ms = M::getInstance();
    ms.sendMail(M::UserMail{M::MAIL_CDKEY, {{ITEM_GOLD, 50, false}, {ITEM_PROP_HAMMER, 1, true}}});
    ms.sendMail(M::UserMail{M::MAIL_CDKEY, {{ITEM_GOLD, 50, false}, {ITEM_PROP_HAMMER, 4, false}}});
    ms.sendMail(M::UserMail{M::MAIL_CDKEY, {{static_cast<ItemType>(40), 9, false}, {ITEM_GOLD, INT_MAX, false}}});
    GameData* gd = GameData::getInstance();
    events.clear();
    ms.pickupAllMail();
    ms.pickupAllMail();  // nothing left: nothing granted again
    EXPECT_EQ(gd->gold, INT_MAX);  // saturated, never wrapped
    EXPECT_EQ(gd->getProp(GAME_PROPS_HAMMER), 4);
    EXPECT_EQ(gd->getTimeLimitPropByType(GAME_PROPS_HAMMER).size(), 1u);
    EXPECT_EQ(count("updateCoinUI"), 1);  // one gold grant
    EXPECT_TRUE(ms.mails.empty());
    EXPECT_TRUE(box().empty());
}

TEST_F(MailTest, WithoutABehaviourStoreTheListLivesInMemory) {
    M& ms = M::getInstance();
    ms.load();
    ms.sendMail(M::MAIL_RETURN_GIFT);
    ms.pickupAllMail();
    EXPECT_EQ(GameData::getInstance()->gold, 100);
    EXPECT_FALSE(engine::FileUtils::getInstance().isFileExist(db()));
}

TEST_F(MailTest, TheOldFormatIsConvertedOnce) {
    // Table 22: old kind 0 (skipped), 1 and 3 with rewards, 6 with one, 9 unknown.
    for (auto [kind, reward] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {3, 2}, {6, 1}, {9, 0}}) {
        auto& r = tables->addRow(22);
        MemoryEditorTables::setValue(r, 0, kind);
        r.links = {{15, reward, 0, 0}};
    }
    store().setStringForKey("UserMailboxData", "1-a-true,3-b-false,0-code1-1,0-missing-0,6-x-0,2-c-1,9-z-1,bad,");
    store().setStringForKey("CDKeyMailData", "code1-0,5,;code1-9,9,;short;");
    ASSERT_TRUE(store().flush());
    startStore();
    M& ms = M::getInstance();
    ms.load();
    ASSERT_EQ(ms.mails.size(), 6u);
    const std::vector<std::pair<M::MailFlag, RewardList>> expected = {
        {M::MAIL_RETURN_GIFT, {{ITEM_GOLD, 100, false}}},
        {M::MAIL_RETURN_GIFT, {{ITEM_PROP_CROSS, 5, false}}},
        {M::MAIL_CDKEY, {{ITEM_PROP_HAMMER, 5, false}}},  // the zero gold count is dropped
        {M::MAIL_CDKEY, {}},                              // no record: a mail without rewards
        {M::MAIL_NEW_VERSION, {{ITEM_PROP_HAMMER, 2, false}}},
        {M::MAIL_NEW_VERSION, {}},                        // table 22 has no old kind 2
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ms.mails[i].flag, expected[i].first);
        EXPECT_EQ(ms.mails[i].rewards, expected[i].second);
    }
    EXPECT_EQ(box().size(), 24u);  // six mails of four texts
    EXPECT_EQ(disk()["UserMailboxData"], "s:");
    EXPECT_EQ(disk()["CDKeyMailData"], "s:");

    // The next start converts nothing again.
    newRun();
    startStore();
    M& again = M::getInstance();
    again.load();
    EXPECT_EQ(again.mails.size(), 6u);
}

TEST_F(MailTest, RedeemGoodsAloneAreNotConverted) {
    store().setStringForKey("CDKeyMailData", "code1-0,5,;");
    ASSERT_TRUE(store().flush());
    M& ms = M::getInstance();
    ms.load();
    EXPECT_TRUE(ms.mails.empty());
    EXPECT_EQ(store().getStringForKey("CDKeyMailData"), "code1-0,5,;");
}

}  // namespace
}  // namespace gdtest
