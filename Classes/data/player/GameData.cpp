/*
 * Holds the player's progress in memory and moves it to and from the key-value store. load fills
 * the fields in a set order, because later steps use the version, the booster pieces and the
 * new-player flag read earlier. The coin, booster and ticket setters change their field, fire a UI
 * event and save their group: storeGroup writes the keys and save commits them. Rewards enter
 * through setHaving, which routes an item to its setter. Music, ads and road gifts are reached
 * through optional hooks of PlayerServices, so an unset hook is skipped or replaced by a default.
 */
#include "data/player/GameData.h"

#include <algorithm>
#include <climits>
#include <rapidjson/document.h>

#include "common/Tools.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "data/player/PlayerServices.h"
#include "data/player/SaveText.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"

namespace {

GameData* s_instance = nullptr;

engine::UserDefault& store() { return engine::UserDefault::getInstance(); }

int nowSeconds() { return static_cast<int>(engine::WallClock::nowSeconds()); }

// a + b without overflow, held inside the 32-bit range.
int32_t saturatingAdd(int64_t a, int64_t b) {
    // The 64-bit parameters let two 32-bit values be added exactly before the range test:
    // 2147483647 + 1 is held at 2147483647 instead of wrapping to a negative number.
    const int64_t s = a + b;
    if (s > INT32_MAX) return INT32_MAX;
    if (s < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(s);
}

// Coins stay between 0 and INT32_MAX. Callers add in 64 bits first, so a large grant reaches this
// clamp as a large number and not as a wrapped one.
int32_t clampGold(int64_t v) {
    if (v < 0) return 0;
    if (v > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// Maps a slot to its stored key, or null for the slots that live in memory only. The result goes
// straight to the store, so callers pass just the slots listed here.
const char* intSlotKey(GameNewSaveData slot) {
    switch (slot) {
        case NEW_SAVE_STAR_NUM: return "NowSaveStarNum";
        case NEW_SAVE_STAR_BOX_LIMIT: return "StarBoxLimit";
        case NEW_SAVE_SECONDARY_GOLD: return "SecondaryGold";
        case NEW_SAVE_WIN_MULT_NOT_CLICK: return "WinMultNotClickBtnTimes";
        case NEW_SAVE_ENERGY_REDRESS_START: return "UpdateEnergyRedressStartDays";
        case NEW_SAVE_ENERGY_REDRESS_END: return "UpdateEnergyRedressEndDays";
        case NEW_SAVE_ENERGY_REDRESS_REFRESH: return "UpdateEnergyRedressRefreshDays";
        default: return nullptr;
    }
}

const char* boolSlotKey(GameNewSaveDataBool slot) {
    switch (slot) {
        case NEW_SAVE_BOOL_UPDATE_COMPENSAT: return "HasUpdateCompensat";
        case NEW_SAVE_BOOL_UPDATE_ENERGY_REDRESS: return "HasUpdateEnergyRedress";
        default: return nullptr;
    }
}

}  // namespace

// The stock gets its full size here and is not resized afterwards; load fills it by index, and
// getProp and setProp index it after no more than the isStockedProp test.
GameData::GameData() : boosterStock(kGamePropsStockCount, 0) {}

GameData* GameData::getInstance() {
    if (!s_instance) s_instance = new GameData();
    return s_instance;
}

// Deletes the old object, so a pointer taken from getInstance earlier dangles after this call.
void GameData::resetInstanceForTests() {
    delete s_instance;
    s_instance = new GameData();
}

// The day is worked out anew at each call. After midnight the same suffix gives a new key, which
// is how daily counters start again at 0 without being cleared.
std::string GameData::todayKey(const std::string& suffix) { return savetext::dayPrefix() + suffix; }

std::string GameData::doubleCountKey() {
    // Here the fixed name comes before the day, the reverse of todayKey. The layout has to stay,
    // or counts already stored would no longer be found.
    std::string p = savetext::dayPrefix();
    p.pop_back();  // "DoubleCount_%dY_%dM_%dD": no trailing underscore
    return "DoubleCount_" + p;
}

// ---- load ------------------------------------------------------------------------------------

void GameData::load() {
    auto& ud = store();
    PlayerServices& svc = PlayerServices::get();

    // 1. The application's version name.
    std::string version = svc.getConfig ? svc.getConfig(9) : std::string();
    // An empty or unavailable version name keeps the default appVersion. This has to be settled
    // before the gift map is checked, which looks up that name.
    if (!version.empty()) appVersion = version;

    // 2. Booster stock.
    const std::vector<std::string> pieces = savetext::split(ud.getStringForKey("BoosterCount", ""), ',');
    // Surplus pieces are ignored, and boosters beyond the stored text keep the value they had, 0
    // on a new object.
    for (size_t i = 0; i < pieces.size() && i < boosterStock.size(); ++i) boosterStock[i] = savetext::toInt(pieces[i]);

    // 3. Time-limited boosters.
    loadTimeLimitProp();

    // 4, 5. Slots.
    newSaveData[NEW_SAVE_STAR_NUM] = ud.getIntegerForKey("NowSaveStarNum", 0);
    newSaveData[NEW_SAVE_FLY_STAR_NUM] = 0;
    newSaveData[NEW_SAVE_STAR_BOX_LIMIT] = ud.getIntegerForKey("StarBoxLimit", 0);
    newSaveData[NEW_SAVE_SECONDARY_GOLD] = ud.getIntegerForKey("SecondaryGold", 0);
    // A negative value means no override: getNewSaveData then answers with the real amount. It is
    // not stored, so each load starts without an override.
    newSaveData[NEW_SAVE_SHOW_SECONDARY_GOLD] = -1;
    newSaveData[NEW_SAVE_WIN_MULT_NOT_CLICK] = ud.getIntegerForKey("WinMultNotClickBtnTimes", 0);
    newSaveData[NEW_SAVE_ENERGY_REDRESS_START] = ud.getIntegerForKey("UpdateEnergyRedressStartDays", 0);
    newSaveData[NEW_SAVE_ENERGY_REDRESS_END] = ud.getIntegerForKey("UpdateEnergyRedressEndDays", 0);
    newSaveData[NEW_SAVE_ENERGY_REDRESS_REFRESH] = ud.getIntegerForKey("UpdateEnergyRedressRefreshDays", 0);
    newSaveDataBool[NEW_SAVE_BOOL_UPDATE_COMPENSAT] = ud.getBoolForKey("HasUpdateCompensat", true);
    newSaveDataBool[NEW_SAVE_BOOL_UPDATE_ENERGY_REDRESS] = ud.getBoolForKey("HasUpdateEnergyRedress", true);

    // 6 - 9.
    gold = clampGold(ud.getIntegerForKey("Gold", 0));
    // Stored as a full integer but held in eight bits, so values have to stay within -128 to 127.
    pointStarNum = static_cast<int8_t>(ud.getIntegerForKey("PointStarNum", 0));
    if (svc.setAdsDisplay) svc.setAdsDisplay(ud.getBoolForKey("IsDisplayAD_Full_banner", true));
    currentGuideType = ud.getIntegerForKey("CurrentGuideType", 0);
    lastClickFreeBtnTime = ud.getIntegerForKey("LastClickFreeBtnTime", 0);
    isNewPlayer = ud.getBoolForKey("IsNewPlayer", true);
    isDisplayRateForm = ud.getBoolForKey("IsDisplayRateForm", true);
    if (svc.setMusicCanPlay) svc.setMusicCanPlay(ud.getBoolForKey("Music", true));
    if (svc.setSoundCanPlay) svc.setSoundCanPlay(ud.getBoolForKey("Sound", true));

    // 10, 11. New-version gifts.
    newVerGiftGet.clear();
    for (const std::string& entry : savetext::split(ud.getStringForKey("NewVerGiftGet", ""), ',')) {
        const std::vector<std::string> parts = savetext::split(entry, '-');
        if (parts.size() < 2) continue;  // no flag part: skipped
        // emplace keeps the first entry when a version occurs twice in the text.
        newVerGiftGet.emplace(parts[0], savetext::toInt(parts[1]) != 0);
    }
    if (newVerGiftGet.find(appVersion) == newVerGiftGet.end()) {
        // Has to be read before the next line inserts an entry. With an empty map the current
        // version is marked as taken; with "1.0-1-," stored and version 1.1 running, 1.1 is added
        // as not taken.
        const bool firstInstall = newVerGiftGet.empty();
        newVerGiftGet[appVersion] = firstInstall;
    }

    // 12. Older saves knew four boosters: they get one refresh and one exchange, once.
    if (!isNewPlayer && pieces.size() < boosterStock.size()) {
        // This sets the counts to one and does not add to them. It relies on isNewPlayer and
        // pieces from above; the save writes the full-length list, so the next load should find
        // enough pieces and skip this step.
        setProp(GAME_PROPS_REFRESH, 1);
        setProp(GAME_PROPS_EXCHANGE, 1);
        save(GAME_DATA_SAVE_PROPS);
    }

    // 13. Energy.
    towerPower = ud.getIntegerForKey("TowerPower", kFullEnergy);
    isBoundlessPower = ud.getBoolForKey("IsBoundlessPower", false);
    lastBoundlessTime = ud.getIntegerForKey("LastBoundlessTime", 0);
    freePowerAllTime = ud.getIntegerForKey("FreePowerAllTime", 0);
    lastTowerPowerTime = ud.getIntegerForKey("LastTowerPowerTime", 0);
    towerAdAwardTime = ud.getIntegerForKey("TowerAdAwardTime", 0);
    adEnergyTime = ud.getIntegerForKey("ADEnergyTime", 0);
    lastDoubleTime = ud.getIntegerForKey("LastDoubleTime", 0);

    // 14.
    doubleCount = static_cast<int8_t>(ud.getIntegerForKey(doubleCountKey(), 0));
    firstEnterDays = ud.getIntegerForKey("FirstEnterDays", savetext::today());
    turntableTicket = ud.getIntegerForKey("TurntableTicket", 0);

    // 15. Today's start count, stored at once.
    enterGameTimes = saturatingAdd(ud.getIntegerForKey(todayKey("EnterGameTimes"), 0), 1);
    ud.setIntegerForKey(todayKey("EnterGameTimes"), enterGameTimes);

    // 16. Today's counters; older saves hold them as flags, which read back as 0 or 1.
    todayFailTimes = ud.getIntegerForKey(todayKey("TodayFailTimes"), 0);
    // The suffix has its own leading underscore after the one that ends the day prefix. The
    // doubled underscore is part of the key under which the counts are stored.
    passLvVideoAdTimes = ud.getIntegerForKey(todayKey("_PasslvVideoADTimes"), 0);

    // 17.
    winCoinTurntableTurnOnTimes = ud.getIntegerForKey("WinCoinTurntableTurnOnTimes", 0);
    returnGameDays = ud.getIntegerForKey("ReturnGameDays", 0);

    // 18.
    if (isNewPlayer) ud.setBoolForKey("StatsGameFirstPaymentFlag", true);
    // One commit at the end covers the writes of the steps above.
    savetext::commit();
}

// ---- stored texts ----------------------------------------------------------------------------

std::string GameData::boosterCountText() const {
    std::string s;
    for (int32_t v : boosterStock) s += std::to_string(v) + ",";
    return s;
}

// Kind 2 with start times 100 and 200 becomes "2-100,200,;". A kind whose list is empty is still
// written, as "2-;". loadTimeLimitProp splits on the same three marks, so both must change
// together.
std::string GameData::timeLimitText() const {
    std::string s;
    for (const auto& [kind, times] : timeLimitBoosters) {
        s += std::to_string(static_cast<int>(kind)) + "-";
        for (int t : times) s += std::to_string(t) + ",";
        s += ";";
    }
    return s;
}

std::string GameData::newVerGiftText() const {
    std::string s;
    // A taken version 1.1 becomes "1.1-1-,". The version name must contain neither a dash nor a
    // comma, since load splits on both.
    for (const auto& [version, taken] : newVerGiftGet) s += version + "-" + (taken ? "1" : "0") + "-,";
    return s;
}

// ---- save groups -----------------------------------------------------------------------------

void GameData::storeEnergyGroup() {
    auto& ud = store();
    ud.setIntegerForKey("TowerPower", towerPower);
    ud.setBoolForKey("IsBoundlessPower", isBoundlessPower);
    ud.setIntegerForKey("LastBoundlessTime", lastBoundlessTime);
    ud.setIntegerForKey("FreePowerAllTime", freePowerAllTime);
    ud.setIntegerForKey("LastTowerPowerTime", lastTowerPowerTime);
    ud.setIntegerForKey("TowerAdAwardTime", towerAdAwardTime);
    ud.setIntegerForKey("ADEnergyTime", adEnergyTime);
}

// Writes the keys of a group without committing, which lets saveAll put many groups into one
// commit. A group without a case does nothing.
void GameData::storeGroup(GameDataSaveType group) {
    auto& ud = store();
    PlayerServices& svc = PlayerServices::get();
    switch (group) {
        // saveAll calls back into this method, so its list of groups must not contain
        // GAME_DATA_SAVE_ALL, or the two would call each other without end.
        case GAME_DATA_SAVE_ALL: saveAll(); return;
        case GAME_DATA_SAVE_GOLD: ud.setIntegerForKey("Gold", gold); break;
        case GAME_DATA_SAVE_PROPS: ud.setStringForKey("BoosterCount", boosterCountText()); break;
        case GAME_DATA_SAVE_RATE:
            ud.setIntegerForKey("PointStarNum", pointStarNum);
            ud.setBoolForKey("IsDisplayRateForm", isDisplayRateForm);
            break;
        case GAME_DATA_SAVE_AD_BANNER:
            // Without the hook the stored value becomes true, the same default that load uses for
            // a missing key.
            ud.setBoolForKey("IsDisplayAD_Full_banner", svc.getAdsDisplay ? svc.getAdsDisplay() : true);
            break;
        case GAME_DATA_SAVE_GUIDE_TYPE: ud.setIntegerForKey("CurrentGuideType", currentGuideType); break;
        case GAME_DATA_SAVE_FREE_BTN_TIME: ud.setIntegerForKey("LastClickFreeBtnTime", lastClickFreeBtnTime); break;
        case GAME_DATA_SAVE_ROAD_GIFT:
            if (svc.saveRoadGift) svc.saveRoadGift();
            break;
        case GAME_DATA_SAVE_NEW_PLAYER: ud.setBoolForKey("IsNewPlayer", isNewPlayer); break;
        case GAME_DATA_SAVE_MUSIC:
            ud.setBoolForKey("Music", svc.getMusicCanPlay ? svc.getMusicCanPlay() : true);
            ud.setBoolForKey("Sound", svc.getSoundCanPlay ? svc.getSoundCanPlay() : true);
            break;
        case GAME_DATA_SAVE_LANGUAGE: ud.setIntegerForKey("CurrGameLanguage", currGameLanguage); break;
        case GAME_DATA_SAVE_NEW_VER_GIFT: ud.setStringForKey("NewVerGiftGet", newVerGiftText()); break;
        case GAME_DATA_SAVE_ENERGY: storeEnergyGroup(); break;
        case GAME_DATA_SAVE_DOUBLE:
            ud.setIntegerForKey("LastDoubleTime", lastDoubleTime);
            ud.setIntegerForKey(doubleCountKey(), doubleCount);
            break;
        case GAME_DATA_SAVE_FIRST_ENTER_DAYS: ud.setIntegerForKey("FirstEnterDays", firstEnterDays); break;
        case GAME_DATA_SAVE_TIME_LIMIT_PROPS: ud.setStringForKey("TimeLimitBooster", timeLimitText()); break;
        case GAME_DATA_SAVE_TURNTABLE: ud.setIntegerForKey("TurntableTicket", turntableTicket); break;
        // Today's counters are numbers under the keys that older saves hold as flags.
        case GAME_DATA_SAVE_TODAY_FAIL: ud.setIntegerForKey(todayKey("TodayFailTimes"), todayFailTimes); break;
        case GAME_DATA_SAVE_PASS_LV_VIDEO:
            ud.setIntegerForKey(todayKey("_PasslvVideoADTimes"), passLvVideoAdTimes);
            break;
        case GAME_DATA_SAVE_SECONDARY_GOLD:
            ud.setIntegerForKey("SecondaryGold", newSaveData[NEW_SAVE_SECONDARY_GOLD]);
            break;
        default: break;
    }
}

void GameData::save(GameDataSaveType group) {
    storeGroup(group);
    savetext::commit();
}

void GameData::saveMusic() { save(GAME_DATA_SAVE_MUSIC); }

void GameData::saveAll() {
    auto& ud = store();
    ud.setIntegerForKey("Gold", gold);
    // These slots have no group in the list below, or are left out of it, so they are written
    // directly. The star and win-multiplier slots are absent because setNewSaveData commits them
    // when they change.
    for (GameNewSaveData slot : {NEW_SAVE_SECONDARY_GOLD, NEW_SAVE_ENERGY_REDRESS_START, NEW_SAVE_ENERGY_REDRESS_END,
                                 NEW_SAVE_ENERGY_REDRESS_REFRESH})
        ud.setIntegerForKey(intSlotKey(slot), newSaveData[slot]);
    for (GameNewSaveDataBool slot : {NEW_SAVE_BOOL_UPDATE_COMPENSAT, NEW_SAVE_BOOL_UPDATE_ENERGY_REDRESS})
        ud.setBoolForKey(boolSlotKey(slot), newSaveDataBool[slot]);
    for (GameDataSaveType g :
         {GAME_DATA_SAVE_PROPS, GAME_DATA_SAVE_RATE, GAME_DATA_SAVE_AD_BANNER, GAME_DATA_SAVE_GUIDE_TYPE,
          GAME_DATA_SAVE_FREE_BTN_TIME, GAME_DATA_SAVE_ROAD_GIFT, GAME_DATA_SAVE_NEW_PLAYER, GAME_DATA_SAVE_MUSIC,
          GAME_DATA_SAVE_LANGUAGE, GAME_DATA_SAVE_NEW_VER_GIFT, GAME_DATA_SAVE_ENERGY, GAME_DATA_SAVE_DOUBLE,
          GAME_DATA_SAVE_FIRST_ENTER_DAYS, GAME_DATA_SAVE_TURNTABLE, GAME_DATA_SAVE_TIME_LIMIT_PROPS,
          GAME_DATA_SAVE_TODAY_FAIL, GAME_DATA_SAVE_PASS_LV_VIDEO})
        storeGroup(g);
    savetext::commit();
}

// ---- slots -----------------------------------------------------------------------------------

int GameData::getNewSaveData(GameNewSaveData slot) {
    if (slot == NEW_SAVE_SECONDARY_GOLD) {
        // While an override is set, readers of the secondary gold get the displayed amount; the
        // real one is untouched and is what gets stored.
        const int shown = newSaveData[NEW_SAVE_SHOW_SECONDARY_GOLD];
        if (shown >= 0) return shown;
    }
    return newSaveData[slot];
}

// For most slots the value replaces the old one, but for NEW_SAVE_SECONDARY_GOLD it is an amount
// to add, so passing a new total there would count the old one twice.
void GameData::setNewSaveData(GameNewSaveData slot, int value) {
    auto& ud = store();
    switch (slot) {
        case NEW_SAVE_STAR_NUM:
        case NEW_SAVE_STAR_BOX_LIMIT:
        case NEW_SAVE_WIN_MULT_NOT_CLICK:
        case NEW_SAVE_ENERGY_REDRESS_START:
        case NEW_SAVE_ENERGY_REDRESS_END:
        case NEW_SAVE_ENERGY_REDRESS_REFRESH:
            newSaveData[slot] = value;
            ud.setIntegerForKey(intSlotKey(slot), value);
            savetext::commit();
            break;
        case NEW_SAVE_FLY_STAR_NUM: newSaveData[slot] = value; break;
        case NEW_SAVE_SECONDARY_GOLD: {
            int32_t& real = newSaveData[NEW_SAVE_SECONDARY_GOLD];
            // The real amount is floored at 0: 500 with a change of -700 ends at 0.
            real = saturatingAdd(real, value);
            if (real < 0) real = 0;
            int32_t& shown = newSaveData[NEW_SAVE_SHOW_SECONDARY_GOLD];
            // An active override moves by the same amount, so its distance from the real total is
            // kept. With real 500 and shown 300, adding 100 gives 600 and 400.
            if (shown >= 0) shown = saturatingAdd(shown, value);
            PlayerServices::fire("UpdateSecondaryGoldUI");
            ud.setIntegerForKey("SecondaryGold", real);
            savetext::commit();
            break;
        }
        // Only the display changes, so nothing is committed. A negative value ends the override.
        case NEW_SAVE_SHOW_SECONDARY_GOLD:
            newSaveData[slot] = value;
            PlayerServices::fire("UpdateSecondaryGoldUI");
            break;
        default: break;
    }
}

bool GameData::getNewSaveDataBool(GameNewSaveDataBool slot) {
    auto it = newSaveDataBool.find(slot);
    // Looks the slot up without inserting it; one that was never loaded or set reads as false.
    return it != newSaveDataBool.end() && it->second;
}

void GameData::setNewSaveDataBool(GameNewSaveDataBool slot, bool value) {
    const char* key = boolSlotKey(slot);
    // A slot without a key is ignored altogether, so memory never holds a flag that could not be
    // stored.
    if (!key) return;
    newSaveDataBool[slot] = value;
    store().setBoolForKey(key, value);
    savetext::commit();
}

std::string GameData::getSecondaryGoldByString() {
    const int real = newSaveData[NEW_SAVE_SECONDARY_GOLD];
    const int shown = newSaveData[NEW_SAVE_SHOW_SECONDARY_GOLD];
    const int v = shown >= 0 ? shown : real;
    // The real amount picks the format, while the displayed one supplies the digits. A real amount
    // of 1250000 without an override gives "1250K"; 999999 is written out in full. The division
    // drops the remainder.
    if (real < 1000000) return std::to_string(v);
    return std::to_string(v / 1000) + "K";
}

// ---- small queries ---------------------------------------------------------------------------

int GameData::getDoubleCount() {
    // Reads the store again so that a new day answers 0. A change made to doubleCount in memory is
    // lost here unless GAME_DATA_SAVE_DOUBLE was saved first.
    doubleCount = static_cast<int8_t>(store().getIntegerForKey(doubleCountKey(), 0));
    return doubleCount;
}

bool GameData::hasDoubleReward() {
    // 120 seconds after the last double reward is enough, and the subtraction is done in 64 bits.
    // With the limit below, the day's count may be 0 to 4.
    const bool waited = static_cast<int64_t>(nowSeconds()) - lastDoubleTime >= 120;
    return getDoubleCount() < 5 && waited;
}

bool GameData::getFreeAdDisplayEnable() {
    const int count = store().getIntegerForKey(todayKey("FreeAdTimes"), 0);
    auto& has = PlayerServices::get().hasRewardAd;
    const bool ready = has ? has("freevideo") : false;
    const bool waited = static_cast<int64_t>(nowSeconds()) - lastClickFreeBtnTime > 600;
    // All four must hold: at most 4 free videos counted today, a video ready, more than 600
    // seconds since the last click, and level 6 or higher. At exactly 600 seconds the answer is
    // still false.
    return count <= 4 && ready && waited && LevelManager::getInstance()->currentLevel > 5;
}

void GameData::loadGuideType() {
    const int L = LevelManager::getInstance()->currentLevel;
    // Levels 4, 5 and 7 use their own number as the guide type, and from 8 on it is 10. Level 6
    // matches no branch, so the type from before is kept and saved again.
    if (L <= 3) currentGuideType = 0;
    else if (L == 4 || L == 5 || L == 7) currentGuideType = L;
    else if (L >= 8) currentGuideType = 10;
    save(GAME_DATA_SAVE_GUIDE_TYPE);
}

void GameData::setTodaySecondEnterFailTimes(int value) {
    // Up to level 30 the call is ignored. From 31 on only memory changes; the number reaches the
    // store with GAME_DATA_SAVE_TODAY_FAIL or saveAll.
    if (LevelManager::getInstance()->currentLevel > 30) todayFailTimes = value;
}

// Writes and commits its own key, because no save group contains this counter.
void GameData::addWinTurntableTurntableTimes() {
    winCoinTurntableTurnOnTimes = saturatingAdd(winCoinTurntableTurnOnTimes, 1);
    store().setIntegerForKey("WinCoinTurntableTurnOnTimes", winCoinTurntableTurnOnTimes);
    savetext::commit();
}

void GameData::checkIsReturnDays() {
    auto& ud = store();
    const int T = savetext::today();
    // Last seen on day 100, the player counts as returning on day 105 but not on day 104. A
    // missing key reads as today, so a first start gives a difference of 0.
    if (T - ud.getIntegerForKey("EnterGameDays", T) > 4) {
        returnGiftPending = true;
        returnGameDays = T;
        ud.setIntegerForKey("ReturnGameDays", returnGameDays);
    }
    // Stored after the comparison, since writing it earlier would make the difference 0. A second
    // call on the same day finds no gap and leaves the pending flag as it was.
    ud.setIntegerForKey("EnterGameDays", T);
    savetext::commit();
}

bool GameData::isReturnDay() const { return returnGameDays != 0 && returnGameDays == savetext::today(); }

// The return day is stored and survives a restart on the same day, but load does not restore the
// pending flag, so both are needed for the pop-up.
bool GameData::isNeedPopReturnGift() const { return isReturnDay() && returnGiftPending; }

void GameData::readFormGiftConfig() {
    auto& extra = PlayerServices::get().getExtraData;
    const std::string text = extra ? extra() : std::string("{}");
    // Cleared before any early return, so extras that are too deep, malformed or not an object
    // leave no gift open from an earlier call.
    openGift = false;
    // The depth is tested on the raw text, before a document is built from it. The iterative flag
    // below also keeps the parser from using the call stack for each nested level.
    if (!Tools::jsonNestingWithin(text, kMaxExtrasDepth)) {
        engine::logError("GameData: the launch extras nest deeper than %d levels; no gift is opened", kMaxExtrasDepth);
        return;
    }
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return;
    auto it = doc.FindMember("openGift");
    // Only a JSON number equal to 1 opens the gift; true and the string "1" do not.
    if (it != doc.MemberEnd() && it->value.IsNumber() && it->value.GetDouble() == 1.0) openGift = true;
}

// ---- coins, boosters, energy -----------------------------------------------------------------

void GameData::setGold(int value) {
    const int32_t next = clampGold(value);
    // Only a drop counts as spending: going from 500 to 300 reports 200. It must come before the
    // assignment, which would make the difference 0. Both values are non-negative, so the
    // subtraction cannot overflow.
    if (next < gold) MissionSystem::getInstance().changeMissionTypeFinish(MissionSystem::MISSION_SPEND_GOLD,
                                                                          MissionSystem::MISSION_INDEX_GOLD, gold - next);
    gold = next;
    PlayerServices::fire("updateCoinUI");
    save(GAME_DATA_SAVE_GOLD);
}

int GameData::getProp(GamePropsType kind) const {
    // Kinds without a stock read as 0, and setProp ignores them, so neither can index outside the
    // vector.
    if (!isStockedProp(kind)) return 0;
    return boosterStock[static_cast<size_t>(kind)];
}

void GameData::setProp(GamePropsType kind, int count) {
    if (!isStockedProp(kind)) return;
    // The count replaces the old one and is not limited here; callers that grant boosters add to
    // getProp themselves.
    boosterStock[static_cast<size_t>(kind)] = count;
    PlayerServices::fire("updatePropsUI");
    save(GAME_DATA_SAVE_PROPS);
}

bool GameData::buyProp(GamePropsType kind, int price, int count) {
    // Tested before anything changes, so a refused purchase leaves coins and boosters alone.
    // Having exactly the price is enough: 30 coins buy a booster at 30 and leave 0.
    if (!isStockedProp(kind) || gold < price) return false;
    setGold(static_cast<int>(std::max<int64_t>(0, static_cast<int64_t>(gold) - price)));
    setProp(kind, saturatingAdd(getProp(kind), count));
    return true;
}

void GameData::buyGift(int addGold, int hammer, int cross, int colour, int refresh, int exchange) {
    // The sum is clamped in 64 bits before it is passed to setGold, whose int parameter could not
    // hold an overflowing total.
    setGold(clampGold(static_cast<int64_t>(gold) + addGold));
    setProp(GAME_PROPS_HAMMER, saturatingAdd(getProp(GAME_PROPS_HAMMER), hammer));
    setProp(GAME_PROPS_CROSS, saturatingAdd(getProp(GAME_PROPS_CROSS), cross));
    setProp(GAME_PROPS_COLOR, saturatingAdd(getProp(GAME_PROPS_COLOR), colour));
    setProp(GAME_PROPS_REFRESH, saturatingAdd(getProp(GAME_PROPS_REFRESH), refresh));
    setProp(GAME_PROPS_EXCHANGE, saturatingAdd(getProp(GAME_PROPS_EXCHANGE), exchange));
}

void GameData::setTurntableTicket(int count, bool refresh) {
    turntableTicket = count;
    // The flag controls the UI event alone; the ticket count is saved either way.
    if (refresh) PlayerServices::fire("UpdateTurntableUI");
    save(GAME_DATA_SAVE_TURNTABLE);
}

void GameData::setTowerPower(int value) {
    // There is a floor at 0 but no ceiling, so a reward can lift energy above the full mark, for
    // example from 5 to 8. Nothing is saved here; callers save the energy group.
    towerPower = std::max(0, value);
    PlayerServices::fire("UpdateEnergyUI");
}

void GameData::openFreePower(int seconds) {
    // The stamp is set only when unlimited energy starts. During a running period it stays, so
    // time not yet counted is still taken off later by EnergyTimerManager. With 600 seconds left,
    // adding 1800 gives 2400.
    if (!isBoundlessPower) {
        isBoundlessPower = true;
        lastBoundlessTime = nowSeconds();
    }
    freePowerAllTime = saturatingAdd(freePowerAllTime, seconds);
    save(GAME_DATA_SAVE_ENERGY);
    PlayerServices::fire("CheckTower");
    PlayerServices::fire("UpdateEnergyUI");
}

// Indexing the map creates an empty list for a kind not seen before, so even a read can add an
// entry.
std::vector<int>& GameData::getTimeLimitPropByType(GamePropsType kind) { return timeLimitBoosters[kind]; }

void GameData::setTimeLimitPropByType(GamePropsType kind, int startTime) {
    // Appended at the end, which keeps the lists oldest first while the start times rise. The
    // caller has to save, which lets setHaving add several with one commit.
    timeLimitBoosters[kind].push_back(startTime);
    PlayerServices::fire("updatePropsUI");
}

bool GameData::useTimeLimitPropByType(GamePropsType kind) {
    auto it = timeLimitBoosters.find(kind);
    if (it == timeLimitBoosters.end() || it->second.empty()) return false;
    // Takes the front entry, the one that was added first and so runs out first.
    it->second.erase(it->second.begin());
    PlayerServices::fire("updatePropsUI");
    save(GAME_DATA_SAVE_TIME_LIMIT_PROPS);
    return true;
}

void GameData::refreshTimeLimitProp() {
    const int64_t now = nowSeconds();
    // The loops walk a copy because the live lists shrink inside them, and erasing from a vector
    // while iterating over it would invalidate the iterators.
    const auto snapshot = timeLimitBoosters;
    for (const auto& [kind, times] : snapshot) {
        for (int t : times) {
            if (now - t > kTimeLimitSeconds - 1) {
                auto& live = timeLimitBoosters[kind];
                // One front entry goes for each expired time found, so this depends on the lists
                // being oldest first: with two expired and one fresh entry, the first two are
                // removed. The store is not written here.
                if (!live.empty()) live.erase(live.begin());
                PlayerServices::fire("updatePropsUI", false);
            }
        }
    }
}

void GameData::loadTimeLimitProp() {
    const std::string text = store().getStringForKey("TimeLimitBooster", "");
    std::map<GamePropsType, std::vector<int>> read;
    for (const std::string& piece : savetext::split(text, ';')) {
        const std::vector<std::string> parts = savetext::split(piece, '-');
        if (parts.empty() || piece[0] == '-') continue;  // a piece without a kind
        const int kind = savetext::toInt(parts[0]);
        // Kind 10 is no booster; only kinds with a stock keep time-limited boosters.
        if (!isStockedProp(kind)) continue;
        const GamePropsType k = static_cast<GamePropsType>(kind);
        // A kind already in memory also wins over the text, so loading again does not replace or
        // double its list.
        if (timeLimitBoosters.count(k) || read.count(k)) continue;  // the first piece of a kind wins
        std::vector<int>& list = read[k];
        for (size_t i = 1; i < parts.size(); ++i)
            for (const std::string& n : savetext::split(parts[i], ','))
                if (n.find_first_not_of("0123456789") == std::string::npos) list.push_back(savetext::toInt(n));
    }
    // Kinds are merged once the whole text is read. Boosters that ran out while the game was
    // closed are then dropped at once.
    for (auto& [k, list] : read) timeLimitBoosters[k] = std::move(list);
    refreshTimeLimitProp();
}

void GameData::saveTimeLimitProp() { save(GAME_DATA_SAVE_TIME_LIMIT_PROPS); }

void GameData::setHaving(ItemType type, int count, bool timeLimited) {
    const int kind = propKindOfItemType(type);
    if (kind >= 0) {
        const GamePropsType k = static_cast<GamePropsType>(kind);
        // A permanent booster raises the stock by count. A time-limited one adds count entries to
        // the kind's list, all with the same start time.
        if (!timeLimited) {
            setProp(k, saturatingAdd(getProp(k), count));
            return;
        }
        // Expired entries go first, so the save after the loop stores the cleaned list together
        // with the new entries. A count of 0 or less adds none.
        refreshTimeLimitProp();
        const int now = nowSeconds();
        for (int i = 0; i < count; ++i) setTimeLimitPropByType(k, now);
        save(GAME_DATA_SAVE_TIME_LIMIT_PROPS);
        return;
    }
    switch (type) {
        case ITEM_GOLD: setGold(clampGold(static_cast<int64_t>(gold) + count)); break;
        case ITEM_FILL_CHECK_CARD: {
            auto& svc = PlayerServices::get();
            const int cards = svc.getFillCheckCard ? svc.getFillCheckCard() : 0;
            // The hook receives the new total, not the amount added; without a getter the total
            // starts from 0.
            if (svc.setFillCheckCard) svc.setFillCheckCard(saturatingAdd(cards, count));
            savetext::commit();
            break;
        }
        case ITEM_TURNTABLE_TICKET: setTurntableTicket(saturatingAdd(turntableTicket, count), true); break;
        // The count is in minutes: 30 becomes 1800 seconds. Adding to 0 serves only to hold the
        // 64-bit product inside the 32-bit range.
        case ITEM_BOUNDLESS_POWER: openFreePower(saturatingAdd(0, static_cast<int64_t>(count) * 60)); break;
        // The count is passed as it is because this slot adds the value to its total.
        case ITEM_SECONDARY_GOLD: setNewSaveData(NEW_SAVE_SECONDARY_GOLD, count); break;
        case ITEM_POWER:
            // Energy is saved like every other grant.
            setTowerPower(saturatingAdd(towerPower, count));
            save(GAME_DATA_SAVE_ENERGY);
            break;
        default: break;  // items without an effect on the save
    }
}

void GameData::setHaving(const RewardInfo& reward) { setHaving(reward.type, reward.count, reward.flag); }

// Rewards are applied one by one in list order and each saves for itself, so the same item listed
// twice is granted twice.
void GameData::setHaving(const std::vector<RewardInfo>& rewards) {
    for (const RewardInfo& r : rewards) setHaving(r);
}
