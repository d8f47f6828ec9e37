// The player's own saved progress outside the level catalogue: coins, booster stock, time-limited
// boosters, the second currency, energy and unlimited energy, turntable tickets, daily counters and
// one-off flags. It lives in the engine's settings store (one literal key per value) and is mirrored
// by one process-wide instance. Every operation that stores a key group commits the store, so a
// crash leaves the whole earlier or the whole later state on disk.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/types/RewardTypes.h"

// Argument of GameData::save: which key group to write.
enum GameDataSaveType : int32_t {
    GAME_DATA_SAVE_ALL = 0,
    GAME_DATA_SAVE_GOLD = 1,
    GAME_DATA_SAVE_PROPS = 2,
    GAME_DATA_SAVE_RATE = 3,
    GAME_DATA_SAVE_AD_BANNER = 4,
    GAME_DATA_SAVE_GUIDE_TYPE = 5,
    GAME_DATA_SAVE_FREE_BTN_TIME = 6,
    GAME_DATA_SAVE_ROAD_GIFT = 7,
    GAME_DATA_SAVE_NEW_PLAYER = 8,
    GAME_DATA_SAVE_MUSIC = 9,
    GAME_DATA_SAVE_LANGUAGE = 10,
    GAME_DATA_SAVE_NEW_VER_GIFT = 11,
    GAME_DATA_SAVE_ENERGY = 12,
    GAME_DATA_SAVE_DOUBLE = 13,
    GAME_DATA_SAVE_FIRST_ENTER_DAYS = 14,
    GAME_DATA_SAVE_TIME_LIMIT_PROPS = 15,
    GAME_DATA_SAVE_TURNTABLE = 16,
    GAME_DATA_SAVE_TODAY_FAIL = 17,
    GAME_DATA_SAVE_PASS_LV_VIDEO = 18,
    GAME_DATA_SAVE_SECONDARY_GOLD = 19,
};

// Integer slots.
enum GameNewSaveData : int32_t {
    NEW_SAVE_STAR_NUM = 0,              // stars saved in the star box ("NowSaveStarNum")
    NEW_SAVE_FLY_STAR_NUM = 1,          // stars still flying into the star box (not stored)
    NEW_SAVE_STAR_BOX_LIMIT = 2,        // "StarBoxLimit"
    NEW_SAVE_SECONDARY_GOLD = 3,        // second currency ("SecondaryGold"; adds)
    NEW_SAVE_SHOW_SECONDARY_GOLD = 4,   // displayed second currency while an increase flies; -1 none
    NEW_SAVE_WIN_MULT_NOT_CLICK = 5,    // "WinMultNotClickBtnTimes"
    NEW_SAVE_ENERGY_REDRESS_START = 6,  // "UpdateEnergyRedressStartDays"
    NEW_SAVE_ENERGY_REDRESS_END = 7,    // "UpdateEnergyRedressEndDays"
    NEW_SAVE_ENERGY_REDRESS_REFRESH = 8,  // "UpdateEnergyRedressRefreshDays"
};

// Boolean slots.
enum GameNewSaveDataBool : int32_t {
    NEW_SAVE_BOOL_UPDATE_COMPENSAT = 0,       // "HasUpdateCompensat"
    NEW_SAVE_BOOL_UPDATE_ENERGY_REDRESS = 1,  // "HasUpdateEnergyRedress"
};

class GameData {
public:
    static GameData* getInstance();
    // Replaces the instance by a fresh one (tests; the game never destroys it).
    static void resetInstanceForTests();

    void load();
    void save(GameDataSaveType group);
    void saveAll();
    void saveMusic();

    int getNewSaveData(GameNewSaveData slot);
    void setNewSaveData(GameNewSaveData slot, int value);
    bool getNewSaveDataBool(GameNewSaveDataBool slot);
    void setNewSaveDataBool(GameNewSaveDataBool slot, bool value);
    std::string getSecondaryGoldByString();

    int getDoubleCount();
    bool hasDoubleReward();
    bool getFreeAdDisplayEnable();
    void loadGuideType();
    void setTodaySecondEnterFailTimes(int value);
    void addWinTurntableTurntableTimes();
    void checkIsReturnDays();
    bool isReturnDay() const;
    bool isNeedPopReturnGift() const;
    void readFormGiftConfig();

    // Coins, boosters, energy, tickets and rewards.
    void setGold(int value);
    int getProp(GamePropsType kind) const;
    void setProp(GamePropsType kind, int count);
    bool buyProp(GamePropsType kind, int price, int count);
    void buyGift(int gold, int hammer, int cross, int colour, int refresh, int exchange);
    void setTurntableTicket(int count, bool refresh);
    void setTowerPower(int value);
    void openFreePower(int seconds);
    std::vector<int>& getTimeLimitPropByType(GamePropsType kind);
    void setTimeLimitPropByType(GamePropsType kind, int startTime);
    bool useTimeLimitPropByType(GamePropsType kind);
    void refreshTimeLimitProp();
    void loadTimeLimitProp();
    void saveTimeLimitProp();
    void setHaving(ItemType type, int count, bool timeLimited);
    void setHaving(const RewardInfo& reward);
    void setHaving(const std::vector<RewardInfo>& rewards);

    // Stored texts (exposed for the player-state dump and tests).
    std::string boosterCountText() const;
    std::string timeLimitText() const;
    std::string newVerGiftText() const;
    // Per-day keys of today.
    static std::string todayKey(const std::string& suffix);  // "%dY_%dM_%dD_" + suffix
    static std::string doubleCountKey();                     // "DoubleCount_%dY_%dM_%dD"

    // Fields (public: screens read and write them and then save the matching group).
    std::vector<int32_t> boosterStock;
    int32_t gold = 0;
    std::map<GamePropsType, std::vector<int>> timeLimitBoosters;
    int8_t pointStarNum = 5;
    int32_t currentGuideType = 0;
    bool newLevelUnlocked = false;
    int32_t lastClickFreeBtnTime = 0;
    bool isNewPlayer = true;
    bool isDisplayRateForm = true;
    int32_t currGameLanguage = 0;
    std::string appVersion = "2.0.0";
    std::map<std::string, bool> newVerGiftGet;
    int32_t towerPower = 5;
    bool isBoundlessPower = false;
    bool levelEnergyPaid = false;
    int32_t freePowerAllTime = 0;
    int32_t lastBoundlessTime = 0;
    int32_t lastTowerPowerTime = 0;
    int32_t towerAdAwardTime = 0;
    int32_t turntableTicket = 0;
    int32_t lastDoubleTime = 0;
    int8_t doubleCount = 0;
    int32_t adEnergyTime = 0;
    int32_t firstEnterDays = 0;
    int32_t enterGameTimes = 0;
    int32_t todayFailTimes = 0;
    int32_t passLvVideoAdTimes = 0;
    bool openGift = false;
    int32_t winCoinTurntableTurnOnTimes = 0;
    int32_t returnGameDays = 0;
    bool returnGiftPending = false;
    std::map<GameNewSaveData, int32_t> newSaveData;
    std::map<GameNewSaveDataBool, bool> newSaveDataBool;
    bool exItemDiscount = false;
    int32_t hasCompleteTaskNum = 0;

    // Largest energy the game keeps.
    static constexpr int32_t kFullEnergy = 5;
    // A time-limited booster lasts this long (seconds).
    static constexpr int kTimeLimitSeconds = 3600;
    // Launch extras nested deeper than this are refused (logged) before they are parsed.
    static constexpr int kMaxExtrasDepth = 64;

private:
    GameData();
    void storeGroup(GameDataSaveType group);
    void storeEnergyGroup();
};
