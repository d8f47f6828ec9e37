// When the beginner gift pack is offered: a one-hour sale window that starts the first time the
// main menu asks for it, may show again within the first week of the cycle, and restarts after
// two weeks unless the pack was bought.
#pragma once

#include <cstdint>

class BeginnerGiftConfig {
public:
    static BeginnerGiftConfig& getInstance();
    // Replaces the instance by a fresh one (tests).
    static void resetInstanceForTests();

    bool isPopInMainMenu();
    void setLastPopBeginnerGiftDays();
    int getOverplusTimestamp() const;
    void loadBeginnerGift();
    void saveBeginnerGift();
    void setBeginnerGiftTimestamp();
    void setBeginnerGiftVaild();
    void buyBeginnerGift();
    bool isCanPopBeginnerGift() const;
    void addFullAdTimes();
    bool isBeginnerGiftBtnEnable() const;

    static constexpr int kWindowSeconds = 3600;

    bool bought = false;          // "BeginnerGiftAlreadyBuy"
    bool valid = false;           // "BeginnerGiftVaild"
    int32_t startDay = 0;         // "BeginnerGiftStartDays": start-day count when the cycle began; 0 none
    int32_t startTime = 0;        // "BeginnerGiftTimestamp"
    int32_t lastShownDay = 0;     // "BeginnerGiftLastPopDays"
    int32_t interstitialsToday = 0;
    bool popFlag = false;

private:
    static int startDayCount();
};
