/*
 * Renders the state of the daily managers as labelled text lines. The order of calls matters: the
 * behaviour store starts first, the managers load after it, the energy checks run, and only then
 * is the text built; the store and the SQL instance are released at the end. It works on the
 * shared singletons rather than on copies, so the loads and checks act on the running program's
 * own state.
 */
#include "features/DailyStateDump.h"

#include <sstream>

#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "features/ClothesManager.h"
#include "features/MailSystem.h"
#include "features/RoadGiftManager.h"
#include "features/SignInManager.h"
#include "data/player/EnergyTimerManager.h"
#include "qelCore/storage/SQLite.h"

namespace dailydump {

std::string describe() {
    auto& behavior = qel::UserBehaviorAnalyze::getInstance();
    behavior.init();
    RoadGiftManager& road = RoadGiftManager::getInstance();
    road.load();
    MailSystem& mail = MailSystem::getInstance();
    mail.load();
    SignInManager& sign = SignInManager::getInstance();
    sign.load();
    ClothesManager& clothes = ClothesManager::getInstance();
    clothes.load();
    EnergyTimerManager& energy = EnergyTimerManager::getInstance();
    // Run before any text is built, so the energy line reads the count and the countdown after
    // these checks.
    energy.runCheckEnergyBoundlessReduce();
    energy.runCheckEnergyRecover();
    energy.cutdownTimer();

    std::ostringstream o;
    o << "mails: " << mail.mails.size() << "\n";
    for (const auto& m : mail.mails) {
        auto it = mail.configs.find(m.flag);
        // A mail whose kind has no config, or one with an empty title, is named by its number:
        // flag 4 prints as "kind 4".
        o << "  " << (it != mail.configs.end() && !it->second.title.empty() ? it->second.title : "kind " + std::to_string(m.flag))
          << ":";
        for (const RewardInfo& r : m.rewards) o << " item " << r.type << " x" << r.count << (r.flag ? " (1 h)" : "");
        o << "\n";
    }
    o << "7-day sign-in: " << static_cast<int>(sign.sevenDayProgress) << "/" << SignInManager::kRunDays
      << " collected, " << (sign.isTodaySignIn7DaysOver() ? "today's reward collected" : sign.canSignIn7DaysToday() ? "today's reward due" : "nothing due today")
      << ", fill-check cards " << sign.fillCheckCard << "\n";
    o << "road gift: " << (road.isRoadGiftOpen() ? "on" : "switched off") << ", "
      << (road.startLevel < 0 ? "no chain" : "chain from level " + std::to_string(road.startLevel)) << ", stages "
      << road.levelsText() << " " << road.flagsText() << "\n";
    const fw::AnimationID map = clothes.getClothAnimationID(ClothesManager::APPLY_CLOTH_MAP);
    // A negative number becomes a huge size_t, so the single comparison below rejects both
    // negative and too large costumes; these print without a name.
    const size_t worn = static_cast<size_t>(clothes.currentCloth);
    std::string unlocked;
    for (size_t i = 0; i < clothes.unlocked.size(); ++i)
        if (clothes.unlocked[i]) unlocked += (unlocked.empty() ? "" : " ") + std::to_string(i);
    // currentCloth is 8-bit and a stream would print it as a character, hence the cast.
    o << "costume: " << static_cast<int>(clothes.currentCloth) << " of " << clothes.clothes.size()
      << (worn < clothes.clothes.size() ? " (" + clothes.clothes[worn].text1 + ")" : "") << " worn, unlocked "
      << (unlocked.empty() ? "none" : unlocked) << ", world-map animation " << map.aniID << "/" << map.actionID << "\n";
    const GameData& gd = *GameData::getInstance();
    o << "energy clock: " << gd.towerPower << "/" << GameData::kFullEnergy;
    // Unlimited energy takes precedence over the count, and a full clock prints no countdown.
    if (gd.isBoundlessPower) o << ", unlimited " << energy.getCountdownText();
    else if (gd.towerPower < GameData::kFullEnergy) o << ", next unit in " << energy.getCountdownText();
    o << "\n";

    behavior.releaseBehaviorData();
    fw::SQLInstance::getInstance().release();
    return o.str();
}

}  // namespace dailydump
