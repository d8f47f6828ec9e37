#include "data/player/EnergyTimerManager.h"

#include <algorithm>

#include "common/TimeSystem.h"
#include "data/player/GameData.h"
#include "data/player/PlayerServices.h"
#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

namespace {

int64_t now() { return engine::WallClock::nowSeconds(); }

int32_t toStamp(int64_t t) {
    return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, t)));
}

// "%dh" with the hours rounded up by whole minutes from one hour on, else minutes and seconds.
std::string unlimitedText(int s) {
    if (s >= 3600) return std::to_string(s / 3600 + ((s / 60) % 60 >= 1 ? 1 : 0)) + "h";
    return TimeSystem::formatTime(s, false, true, false);
}

}  // namespace

std::unique_ptr<EnergyTimerManager>& EnergyTimerManager::instance() {
    static std::unique_ptr<EnergyTimerManager> p;
    return p;
}

EnergyTimerManager& EnergyTimerManager::getInstance() {
    if (!instance()) instance() = std::make_unique<EnergyTimerManager>();
    return *instance();
}

void EnergyTimerManager::resetInstanceForTests() {
    instance().reset();
    instance() = std::make_unique<EnergyTimerManager>();
}

EnergyTimerManager::~EnergyTimerManager() {
    if (engine::Scheduler* s = engine::Director::getInstance().getScheduler()) s->unschedule(kTimerKey, this);
}

void EnergyTimerManager::save() { GameData::getInstance()->save(GAME_DATA_SAVE_ENERGY); }

void EnergyTimerManager::init() {
    runCheckEnergyBoundlessReduce();
    runCheckEnergyRecover();
    engine::Scheduler* s = engine::Director::getInstance().getScheduler();
    if (!s) return;
    std::weak_ptr<int> life = token_;
    s->schedule(
        [this, life](float dt) {
            engine::Scheduler::runOnMainThread([this, life, dt] {
                if (life.lock()) tick(dt);
            });
        },
        static_cast<void*>(this), kTickInterval, false, kTimerKey);
}

void EnergyTimerManager::runCheckEnergyBoundlessReduce() {
    GameData* gd = GameData::getInstance();
    if (!gd->isBoundlessPower) return;
    const int64_t t = now();
    const int64_t d = t - gd->lastBoundlessTime;
    // A clock that went back leaves the seconds and the stamp as they are: once the clock is right
    // again the real time since the stamp is counted, and moving the clock never adds or takes time.
    if (d >= 0) {
        gd->freePowerAllTime = toStamp(gd->freePowerAllTime - d);
        gd->lastBoundlessTime = toStamp(t);
    }
    if (gd->freePowerAllTime < 1) {
        gd->freePowerAllTime = 0;
        gd->lastBoundlessTime = toStamp(t);
        gd->isBoundlessPower = false;
    }
    save();
}

void EnergyTimerManager::runCheckEnergyRecover() {
    GameData* gd = GameData::getInstance();
    const int64_t t = now();
    const int64_t d = t - gd->lastTowerPowerTime;
    // A clock behind the recovery stamp (it was set back) counts nothing and moves nothing: no energy
    // is taken, and the stamp is not moved back, so setting the clock right again grants nothing.
    if (d >= 0) {
        if (gd->towerPower <= kFullEnergy - 1) {
            const int64_t q = d / kRecoverSeconds;
            gd->setTowerPower(static_cast<int>(std::min<int64_t>(gd->towerPower + q, kFullEnergy)));
            PlayerServices::fire("UpdateEnergyUI");
            if (d <= kCatchUpCap)
                gd->lastTowerPowerTime = toStamp(gd->lastTowerPowerTime + q * kRecoverSeconds);
            else
                gd->lastTowerPowerTime = toStamp(t);
        }
        if (gd->towerPower >= kFullEnergy) gd->lastTowerPowerTime = toStamp(t);
    }
    save();
}

void EnergyTimerManager::cutdownTimer() {
    GameData* gd = GameData::getInstance();
    if (gd->isBoundlessPower) {
        const int s = gd->freePowerAllTime;
        if (s > 0) {
            countdownText = unlimitedText(s);
            gd->freePowerAllTime = s - 1;
            gd->lastBoundlessTime = toStamp(static_cast<int64_t>(gd->lastBoundlessTime) + 1);
            return;
        }
        countdownText.clear();
        gd->isBoundlessPower = false;
        gd->freePowerAllTime = 0;
        PlayerServices::fire("UpdateEnergyUI");
        save();
        return;
    }
    if (gd->towerPower >= kFullEnergy) return;
    const int64_t t = now();
    int64_t d = t - gd->lastTowerPowerTime;
    // The clock is behind the stamp (set back): the step waits for it, the stamp stays.
    if (d < 0) d = 0;
    if (d < kRecoverSeconds) {
        countdownText = TimeSystem::formatTime(static_cast<int>(kRecoverSeconds - d), false, true, false);
        return;
    }
    countdownText.clear();
    gd->setTowerPower(gd->towerPower + 1);
    gd->lastTowerPowerTime = toStamp(t);
    PlayerServices::fire("UpdateEnergyUI");
    save();
}

void EnergyTimerManager::tick(float dt) {
    cutdownTimer();
    PlayerServices::fire("RefreshEnergyTTF");
    tickAccumulator += dt;
    if (tickAccumulator >= kSavePeriod) {
        tickAccumulator = 0.f;
        save();
    }
}
