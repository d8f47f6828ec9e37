// Costume data from editor table 27 and the real settings store: the animation of each place, the
// costume switch, unlocking and the board skill.
#include "features_fixture.h"

namespace gdtest {
namespace {

using C = ClothesManager;

class ClothesTest : public FeaturesTest {
public:
    void SetUp() override {
        FeaturesTest::SetUp();
        auto& r = tables->addRow(27);
        MemoryEditorTables::setValue(r, 0, 0x1ff);  // truncated to 8 bits
        MemoryEditorTables::setText(r, 1, "Explorer");
        MemoryEditorTables::setText(r, 2, "The first outfit.");
        for (int c = 3; c <= 12; ++c) MemoryEditorTables::setPair(r, c, 10, c);
        r.cells[4].pair = {12, 3};        // the world map
        r.cells[6].pair = {12};           // place 1: one number, no animation
        r.cells[7].pair = {12, 3, 1};     // the level-failed form: three numbers, no animation
        MemoryEditorTables::setText(r, 13, "Open the first chest.");
        MemoryEditorTables::setPair(r, 14, 10, 14);
        MemoryEditorTables::setPair(r, 15, 10, 15);
        tables->addRow(27);  // a second costume without texts or animations
        C::getInstance().load();
    }
};

TEST_F(ClothesTest, ACostumePerRowWithTheAnimationOfEachPlace) {
    C& c = C::getInstance();
    ASSERT_EQ(c.clothes.size(), 2u);
    EXPECT_EQ(c.clothes[0].id, -1);
    EXPECT_EQ(c.clothes[0].text1, "Explorer");
    EXPECT_EQ(c.clothes[0].hint, "Open the first chest.");
    EXPECT_EQ(c.clothes[0].animations[0], fw::AnimationID(10, 14));
    EXPECT_EQ(c.clothes[0].animations[1], fw::AnimationID(10, 3));
    const std::vector<std::pair<int, fw::AnimationID>> places = {
        {0, fw::AnimationID(12, 3, 0, true, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD)},
        {1, fw::AnimationID()},
        {2, fw::AnimationID()},
        {3, fw::AnimationID(10, 15)},
        {4, fw::AnimationID()},
    };
    for (const auto& [scene, anim] : places) {
        SCOPED_TRACE(scene);
        EXPECT_EQ(c.getClothAnimationID(static_cast<C::ApplyClothSceneID>(scene)), anim);
    }
    EXPECT_EQ(c.getClothAniInfo(C::APPLY_CLOTH_MAP, -1), fw::AnimationID());
    EXPECT_EQ(c.getClothAniInfo(C::APPLY_CLOTH_MAP, 1), fw::AnimationID());
    EXPECT_EQ(c.clothes[1].text1, "");
    // Loading again replaces the list.
    c.load();
    EXPECT_EQ(c.clothes.size(), 2u);
}

TEST_F(ClothesTest, SwitchingAndUnlockingSave) {
    C& c = C::getInstance();
    c.changeCloth(2);  // not in the list
    EXPECT_EQ(diskKeys().count("UserCurrClothID"), 0u);
    c.changeCloth(0);
    // The unlocked set has a flag per costume; the first outfit is the player's from the start.
    EXPECT_EQ(disk()["UserClothesUnlock"], "s:true,false,");
    EXPECT_EQ(disk()["UserCurrClothID"], "i:0");
    EXPECT_EQ(disk()["UserClothDiscountCoupon"], "i:0");
    c.unlockCloth(3);  // no such costume: refused
    EXPECT_EQ(c.unlocked, (std::vector<bool>{true, false}));
    c.unlockCloth(1);
    EXPECT_EQ(disk()["UserClothesUnlock"], "s:true,true,");
    store().setStringForKey("UserClothesUnlock", "marker");
    c.unlockCloth(1);  // already unlocked: no save
    EXPECT_EQ(store().getStringForKey("UserClothesUnlock"), "marker");
}

TEST_F(ClothesTest, TheHolderGetsTheAnimationOfTheCostumeWorn) {
    std::vector<std::pair<engine::Node*, fw::AnimationID>> changed;
    FakeSharedUI shared;
    shared.animation = [&](engine::Node* n, const fw::AnimationID& a) { changed.push_back({n, a}); };
    qel::CommonTools::get().setSharedUI(&shared);
    auto* holder = reinterpret_cast<engine::Node*>(0x10);
    C& c = C::getInstance();
    c.changeClothAnimation(C::APPLY_CLOTH_OUT_OF_MOVES, nullptr, -1);
    c.changeClothAnimation(C::APPLY_CLOTH_LEVEL_FAILED, holder, -1);  // no animation for that place
    c.changeClothAnimation(C::APPLY_CLOTH_MAP, holder, 2);             // no such costume
    c.changeClothAnimation(static_cast<C::ApplyClothSceneID>(4), holder, -1);
    EXPECT_TRUE(changed.empty());
    c.changeClothAnimation(C::APPLY_CLOTH_OUT_OF_MOVES, holder, -1);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].first, holder);
    EXPECT_EQ(changed[0].second, fw::AnimationID(10, 15));
}

TEST_F(ClothesTest, TheBoardSkillOfEachCostume) {
    C& c = C::getInstance();
    std::vector<int> draws;
    gamerand::setOverride([&draws] {
        const int v = draws.empty() ? 0 : draws.front();
        if (!draws.empty()) draws.erase(draws.begin());
        return v;
    });
    struct Case {
        int cloth;
        std::vector<int> draws;
        int item;
    };
    const Case cases[] = {{0, {}, 0}, {2, {}, 140}, {3, {}, 140}, {4, {5}, 72}, {1, {3, 4}, 51}, {1, {2, 4}, 61}, {5, {}, 0}};
    for (const Case& k : cases) {
        c.currentCloth = static_cast<C::ClothID>(k.cloth);
        draws = k.draws;
        EXPECT_EQ(c.getFrontItemByClothSkill(), k.item) << k.cloth;
    }
}

}  // namespace
}  // namespace gdtest

namespace gdtest {
namespace {

// The costume worn and the unlocked costumes come back at the next start (they were written and never
// read, so every start wore costume 0 with nothing unlocked); a stored costume that is none of the list
// and a longer stored set are refused, the set keeps one flag per costume.
TEST_F(ClothesTest, TheCostumeStateLastsAcrossARestart) {
    C& c = C::getInstance();
    c.unlockCloth(1);
    c.changeCloth(1);
    newRun();
    C& again = C::getInstance();
    again.load();
    EXPECT_EQ(again.unlocked, (std::vector<bool>{true, true}));
    EXPECT_EQ(again.currentCloth, 1);
    EXPECT_EQ(again.previewCloth, -1);

    store().setStringForKey("UserClothesUnlock", "false,true,true,true,");
    store().setIntegerForKey("UserCurrClothID", 9);
    ASSERT_TRUE(store().flush());
    newRun();
    C::getInstance().load();
    EXPECT_EQ(C::getInstance().unlocked, (std::vector<bool>{true, true}));  // the first outfit is always the player's
    EXPECT_EQ(C::getInstance().currentCloth, 0);
}

}  // namespace
}  // namespace gdtest
