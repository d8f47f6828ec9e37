// Every manager has one instance: fw::SingletonT<T>::getInstance() and T::getInstance() reach the same
// object, also after a test made the manager anew. (Two objects meant that code taking the SingletonT
// path talked to a second, empty manager.)
#include <gtest/gtest.h>

#include "common/StartupConfig.h"
#include "common/TimeSystem.h"
#include "data/analytics/GameInfoStats.h"
#include "data/analytics/PlayerClassify.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/BeginnerGiftConfig.h"
#include "data/player/EnergyTimerManager.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "data/rundata/RunDataManager.h"
#include "features/ClothesManager.h"
#include "features/MailSystem.h"
#include "features/RecallSystem.h"
#include "features/RoadGiftManager.h"
#include "features/SignInManager.h"
#include "online/Network.h"
#include "online/RankManager.h"
#include "qelCore/base/SingletonT.h"
#include "shop/ADs.h"
#include "shop/PaymentLogic.h"
#include "tutorial/GuideManager.h"

namespace {

// Compares the addresses of managers, not their contents. expectOneInstance() takes the address of
// the reference that the SingletonT path returns, while the two own() overloads turn the class's
// own getInstance() result, a reference in some classes and a pointer in others, into a plain T*.
// The first test runs this over a list of managers, the second repeats it for three of them
// straight after a reset.
template <class T>
T* own(T& t) {
    return &t;
}
template <class T>
T* own(T* t) {
    return t;
}

// T appears in no parameter, so the caller has to name it. The text is printed on failure, because
// the line of the expectation is the same for each manager.
template <class T>
void expectOneInstance(const char* name) {
    // EXPECT rather than ASSERT: one manager with two objects is reported and the rest of the list
    // is still compared.
    EXPECT_EQ(&fw::SingletonT<T>::getInstance(), own(T::getInstance())) << name;
}

TEST(SingletonPaths, BothPathsReachTheOneManager) {
    expectOneInstance<PaymentLogic>("PaymentLogic");
    expectOneInstance<ADs>("ADs");
    expectOneInstance<EnergyTimerManager>("EnergyTimerManager");
    expectOneInstance<GameData>("GameData");
    expectOneInstance<LevelManager>("LevelManager");
    expectOneInstance<GuideManager>("GuideManager");
    expectOneInstance<TimeSystem>("TimeSystem");
    expectOneInstance<StartupConfig>("StartupConfig");
    expectOneInstance<BeginnerGiftConfig>("BeginnerGiftConfig");
    expectOneInstance<MissionSystem>("MissionSystem");
    expectOneInstance<qel::RunDataManager>("RunDataManager");
    expectOneInstance<qel::UserBehaviorAnalyze>("UserBehaviorAnalyze");
    expectOneInstance<GameInfoStats>("GameInfoStats");
    expectOneInstance<PlayerClassify>("PlayerClassify");
    expectOneInstance<SignInManager>("SignInManager");
    expectOneInstance<RoadGiftManager>("RoadGiftManager");
    expectOneInstance<RecallSystem>("RecallSystem");
    expectOneInstance<ClothesManager>("ClothesManager");
    expectOneInstance<MailSystem>("MailSystem");
    expectOneInstance<Network>("Network");
    expectOneInstance<qel::RankManager>("RankManager");
}

// A manager made anew for a test is the one both paths reach from then on.
TEST(SingletonPaths, AResetManagerIsReachedByBothPaths) {
    // Each reset is followed directly by its comparison. A path that had kept the address of the
    // object from before the reset would differ from the other path here, even where the first
    // test passes.
    PaymentLogic::resetInstanceForTests();
    expectOneInstance<PaymentLogic>("PaymentLogic");
    ADs::resetInstanceForTests();
    expectOneInstance<ADs>("ADs");
    EnergyTimerManager::resetInstanceForTests();
    expectOneInstance<EnergyTimerManager>("EnergyTimerManager");
}

}  // namespace
