// EnergyTimerManager: the energy clock. Energy refills one unit every 1800 s up to 5; unlimited
// energy runs for its seconds and then ends. The clock catches up for the time the game was closed
// or in the background, ticks once a second while the game runs (the countdown text the energy
// widgets show, "RefreshEnergyTTF" every tick) and saves the energy group every 60 s. The energy state
// lives in GameData (save group 12). GL thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class EnergyTimerManager {
public:
    static constexpr int kFullEnergy = 5;
    static constexpr int kRecoverSeconds = 1800;
    static constexpr int kCatchUpCap = 8999;
    static constexpr float kSavePeriod = 60.f;
    static constexpr float kTickInterval = 1.f;
    static constexpr const char* kTimerKey = "CheckEnergyTimer";

    static EnergyTimerManager& getInstance();
    static void resetInstanceForTests();

    EnergyTimerManager() = default;
    ~EnergyTimerManager();
    EnergyTimerManager(const EnergyTimerManager&) = delete;
    EnergyTimerManager& operator=(const EnergyTimerManager&) = delete;

    // Catches up (unlimited first, then recovery) and starts the 1 s tick on the director's scheduler.
    void init();
    // Counts unlimited energy down by the real time since its last count.
    void runCheckEnergyBoundlessReduce();
    // Refills energy for the real time since the recovery stamp.
    void runCheckEnergyRecover();
    // One second of the clock.
    void cutdownTimer();
    // The tick's work (posted to the GL thread by the timer): one second, the text event, the 60 s save.
    void tick(float dt);

    const std::string& getCountdownText() const { return countdownText; }

    std::string countdownText;
    float tickAccumulator = 0.f;

private:
    static std::unique_ptr<EnergyTimerManager>& instance();
    void save();
    // Life token: posted ticks of a destroyed manager do nothing.
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
};
