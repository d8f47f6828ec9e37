/*
 * Keeps one chain of gift stages in memory, mirrors it in four settings keys and plays the chests
 * that fall on the map. load comes first: it restores the state, hooks store into the player's
 * save and fetches the stage rewards. Opening a chain means fixing startLevel and then running
 * startChain, which derives the stage levels and sets the clock; the time checks compare the
 * current time with startTime. The falling sequence runs from showRoadGift into playChest, which
 * reaches itself for the next stage through scroll and play-over callbacks.
 */
#include "features/RoadGiftManager.h"

#include <algorithm>
#include <climits>

#include "common/GameRandom.h"
#include "data/player/LevelManager.h"
#include "data/player/GameData.h"
#include "data/player/SaveText.h"
#include "data/rundata/EditorTables.h"
#include "data/rundata/RDEventExtraGiftData.h"
#include "engine/base/Clock.h"
#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/actions/ActionCompose.h"
#include "engine/actions/ActionInstant.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/UserDefault.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/sound/SoundManager.h"

namespace {
engine::UserDefault& settings() { return engine::UserDefault::getInstance(); }
int highestLevel() { return LevelManager::getInstance()->currentLevel; }
}  // namespace

// The pointer is a function-local static, so it exists on first use whatever the order in which
// other statics are built.
std::unique_ptr<RoadGiftManager>& RoadGiftManager::instance() {
    static std::unique_ptr<RoadGiftManager> p;
    return p;
}

RoadGiftManager& RoadGiftManager::getInstance() {
    if (!instance()) instance() = std::make_unique<RoadGiftManager>();
    return *instance();
}

// The old object is destroyed here, so references obtained from getInstance() before this call
// must not be used afterwards.
void RoadGiftManager::resetInstanceForTests() { instance() = std::make_unique<RoadGiftManager>(); }

// With no chain stored startTime is 0, so the result is huge and the chain counts as long over. It
// is negative when the clock has been set back before the start; the chain then counts as running.
int64_t RoadGiftManager::sinceStart() const { return engine::WallClock::nowSeconds() - startTime; }

namespace {

// Lets the player's save write the chain without knowing this manager. It goes through
// getInstance() on each call, so it holds no pointer that a replaced instance could leave stale.
class RoadGiftForPlayer : public PlayerRoadGift {
public:
    void saveRoadGift() override { RoadGiftManager::getInstance().store(); }
};

}  // namespace

void RoadGiftManager::load() {
    auto& ud = settings();
    startLevel = ud.getIntegerForKey("StartLevel_Today", -1);
    // Has to come before setRoadGift below: a player's save in between would otherwise write the
    // default stages over the stored ones.
    readStages(ud.getStringForKey("RoadLevelGiftLevelNumber", ""), ud.getStringForKey("RoadLevelGiftGetFlag", ""), stages);
    startTime = ud.getIntegerForKey("RoadLevelGiftTimestamp", 0);

    // The player's save writes the chain from now on (before the load it had nothing to write).
    static RoadGiftForPlayer roadGift;
    GameData::setRoadGift(&roadGift);

    // An expired chain closes its stages. A running one keeps them as stored: a stage reached but not
    // handed out before the game closed is still the player's at the next start.
    if (checkIsTimeOver()) {
        for (auto& s : stages) s.claimable = false;
        save();
    }
    readDataFromEditor();
}

// Lists shorter than stages leave the remaining entries as they were: levels "122,126" set the
// first two and keep the third. The bound on stages.size() also covers a trailing piece from the
// comma that levelsText and flagsText put after the last value.
void RoadGiftManager::readStages(const std::string& levels, const std::string& flags,
                                 std::vector<RoadLevelGiftInfo>& stages) {
    const auto l = savetext::split(levels, ',');
    for (size_t i = 0; i < l.size() && i < stages.size(); ++i) stages[i].level = savetext::toInt(l[i]);
    const auto f = savetext::split(flags, ',');
    for (size_t i = 0; i < f.size() && i < stages.size(); ++i) stages[i].claimable = savetext::pieceFlag(f[i]);
}

// Row r holds the rewards of stage r. Rows beyond the third are kept but getStageRewards does not
// hand them out.
void RoadGiftManager::readDataFromEditor() {
    const EditorTables& t = EditorTables::current();
    const int rows = t.rowCount(kStageTable);
    for (int r = 0; r < rows; ++r) stageRewards.push_back(t.linkedRewards(kStageTable, r, kRewardTable));
    if (rows < kStageCount)
        engine::logError("RoadGiftManager: editor table %d has %d stage rows of %d; the others have no rewards",
                         kStageTable, rows, kStageCount);
}

std::string RoadGiftManager::levelsText() const {
    std::string s;
    for (const auto& st : stages) s += std::to_string(st.level) + ",";
    return s;
}

std::string RoadGiftManager::flagsText() const {
    std::string s;
    for (const auto& st : stages) s += st.claimable ? "true," : "false,";
    return s;
}

// Leaves the commit to the caller, so the chain can be written as part of a larger save; save() is
// the variant that commits at once.
void RoadGiftManager::store() const {
    auto& ud = settings();
    ud.setIntegerForKey("StartLevel_Today", startLevel);
    ud.setStringForKey("RoadLevelGiftLevelNumber", levelsText());
    ud.setStringForKey("RoadLevelGiftGetFlag", flagsText());
    ud.setIntegerForKey("RoadLevelGiftTimestamp", startTime);
}

void RoadGiftManager::save() {
    store();
    savetext::commit();
}

// startLevel must be a real level by now, not -1. From 120 the stages land on 122, 126 and 132.
// All three flags are set at once, so claimable means not yet closed rather than already reached.
void RoadGiftManager::startChain(int64_t now) {
    startTime = static_cast<int32_t>(now);
    const int offsets[kStageCount] = {2, 6, 12};
    for (int i = 0; i < kStageCount; ++i) stages[static_cast<size_t>(i)] = {startLevel + offsets[i], true};
    save();
}

// Opens a new chain when more than 6 days have passed since the last start; true tells the caller
// that the state changed. The last stage lies 12 levels ahead and must exist: with 500 levels, 488
// still gets stages at 490, 494 and 500, while 489 is refused.
bool RoadGiftManager::refreshEveryCycle() {
    if (sinceStart() <= kCycleSeconds) return false;
    const int top = highestLevel();
    const int count = LevelManager::getInstance()->getLevelCount();
    if (top <= 105 || top > count - 12) return false;
    startLevel = top >= 9 ? top : -1;
    save();
    if (startLevel == -1) return true;
    startChain(engine::WallClock::nowSeconds());
    return true;
}

// Strictly greater, so the chain still runs at exactly 172800 s.
bool RoadGiftManager::checkIsTimeOver() const { return sinceStart() > kChainSeconds; }

bool RoadGiftManager::isFourDaysOverSinceStart() const { return sinceStart() > kFourDaysSeconds; }

// Closes the stages but leaves startTime alone, so checkIsTimeOver may still be false afterwards
// and the next cycle is still counted from the same start.
void RoadGiftManager::makeTodayRoadLevelGiftTimeOver() {
    for (auto& s : stages) s.claimable = false;
    save();
}

// First half of opening a chain by hand: it stores only the start level, or -1 below level 9.
// Stages and clock stay as they were until buildTodayRoadLevelGiftInfo runs.
void RoadGiftManager::buildTodayRoadLevelGiftStartLevel() {
    const int top = highestLevel();
    startLevel = top >= 9 ? top : -1;
    save();
}

// Second half, which relies on startLevel being set already; -1 means no chain and leaves the old
// stages and clock untouched.
void RoadGiftManager::buildTodayRoadLevelGiftInfo() {
    if (startLevel == -1) return;
    startChain(engine::WallClock::nowSeconds());
}

// The flags alone are not enough: a chain that runs out during play keeps them set until something
// closes them, so the time is checked here too.
bool RoadGiftManager::hasCanGetGift() const {
    if (startLevel == -1 || checkIsTimeOver()) return false;
    for (const auto& s : stages)
        if (s.claimable) return true;
    return false;
}

// Both bounds matter, since the editor table may have supplied fewer rows than there are stages.
RewardList RoadGiftManager::getStageRewards(int stage) const {
    if (stage < 0 || stage >= kStageCount || stage >= static_cast<int>(stageRewards.size())) return {};
    return stageRewards[static_cast<size_t>(stage)];
}

// With weights 5, 0 and 3 the total is 8. Ticket 6 is past the first entry's 5 and becomes 1, the
// zero weight is skipped, and 1 is below 3, so the third entry is drawn.
bool RoadGiftManager::drawExtraGift(RewardInfo& out) const {
    auto* table = qel::RunDataManager::getInstance().getTable<qel::RDEventExtraGiftData>(qel::RunDataManager::EVENT_EXTRA_GIFT);
    const std::vector<qel::EventExtraGiftInfo> gifts = table ? table->getGifts() : std::vector<qel::EventExtraGiftInfo>();
    // Each entry holds weight tickets of the draw (none for a weight of 0 or less); one ticket is drawn
    // uniformly. The tickets are counted, not listed, so a large weight costs no memory.
    int64_t total = 0;
    // The sum is kept in 64 bits and capped at INT_MAX because uniform takes an int.
    for (const auto& g : gifts)
        if (g.weight > 0) total = std::min<int64_t>(total + g.weight, INT_MAX);
    GD_FAIL_IF(total <= 0, "RoadGiftManager: no event extra gift has a positive weight; nothing is drawn");
    int64_t ticket = gamerand::uniform(static_cast<int>(total));
    size_t pick = 0;
    for (; pick < gifts.size(); ++pick) {
        if (gifts[pick].weight <= 0) continue;
        if (ticket < gifts[pick].weight) break;
        ticket -= gifts[pick].weight;
    }
    if (pick >= gifts.size()) pick = gifts.size() - 1;  // only when the total was capped
    while (gifts[pick].weight <= 0) --pick;
    const auto& g = gifts[pick];
    out = RewardInfo(static_cast<ItemType>(g.itemType), g.count, false);
    return true;
}

// ---- the falling chests ------------------------------------------------------------------------------

fw::AniPlayer* RoadGiftManager::createAniFunc(RoadGiftMap& map, int action, float x, float y) {
    engine::Node* node = map.mapNode();
    if (!node) return nullptr;
    fw::AniPlayer* p = fw::AniPlayer::create(kChestAnimation, action, 0, true, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD);
    if (!p || !p->getPlayer()) return nullptr;
    p->setPosition(x, y);
    node->addChild(p, 1000);
    p->getPlayer()->setPlayState(fw::ANI_PLAY_ONCE, true);
    return p;
}

void RoadGiftManager::playSoundAniFunc(fw::AniPlayer* player) {
    if (!player) return;
    player->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.25f),
         engine::CallFunc::create([] { fw::SoundManager::getInstance().playSound(kChestSound, false, 1.0f); })}));
}

// This is called from the player's own play-over call, where taking it off its parent could
// destroy it while it is still running. The RefPtr keeps it alive until the queued removal has
// run.
void RoadGiftManager::removeAniFunc(fw::AniPlayer* player) {
    if (!player) return;
    player->setVisible(false);
    engine::RefPtr<fw::AniPlayer> keep(player);
    engine::MainThreadQueue::getInstance().post([keep] { keep->removeFromParent(); });
}

// The button is looked up again, because the map or the button may have gone while the chest was
// falling.
void RoadGiftManager::showGiftFunc(RoadGiftMap* map, int level) {
    if (map && map->levelButton(level)) map->showChest(level);
}

void RoadGiftManager::showRoadGift(std::shared_ptr<RoadGiftMap> map, std::function<void()> before,
                                   std::function<void()> cleared, std::function<void()> after) {
    // Returns before the before callback, so nothing gets blocked that no later callback would
    // unblock.
    if (!map) return;
    if (before) before();
    map->scrollToLevel(stages[0].level, [this, map, cleared, after] { playChest(map, 0, cleared, after); });
}

void RoadGiftManager::playChest(std::shared_ptr<RoadGiftMap> map, int stage, std::function<void()> cleared,
                                std::function<void()> after) {
    // The step after this stage, shared by a chest that fell and one that was passed over. It
    // holds the map and the callbacks, so they live as long as the sequence needs them.
    auto next = [this, map, stage, cleared, after] {
        if (stage + 1 < kStageCount) {
            map->scrollToLevel(stages[static_cast<size_t>(stage + 1)].level,
                               [this, map, stage, cleared, after] { playChest(map, stage + 1, cleared, after); });
            return;
        }
        if (cleared) cleared();
        // The highest level is read now, not when the sequence began, so the map ends where the
        // player stands at this moment.
        map->scrollToLevel(highestLevel(), [after] {
            if (after) after();
        });
    };
    const int level = stages[static_cast<size_t>(stage)].level;
    const int actions[kStageCount] = {10, 7, 6};
    engine::Node* button = map->levelButton(level);
    engine::Node* node = map->mapNode();
    fw::AniPlayer* chest = nullptr;
    if (button && node) {
        // The button may sit under another parent than the chest will, so its origin goes through
        // world coordinates into those of the map node.
        const engine::Vec2 at = node->convertToNodeSpace(button->convertToWorldSpace(engine::Vec2(0, 0)));
        chest = createAniFunc(*map, actions[stage], at.x, at.y);
    }
    if (!chest) {
        // The home screen is never left blocked: a chest that cannot fall is passed over.
        engine::logError("RoadGiftManager: no falling chest for stage %d (level %d)", stage, level);
        next();
        return;
    }
    playSoundAniFunc(chest);
    chest->setPlayOverFunction([map, chest, level, next](void*) {
        chest->setPlayOverFunction(nullptr);
        removeAniFunc(chest);
        showGiftFunc(map.get(), level);
        next();
    });
}
