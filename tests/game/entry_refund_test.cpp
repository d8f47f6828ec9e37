// The energy unit that the level entry form spent: the battle layer gives it back when the level is won,
// once, and gives nothing for a level entered free (unlimited energy).
#include <gtest/gtest.h>

#include "battle_layer_fixture.h"
#include "data/player/GameData.h"

namespace battletest {
namespace {

class EntryRefund : public BattleLayerTest {};

TEST_F(EntryRefund, AWinGivesThePaidUnitBackOnce) {
    struct Case {
        const char* name;
        bool paid;
        int energyAfter;
    };
    for (const Case& c : {Case{"paid", true, 1}, Case{"free", false, 0}}) {
        SCOPED_TRACE(c.name);
        GameData* data = GameData::getInstance();
        data->towerPower = 0;
        data->levelEnergyPaid = c.paid;
        makeLayer(plainLevel(5, 3, 3));
        untilPlaying();
        closeGoal();
        layer->showWin();
        EXPECT_EQ(data->towerPower, c.energyAfter);
        EXPECT_FALSE(data->levelEnergyPaid);
        layer->showWin();  // a second call gives nothing more
        EXPECT_EQ(data->towerPower, c.energyAfter);
        layer->removeFromParent();
        layer = nullptr;
        tick(2);
    }
}

}  // namespace
}  // namespace battletest
