// The lucky wheel on the demo layout "win_coin" and the demo wheel table: the first two spins' forced
// results, the weighted draws after them, where the disc stops, and wheels that have nothing to draw.
#include <cmath>
#include <map>

#include "common/GameRandom.h"
#include "data/rundata/RDTurntableData.h"
#include "engine/nodes/Sprite.h"
#include "game/shared_forms_fixture.h"
#include "level_screens/older/Turntable.h"

namespace gdtest {
namespace {

class TurntableTest : public SharedFormsTest {
protected:
    void SetUp() override {
        SharedFormsTest::SetUp();
        startGame();
        gamerand::seed(1234);
    }
    qel::Turntable* wheel() {
        qel::Turntable* t = qel::Turntable::create();
        if (t) scene->addChild(t);
        return t;
    }
    // Registers a wheel table of these weights (entry i prints i + 1).
    static void useWeights(const std::vector<int>& weights) {
        auto* table = new qel::RDTurntableData();
        std::vector<qel::WinCoinTurntableItem> items;
        for (size_t i = 0; i < weights.size(); ++i) {
            qel::WinCoinTurntableItem item;
            item.value = weights[i];
            item.slot = static_cast<int>(i) + 1;
            items.push_back(item);
        }
        table->setItems(std::move(items));
        qel::RunDataManager::getInstance().setData(qel::RunDataManager::TURNTABLE, table);
    }
    // Spins and lets the wheel stop; the entry handed out (-1 for none).
    int spin(qel::Turntable* t) {
        int got = -1;
        if (!t->turnOn([&](const qel::WinCoinTurntableItem& e) { got = e.slot - 1; })) return -1;
        frames(6 * 60);
        return got;
    }
};

TEST_F(TurntableTest, FirstTwoSpinsAreForcedThenTheWeightsDecide) {
    qel::Turntable* t = wheel();
    ASSERT_NE(t, nullptr);
    // The demo table (built from the editor tables on first use): eight slots of 45 degrees.
    ASSERT_EQ(t->slotCount(), 8);
    EXPECT_EQ(t->slotAngle(), 45);
    EXPECT_EQ(spin(t), 3);
    EXPECT_EQ(gd().winCoinTurntableTurnOnTimes, 1);
    EXPECT_EQ(spin(t), 5);
    EXPECT_EQ(gd().winCoinTurntableTurnOnTimes, 2);
    EXPECT_EQ(store().getIntegerForKey("WinCoinTurntableTurnOnTimes", 0), 2);
    // The winning slot's highlight shows.
    engine::Sprite* shadow = t->slotShadow(t->targetSlot());
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_EQ(shadow->getOpacity(), 255);

    // 10,000 weighted draws follow the weights within 2 % (demo weights 5, 10, 20, 50, 5, 10, 20, 100).
    const std::vector<int> weights{5, 10, 20, 50, 5, 10, 20, 100};
    std::map<int, int> byEntry;
    for (int i = 0; i < 10000; ++i) ++byEntry[t->slotOrder()[static_cast<size_t>(t->getLoc())]];
    for (size_t e = 0; e < weights.size(); ++e)
        EXPECT_NEAR(byEntry[static_cast<int>(e)] / 10000.0, weights[e] / 220.0, 0.02) << "entry " << e;
}

TEST_F(TurntableTest, TheDiscStopsInsideTheTargetSlot) {
    useWeights({1, 1, 1, 1, 1, 1});  // 60-degree slots
    gd().winCoinTurntableTurnOnTimes = 2;
    qel::Turntable* t = wheel();
    ASSERT_NE(t, nullptr);
    for (int n = 0; n < 12; ++n) {
        ASSERT_GE(spin(t), 0);
        const float rotation = t->disc()->getRotation();
        EXPECT_EQ(rotation, std::floor(rotation));  // whole degrees
        EXPECT_GE(rotation, 0.f);
        EXPECT_LT(rotation, 360.f);
        // The pointer at twelve o'clock, in the disc's own degrees.
        const int pointer = (360 - static_cast<int>(rotation)) % 360;
        EXPECT_GE(pointer, t->targetSlot() * 60 + 5) << "spin " << n;
        EXPECT_LE(pointer, (t->targetSlot() + 1) * 60 - 5) << "spin " << n;
        // Six to eight whole turns.
        EXPECT_GE(t->spinAngle(), 6 * 360 - 360);
    }
}

TEST_F(TurntableTest, WheelsWithNothingToDrawStayAndHandOutNothing) {
    struct Case {
        const char* name;
        std::vector<int> weights;
        int spinsBefore;
        int expected;  // entry handed out, -1 for none
    } cases[] = {
        {"no entry", {}, 0, -1},
        {"no positive weight", {0, 0, 0}, 2, -1},
        // The forced first result needs entry 3: a shorter wheel draws by weight instead.
        {"forced entry missing", {0, 4, 0}, 0, 1},
        // A weight of 0 is never drawn by weight, but can be the forced result.
        {"forced entry of weight 0", {1, 0, 0, 0, 0, 0}, 0, 3},
    };
    for (const Case& c : cases) {
        useWeights(c.weights);
        gd().winCoinTurntableTurnOnTimes = c.spinsBefore;
        qel::Turntable* t = wheel();
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(spin(t), c.expected) << c.name;
        EXPECT_EQ(gd().winCoinTurntableTurnOnTimes, c.spinsBefore + (c.expected >= 0 ? 1 : 0)) << c.name;
        t->removeFromParent();
    }
    useWeights({1, 0, 3});
    gd().winCoinTurntableTurnOnTimes = 5;
    qel::Turntable* t = wheel();
    for (int i = 0; i < 2000; ++i) EXPECT_NE(t->slotOrder()[static_cast<size_t>(t->getLoc())], 1);
}

}  // namespace
}  // namespace gdtest
