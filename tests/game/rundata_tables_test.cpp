// The runtime-data tables built from the editor data: fixed record counts and defaults, keys, links to
// rewards, the effect variants, and the registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameDataWriter.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "data/rundata/RDAdCountAwardData.h"
#include "data/rundata/RDComboData.h"
#include "data/rundata/RDDailyBonusData.h"
#include "data/rundata/RDEffectData.h"
#include "data/rundata/RDElementData.h"
#include "data/rundata/RDEventExtraGiftData.h"
#include "data/rundata/RDGeneralData.h"
#include "data/rundata/RDItemData.h"
#include "data/rundata/RDLoseVideoData.h"
#include "data/rundata/RDMapIconBtnData.h"
#include "data/rundata/RDPropData.h"
#include "data/rundata/RDShopData.h"
#include "data/rundata/RDStarAwardData.h"
#include "data/rundata/RDTeachData.h"
#include "data/rundata/RDTurntableData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/base/Random.h"

namespace {

using tools::GameDataCell;
using tools::GameDataColumn;
using tools::GameDataFile;
using tools::GameDataLink;
using tools::GameDataRow;
using tools::GameDataTable;
using Cell = GameDataCell;
using RDM = qel::RunDataManager;

// Builds a file table by table; types that get nothing stay empty.
struct Fixture {
    // A table's place in file.tables is its type number, so every type below the highest one asked
    // for exists too, with no columns and no rows.
    GameDataFile file;
    // Fill a table before asking for the next one: a higher type resizes file.tables, which can
    // move the tables and leave an earlier reference dangling. Asking twice for one type appends
    // its columns again instead of replacing them.
    GameDataTable& table(int type, std::vector<int16_t> kinds) {
        if (file.tables.size() <= static_cast<size_t>(type)) file.tables.resize(static_cast<size_t>(type) + 1);
        GameDataTable& t = file.tables[static_cast<size_t>(type)];
        t.name = "T" + std::to_string(type);
        // The kinds pair up with the cells used below: 0 goes with Text, 1 with Int and 2 with
        // Pair.
        for (int16_t k : kinds) t.columns.push_back(GameDataColumn{k, 0, ""});
        return t;
    }
    // Cells go in column order and nothing here checks them against the column kinds. In a link
    // the first number is the table type and the second the row in it.
    static void add(GameDataTable& t, std::vector<Cell> cells, std::vector<GameDataLink> links = {}) {
        GameDataRow r;
        r.cells = std::move(cells);
        r.links = std::move(links);
        t.rows.push_back(std::move(r));
    }
    // Sends the tables through the real byte format and its reader, then rebuilds the registry.
    // The order matters: initDatas reads the editor data that was just loaded, and clear drops the
    // tables of an earlier test first. ASSERT_TRUE needs a function that returns void.
    void load() {
        std::vector<unsigned char> bytes = tools::buildGameData(file);
        ASSERT_TRUE(fw::EditorDataManager::getInstance().initGameDataWithData(bytes.data(), bytes.size()));
        RDM::getInstance().clear();
        RDM::getInstance().initDatas();
    }
};

// A pair cell comes back as fw::AnimationID with the same two numbers; (-1, -1) is used below for
// no animation.
Cell anim(int a, int b) { return Cell::Pair(a, b); }

// Gives null for an index that holds nothing and for a table of another class, so the tests check
// the pointer before they use it.
template <typename T>
T* table(RDM::Index index) {
    return RDM::getInstance().getTable<T>(index);
}

TEST(RunDataTables, FixedCountTablesGiveAllTheirRecordsWithDefaults) {
    Fixture f;
    // The row number is the prop type. Two rows feed nine records here, so types 2 to 8 show the
    // defaults.
    auto& props = f.table(3, {2, 2, 1, 1, 1, 1, 1, 1, 1, 2, 2, 0, 1, 0});
    f.add(props, {anim(3, 0), anim(3, 10), Cell::Int(0), Cell::Int(0), Cell::Int(1), Cell::Int(3), Cell::Int(6),
                  Cell::Int(300), Cell::Int(550), anim(11, 0), anim(11, 10), Cell::Text("Breaks one piece"),
                  Cell::Int(150), Cell::Text("Unlocks at 6")});
    f.add(props, {anim(3, 1)});  // the writer fills the rest of the row with zeros
    auto& items = f.table(11, {0, 2, 0, 0, 2, 2, 2});
    f.add(items, {Cell::Text("Coins"), anim(4, 0), Cell::Text(""), Cell::Text(""), anim(-1, -1), anim(4, 0), anim(4, 40)});
    auto& combos = f.table(5, {2, 0, 1});
    // Rows 0 to 2 get the values 3 to 5; the other seven of the ten combo records have no row.
    for (int i = 0; i < 3; ++i) f.add(combos, {anim(6, i), Cell::Text("combo" + std::to_string(i)), Cell::Int(i + 3)});
    f.load();

    auto* propData = table<qel::RDPropData>(RDM::PROP);
    ASSERT_NE(propData, nullptr);
    EXPECT_EQ(propData->getProps().size(), 9u);
    const qel::Prop* hammer = propData->getPropByType(0);
    ASSERT_NE(hammer, nullptr);
    EXPECT_EQ(hammer->useAnimation, fw::AnimationID(3, 10));
    // Counted from 0, column 8 holds 550; the 300 in column 7 is another price, so this catches a
    // shift by one column.
    EXPECT_EQ(hammer->price2, 550);
    EXPECT_EQ(hammer->description, "Breaks one piece");
    EXPECT_EQ(hammer->text13, "Unlocks at 6");
    // Type 8 is the last record and has no row: it exists all the same, with zero, empty text and
    // an animation id of -1.
    const qel::Prop* last = propData->getPropByType(8);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->coinPrice, 0);
    EXPECT_EQ(last->description, "");
    EXPECT_EQ(last->iconAnimation, fw::AnimationID());
    EXPECT_EQ(last->iconAnimation.aniID, -1);
    EXPECT_EQ(propData->getPropByType(-1), nullptr);
    EXPECT_EQ(propData->getPropByType(9), nullptr);
    EXPECT_EQ(propData->getPropByType(1)->iconAnimation, fw::AnimationID(3, 1));

    auto* itemData = table<qel::RDItemData>(RDM::ITEM);
    ASSERT_NE(itemData, nullptr);
    EXPECT_EQ(itemData->getItems().size(), 17u);
    EXPECT_EQ(itemData->getItemByType(ITEM_GOLD)->secondPicture, fw::AnimationID(4, 40));
    // ITEM_POWER is number 16, the last of the 17 records. It has no row, so its name is empty,
    // while 17 is already out of range.
    EXPECT_EQ(itemData->getItemByType(ITEM_POWER)->name, "");
    EXPECT_EQ(itemData->getItemByType(17), nullptr);
    EXPECT_EQ(itemData->getItemByType(-1), nullptr);

    auto* comboData = table<qel::RDComboData>(RDM::COMBO);
    ASSERT_NE(comboData, nullptr);
    EXPECT_EQ(comboData->getCombos().size(), 10u);
    // the parity of one rand() picks record n or n + 5
    for (int drawn : {4, 7}) {
        // A fixed draw makes the random choice repeatable: 4 stands for the even case and 7 for
        // the odd one.
        engine::setCRandOverride([drawn] { return drawn; });
        const bool odd = drawn % 2 != 0;
        // The range check applies to the shifted number. With an odd draw type 4 gives record 9,
        // type 7 would give 12 and so null, and type -1 gives record 4; with an even draw -1 stays
        // outside and gives null.
        EXPECT_EQ(comboData->getComboByType(4), &comboData->getCombos()[odd ? 9 : 4]);
        EXPECT_EQ(comboData->getComboByType(7), odd ? nullptr : &comboData->getCombos()[7]);
        EXPECT_EQ(comboData->getComboByType(-1), odd ? &comboData->getCombos()[4] : nullptr);
    }
    // The override is global, so it is taken off here; otherwise later tests would keep drawing 7.
    engine::setCRandOverride({});
    EXPECT_EQ(comboData->getCombos()[1].sound, "combo1");
    EXPECT_EQ(comboData->getCombos()[9].value, 0);
}

TEST(RunDataTables, PiecesGeneralSettingsAndEffects) {
    Fixture f;
    // Column 6 is the key that getElementByType looks up, not the row number. The keys here are 1,
    // 5 and 1, so three rows leave two records.
    auto& el = f.table(0, {0, 2, 2, 1, 0, 2, 1, 0, 0, 2});
    f.add(el, {Cell::Text("red_old"), anim(0, 0), anim(0, 10), Cell::Int(10), Cell::Text("s"), anim(-1, -1), Cell::Int(1),
               Cell::Text("p"), Cell::Text(""), anim(-1, -1)});
    f.add(el, {Cell::Text("blue"), anim(0, 4), anim(0, 14), Cell::Int(10), Cell::Text(""), anim(2, 1), Cell::Int(5),
               Cell::Text(""), Cell::Text("create"), anim(0, 99)});
    f.add(el, {Cell::Text("red"), anim(0, 7), anim(0, 17), Cell::Int(11), Cell::Text(""), anim(-1, -1), Cell::Int(1),
               Cell::Text(""), Cell::Text(""), anim(-1, -1)});
    auto& gen = f.table(4, {2, 2, 2, 2, 2, 2, 0, 0, 2, 2, 0, 0, 2, 2, 2, 0, 0, 0, 1, 1});
    std::vector<Cell> g;
    // Column c holds the pair (7, c), so a wrong column shows up in the second number: anim6 must
    // be (7, 5).
    for (int c = 0; c < 6; ++c) g.push_back(anim(7, c));
    g.push_back(Cell::Text("map.mp3"));
    g.push_back(Cell::Text("level.mp3"));
    g.push_back(anim(7, 6));
    g.push_back(anim(10, 0));
    g.push_back(Cell::Text("swap.mp3"));
    g.push_back(Cell::Text("t11"));
    for (int c = 0; c < 3; ++c) g.push_back(anim(7, 7 + c));
    g.push_back(Cell::Text("super"));
    g.push_back(Cell::Text(""));
    g.push_back(Cell::Text("t17"));
    g.push_back(Cell::Int(20));
    g.push_back(Cell::Int(3));
    f.add(gen, g);
    auto& eff = f.table(6, {0, 2, 0, 0});
    // One row more than the table keeps, to show that row 7 is dropped.
    for (int i = 0; i < 8; ++i) f.add(eff, {Cell::Text("e" + std::to_string(i)), anim(5, i), Cell::Text("snd"), Cell::Text("")});
    auto& var = f.table(20, {1, 2, 0, 0, 0, 0, 0});
    // The row has no colour column: a variant's colour is its place among the rows of its group,
    // so the calls must go in colour order. The colour is only put into the animation number to
    // tell variants apart, as in group 3, colour 1, which gives (5, 31).
    auto v = [&](int group, int colour) {
        f.add(var, {Cell::Int(group), anim(5, group * 10 + colour), Cell::Text("sk" + std::to_string(group)),
                    Cell::Text("a"), Cell::Text("p"), Cell::Text("b1,b2,"), Cell::Text("bp")});
    };
    v(0, 0);
    v(0, 1);
    v(3, 0);
    v(3, 1);
    v(6, 0);   // outside the six groups: skipped
    v(-1, 0);  // likewise
    // The last valid group comes after the two skipped rows, so skipping must not end the reading.
    v(5, 0);
    f.load();

    auto* elements = table<qel::RDElementData>(RDM::ELEMENT);
    ASSERT_NE(elements, nullptr);
    EXPECT_EQ(elements->getElements().size(), 2u);
    const qel::Element* red = elements->getElementByType(1);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->name, "red");  // the later row with the same type wins
    EXPECT_EQ(red->value, 11);
    // The later row replaces the whole record: no text of the "red_old" row survives where the new
    // row is empty.
    EXPECT_EQ(red->deadParticle, "");
    const qel::Element* blue = elements->getElementByType(5);
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->openAnimation, fw::AnimationID(2, 1));
    EXPECT_EQ(blue->createSound, "create");
    EXPECT_EQ(blue->pathFindingAnimation, fw::AnimationID(0, 99));
    EXPECT_EQ(elements->getElementByType(2), nullptr);

    auto* general = table<qel::RDGeneralData>(RDM::GENERAL);
    ASSERT_NE(general, nullptr);
    const qel::General copy = *general->getGeneralData();
    EXPECT_EQ(copy.anim6, fw::AnimationID(7, 5));
    EXPECT_EQ(copy.mapMusic, "map.mp3");
    EXPECT_EQ(copy.anim7, fw::AnimationID(7, 6));
    // No column feeds anim8: the pair in column 8 goes to anim7 and the one in column 9 to anim9.
    EXPECT_EQ(copy.anim8, fw::AnimationID());
    EXPECT_EQ(copy.anim9, fw::AnimationID(10, 0));
    EXPECT_EQ(copy.swapSound, "swap.mp3");
    // The second number 9 is the last pair of the loop over 7 + c, which sits in column 14; the
    // field's number is not its column.
    EXPECT_EQ(copy.anim12, fw::AnimationID(7, 9));
    EXPECT_EQ(copy.text15, "super");
    EXPECT_EQ(copy.text17, "t17");
    EXPECT_EQ(copy.levelCount, 20);
    EXPECT_EQ(copy.value19, 3);
    // A cell carries only two numbers, so self-update and looping do not come from the file.
    EXPECT_TRUE(copy.anim1.selfUpdate);
    EXPECT_EQ(copy.anim1.playState, fw::ANI_PLAY_LOOP);

    auto* effects = table<qel::RDEffectData>(RDM::EFFECT);
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->getEffects().size(), 7u);  // rows 0..6 only
    EXPECT_EQ(effects->getEffectByType(6)->name, "e6");
    EXPECT_EQ(effects->getEffectByType(7), nullptr);
    EXPECT_EQ(effects->getGroup(0).size(), 2u);
    EXPECT_EQ(effects->getGroup(3).size(), 2u);
    EXPECT_EQ(effects->getGroup(5).size(), 1u);
    EXPECT_EQ(effects->getNewEffectByType(0, 1).animation, fw::AnimationID(5, 1));
    // group 3 always gives its first variant
    EXPECT_EQ(effects->getNewEffectByType(3, 1).animation, fw::AnimationID(5, 30));
    // Group 3 has two variants, yet colour 7 is no error because the colour is ignored for this
    // group.
    EXPECT_EQ(effects->getNewEffectByType(3, 7).animation, fw::AnimationID(5, 30));
    // missing variants are empty effects, not errors
    for (auto gi : {std::make_pair(0, 2), std::make_pair(1, 0), std::make_pair(6, 0), std::make_pair(-1, 0),
                    std::make_pair(0, -1)}) {
        // The pairs cover a colour past the end of its group, an empty group, a group above and
        // below the range, and a negative colour.
        const qel::NewEffect e = effects->getNewEffectByType(gi.first, gi.second);
        EXPECT_EQ(e.animation, fw::AnimationID()) << gi.first << "," << gi.second;
        EXPECT_EQ(e.skeleton, "");
    }
}

TEST(RunDataTables, RewardAndOfferTables) {
    Fixture f;
    // The columns are name, item number and count; the reward links below point at these rows by
    // number.
    auto& rewards = f.table(15, {0, 1, 1});
    f.add(rewards, {Cell::Text("coins"), Cell::Int(0), Cell::Int(100)});
    f.add(rewards, {Cell::Text("hammer"), Cell::Int(1), Cell::Int(2)});
    f.add(rewards, {Cell::Text("energy"), Cell::Int(16), Cell::Int(3)});
    auto& pay = f.table(39, {0, 1, 1, 1});
    f.add(pay, {Cell::Text("0.99"), Cell::Int(0), Cell::Int(0), Cell::Int(60)});
    auto& shop = f.table(7, {0, 2});
    // The second link names row 5 of a table with one row. The value comes from the first link, so
    // it must not disturb the result.
    f.add(shop, {Cell::Text("pack"), anim(9, 0)}, {GameDataLink{39, 0, 0, 0}, GameDataLink{39, 5, 0, 0}});
    f.add(shop, {Cell::Text("free"), anim(9, 1)});
    auto& gifts = f.table(10, {1, 2, 1, 1});
    f.add(gifts, {Cell::Int(100), anim(4, 0), Cell::Int(40), Cell::Int(0)});
    auto& lose = f.table(30, {1});
    // The third number of a link marks a time-limited reward: the second link gives two hammers
    // with the flag set.
    f.add(lose, {Cell::Int(40)}, {GameDataLink{15, 0, 0, 0}, GameDataLink{15, 1, 1, 0}});
    // Without a link the reward stays at its default, zero coins with no time limit.
    f.add(lose, {Cell::Int(25)});
    f.add(lose, {Cell::Int(10)}, {GameDataLink{15, 2, 1, 0}});  // energy cannot be time-limited
    auto& need = f.table(35, {1});
    // The row number is the box number. Any number without a row, such as 2 or -1, falls back to
    // 50 stars.
    f.add(need, {Cell::Int(15)});
    f.add(need, {Cell::Int(30)});
    auto& box = f.table(36, {1, 1});
    f.add(box, {Cell::Int(0), Cell::Int(40)});
    auto& buttons = f.table(42, {2, 2, 0, 1, 1, 1});
    // Column 4 is the kind used as the key, column 3 the action, and the 2 in column 5 turns the
    // flag on.
    f.add(buttons, {anim(8, 0), anim(8, 10), Cell::Text("gift_1"), Cell::Int(-1), Cell::Int(0), Cell::Int(2)});
    f.add(buttons, {anim(8, 1), anim(8, 11), Cell::Text("gift_dup"), Cell::Int(4), Cell::Int(0), Cell::Int(0)});
    f.add(buttons, {anim(8, 5), anim(8, 15), Cell::Text("starbox"), Cell::Int(7), Cell::Int(5), Cell::Int(0)});
    auto& daily = f.table(14, {1, 1, 1, 1, 1, 1});
    // Each row is three pairs of item and count. A pair with count 0 is left out, so the first row
    // gives 100 coins and 2 energy but no hammer.
    f.add(daily, {Cell::Int(0), Cell::Int(100), Cell::Int(1), Cell::Int(0), Cell::Int(16), Cell::Int(2)});
    f.add(daily, {Cell::Int(3), Cell::Int(0), Cell::Int(4), Cell::Int(0), Cell::Int(5), Cell::Int(0)});
    auto& ads = f.table(19, {1});
    // Row 1 gives the time-limited hammers and row 0 the coins. Both links set the time limit, but
    // coins do not take it, so their reward has false.
    f.add(ads, {Cell::Int(3)}, {GameDataLink{30, 1, 1, 0}, GameDataLink{99, 0, 1, 0}});
    auto& wheelCount = f.table(29, {1});
    // These two rows set the number of wheel items, although table 38 below has only one row; the
    // second item therefore keeps the default icon.
    f.add(wheelCount, {Cell::Int(1)});
    f.add(wheelCount, {Cell::Int(2)});
    auto& wheel = f.table(38, {1, 2});
    f.add(wheel, {Cell::Int(200), anim(4, 0)});
    f.load();

    auto* shopData = table<qel::RDShopData>(RDM::SHOP);
    ASSERT_NE(shopData, nullptr);
    ASSERT_EQ(shopData->getGoods().size(), 2u);
    EXPECT_EQ(shopData->getGoods()[0].value, 60);  // column 3 of the first link's row
    EXPECT_EQ(shopData->getGoods()[0].icon, fw::AnimationID(9, 0));
    EXPECT_EQ(shopData->getGoods()[1].value, 0);  // no link

    auto* giftData = table<qel::RDEventExtraGiftData>(RDM::EVENT_EXTRA_GIFT);
    ASSERT_NE(giftData, nullptr);
    ASSERT_EQ(giftData->getGifts().size(), 1u);
    EXPECT_EQ(giftData->getGifts()[0].weight, 40);

    auto* loseData = table<qel::RDLoseVideoData>(RDM::LOSE_VIDEO);
    ASSERT_NE(loseData, nullptr);
    ASSERT_EQ(loseData->getItems().size(), 3u);
    EXPECT_EQ(loseData->getItems()[0].reward, RewardInfo(ITEM_PROP_HAMMER, 2, true));  // the last link wins
    EXPECT_EQ(loseData->getItems()[0].weight, 40);
    EXPECT_EQ(loseData->getItems()[1].reward, RewardInfo(ITEM_GOLD, 0, false));
    EXPECT_EQ(loseData->getItems()[2].reward, RewardInfo(ITEM_POWER, 3, false));

    auto* stars = table<qel::RDStarAwardData>(RDM::STAR_AWARD);
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->getNeedStarCount(1), 30);
    EXPECT_EQ(stars->getNeedStarCount(2), 50);
    EXPECT_EQ(stars->getNeedStarCount(-1), 50);
    ASSERT_EQ(stars->getRewards().size(), 1u);
    EXPECT_EQ(stars->getRewards()[0].weight, 40);

    auto* map = table<qel::RDMapIconBtnData>(RDM::MAP_ICON_BTN);
    ASSERT_NE(map, nullptr);
    const qel::MapIconBtnInfo* gift = map->getIconBtnInfo(0);
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->form, "gift_1");  // the first row of a kind wins
    EXPECT_TRUE(gift->flag);
    EXPECT_EQ(gift->action, -1);
    EXPECT_EQ(map->getIconBtnInfo(5)->action, 7);
    EXPECT_EQ(map->getIconBtnInfo(6), nullptr);

    // tables that initDatas does not register
    EXPECT_EQ(RDM::getInstance().getData(RDM::TURNTABLE), nullptr);
    EXPECT_EQ(table<qel::RDShopData>(RDM::ITEM), nullptr);  // held, but of another class
    EXPECT_NE(RDM::getInstance().getData(RDM::EVENT_MISSION), nullptr);
    EXPECT_NE(table<qel::RDTeachData>(RDM::TEACH), nullptr);  // the tutorial table is always built

    // This table and the two after it are built by hand instead of through the registry. Their
    // init reads the editor data, so it must run after f.load().
    qel::RDDailyBonusData bonus;
    bonus.init();
    EXPECT_EQ(bonus.getRewards(0),
              (std::vector<RewardInfo>{RewardInfo(ITEM_GOLD, 100), RewardInfo(ITEM_POWER, 2)}));
    EXPECT_TRUE(bonus.getRewards(1).empty());  // all three counts are 0
    // The daily table has seven records whatever the file holds: type 6 exists although only two
    // rows were written.
    EXPECT_NE(bonus.getBonusRewardByType(6), nullptr);
    EXPECT_EQ(bonus.getBonusRewardByType(7), nullptr);
    EXPECT_TRUE(bonus.getRewards(-1).empty());

    qel::RDAdCountAwardData adAwards;
    adAwards.init();
    ASSERT_EQ(adAwards.getAwards().size(), 1u);
    // each link's row is read in the reward table whatever table the link names
    EXPECT_EQ(adAwards.getAwards()[0].rewards,
              (std::vector<RewardInfo>{RewardInfo(ITEM_PROP_HAMMER, 2, true), RewardInfo(ITEM_GOLD, 100, false)}));

    qel::RDTurntableData wheelData;
    wheelData.init();
    ASSERT_EQ(wheelData.getItems().size(), 2u);
    EXPECT_EQ(wheelData.getItems()[0].value, -56);  // 200 as a signed byte
    EXPECT_EQ(wheelData.getItems()[1].slot, 2);
    EXPECT_EQ(wheelData.getItems()[1].icon, fw::AnimationID());
    // Neither wheel table holds an item or a count, so 5 coins is the default reward.
    EXPECT_EQ(wheelData.getItems()[0].reward, RewardInfo(ITEM_GOLD, 5, false));
}

TEST(RunDataTables, RegistryReplacesTablesAndBuildsTheTeachTableThroughItsFactory) {
    Fixture f;
    // A single table without rows is enough to load; the registry then fills its tables with
    // defaults.
    f.table(3, {1});
    f.load();
    struct Teach : qel::RDDelegate {
        bool init() override {
            inited = true;
            return true;
        }
        bool inited = false;
    };
    // The factory is used at the next initDatas. f.load() has already built the usual tutorial
    // table, and there is no clear in between, so the second run must replace the held one.
    RDM::getInstance().setTableFactory(RDM::TEACH, [] { return new Teach(); });
    RDM::getInstance().initDatas();
    // The lookup checks the class, so a non-null result proves that the factory's object took the
    // place of the usual table.
    Teach* teach = table<Teach>(RDM::TEACH);
    ASSERT_NE(teach, nullptr);
    EXPECT_TRUE(teach->inited);
    // The registry outlives this test: with the factory left in, later initDatas calls would build
    // the local Teach and a lookup of RDTeachData would give null.
    RDM::getInstance().setTableFactory(RDM::TEACH, nullptr);
    RDM::getInstance().clear();
    EXPECT_EQ(RDM::getInstance().getData(RDM::PROP), nullptr);
}

}  // namespace
