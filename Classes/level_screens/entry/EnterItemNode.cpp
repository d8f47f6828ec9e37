/*
 * Runs one booster slot from tap to payment. A tap only changes the pick and the displayed
 * currency; at play a picked slot draws a random piece and puts it in LevelManager's queue, which
 * it shares with pieces granted by video. balanceEnterItem later turns each queued piece back into
 * its booster kind and pays for it, so the bag stock stays untouched until then. The colour count
 * needed for the draw comes from an installed source, or else from a cache that holds one level.
 */
#include "level_screens/entry/EnterItemNode.h"

#include <memory>
#include <string>
#include <utility>

#include "common/GameRandom.h"
#include "data/analytics/DcUtil.h"
#include "data/analytics/PlayerClassify.h"
#include "data/analytics/RDBehaviorData.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "data/rundata/RDPropData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/base/Log.h"
#include "level/Level.h"
#include "level_screens/entry/EntryControl.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"

using namespace candy;

namespace {

// A static inside the function is built on first use, so the order in which source files
// initialise their globals does not matter.
std::function<int(int)>& colourSource() {
    static std::function<int(int)> source;
    return source;
}

int cachedLevel = 0;
int cachedColours = 0;

// The colour count of a level, from its file, read once per level number and owned while it is read.
int coloursFromFile(int level) {
    // The test for a positive cached level keeps level 0 from matching the cache's starting value.
    // A colour count of 0 that was really read is cached and returned like any other.
    if (cachedLevel == level && cachedLevel > 0) return cachedColours;
    LevelManager* levels = LevelManager::getInstance();
    const int playing = levels->playingLevel;
    std::unique_ptr<Level> l(levels->getLevel(level));
    levels->playingLevel = playing;  // reading the file is no change of the level being played
    // A failed read leaves the cache as it was, so the next call tries the file again.
    if (!l) return 0;
    cachedLevel = level;
    cachedColours = l->creatureColorCount;
    return cachedColours;
}

const qel::Prop* propRow(GamePropsType kind) {
    auto* props = qel::RunDataManager::getInstance().getTable<qel::RDPropData>(qel::RunDataManager::PROP);
    return props ? props->getPropByType(kind) : nullptr;
}

struct PieceReport {
    GamePropsType kind;
    const char* event;
    const char* popName;
};

}  // namespace

EnterItemNode* EnterItemNode::create(GamePropsType kind, float priceFactor) {
    return engine::createNode<EnterItemNode>(kind, priceFactor);
}

EnterItemNode::~EnterItemNode() = default;

bool EnterItemNode::init(GamePropsType kind, float priceFactor) {
    if (!engine::Node::init()) return false;
    _kind = kind;
    _priceFactor = priceFactor;
    _control = entryui::attachControl(this, kLayout, kControl);
    if (_control) {
        initEnterItemGroup();
        refreshEnterItemGroup();
    }
    return true;
}

int EnterItemNode::basePrice(GamePropsType kind) {
    const qel::Prop* p = propRow(kind);
    return p ? p->coinPrice : 0;
}

// The cast drops the fraction: a base price of 25 with factor 0.5 gives 12.5, shown and checked as
// 12.
int EnterItemNode::getPrice() const { return static_cast<int>(_priceFactor * static_cast<float>(basePrice(_kind))); }

// Locking leaves the pick as it is; the refresh only hides its mark.
void EnterItemNode::setLocked(bool locked) {
    _locked = locked;
    refreshEnterItemGroup();
}

void EnterItemNode::initEnterItemGroup() {
    if (!_control) return;
    const std::string& form = _control->getFormName();
    if (fw::UIBase* b = _control->findChildByName(form, "bt3")) {
        if (const qel::Prop* p = propRow(_kind)) {
            if (p->nameAnimation.isValid()) qel::CommonTools::changeAnimation(b, p->nameAnimation);
        }
        // The button's callback holds a weak token, so a touch that ends after this node is gone
        // does not reach it.
        std::weak_ptr<int> alive = _life;
        b->setTouchEndCallback([this, alive](fw::UIBase*) {
            if (!alive.expired()) onTap();
        });
    }
    if (auto* l = _control->findChildByName<fw::UILabelBase>(form, "tb16")) l->setString(getPrice());
    if (auto* l = _control->findChildByName<fw::UILabelBase>(form, "tb15"))
        l->setString(GameData::getInstance()->getProp(_kind));
    if (fw::UIBase* e = _control->findChildByName(form, "or35")) qel::CommonTools::changeAniAction(e, _kind);
}

// Shows at most one of stock badge, price tag and picked mark. An unlocked, unpicked slot shows
// the badge with stock 2 and the price tag with stock 0. A lock hides the price tag and the picked
// mark but not the stock badge. The price label is not touched here, as it is written once in
// initEnterItemGroup.
void EnterItemNode::refreshEnterItemGroup() {
    if (!_control) return;
    const std::string& form = _control->getFormName();
    const int n = GameData::getInstance()->getProp(_kind);
    if (fw::UIBase* b = _control->findChildByName(form, "bt3")) {
        b->setVisible(!_locked);
        b->setEnableUserTouch(!_locked);
    }
    if (fw::UIBase* e = _control->findChildByName(form, "or35")) e->setVisible(_locked);
    if (fw::UIBase* e = _control->findChildByName(form, "or36")) e->setVisible(!_picked && n > 0);
    if (fw::UIBase* e = _control->findChildByName(form, "or38")) e->setVisible(!_picked && n <= 0 && !_locked);
    if (fw::UIBase* e = _control->findChildByName(form, "or37")) e->setVisible(_picked && !_locked);
    if (auto* l = _control->findChildByName<fw::UILabelBase>(form, "tb15")) l->setString(n);
}

void EnterItemNode::onTap() {
    GameData* data = GameData::getInstance();
    const int n = data->getProp(_kind);
    const int p = getPrice();
    // Stock is looked at first, so a booster from the bag is picked or released without any check
    // of the second currency.
    if (n >= 1) {
        _picked = !_picked;
    } else if (_picked) {
        _picked = false;
        data->setNewSaveData(NEW_SAVE_SHOW_SECONDARY_GOLD, data->getNewSaveData(NEW_SAVE_SECONDARY_GOLD) + p);
    } else {
        const int c = data->getNewSaveData(NEW_SAVE_SECONDARY_GOLD);
        // With a price of 50, a currency of 49 opens the tip and leaves the slot unpicked, while
        // exactly 50 is enough. The return also skips the refresh, since nothing has changed.
        if (c < p) {
            fw::UIBase* tip = fw::UIManager::getInstance().popUpFormByName("tips_4", false);
            if (tip) {
                if (fw::UIBase* t = tip->findChildByName("tips_4", "tb5")) t->setVisible(true);
            } else {
                engine::logError("EnterItemNode: the tip \"tips_4\" cannot be opened");
            }
            return;
        }
        _picked = true;
        data->setNewSaveData(NEW_SAVE_SHOW_SECONDARY_GOLD, c - p);
    }
    refreshEnterItemGroup();
}

void EnterItemNode::setColourSource(std::function<int(int)> source) { colourSource() = std::move(source); }

void EnterItemNode::rememberLevelColours(int level, int colours) {
    // Level numbers below 1 are ignored, because coloursFromFile does not accept them as a cache
    // hit.
    if (level < 1) return;
    cachedLevel = level;
    cachedColours = colours;
}

int EnterItemNode::playingLevelColours() {
    const int level = LevelManager::getInstance()->playingLevel;
    // An installed source is asked on every call and bypasses both the file and the cache.
    if (colourSource()) return colourSource()(level);
    return coloursFromFile(level);
}

void EnterItemNode::addEnterItemType() {
    if (!_picked) return;
    // A level without a readable file (or without colours) queues nothing rather than draw from an
    // empty range.
    const int k = playingLevelColours();
    if (k < 1) {
        engine::logError("EnterItemNode: level %d has no colours; the pre-level booster is not queued",
                         LevelManager::getInstance()->playingLevel);
        return;
    }
    // The drawn colour is an offset from the first id of a bomb or line family, so those ids must
    // lie in a row by colour. The colour bomb ignores it.
    const int c = gamerand::uniform(k);
    CandyAndTargetID piece = kNoPiece;
    switch (_kind) {
        case GAME_PROPS_PRE_COLORBOMB: piece = kColorBomb; break;
        case GAME_PROPS_PRE_BOMB: piece = kBombFirst + c; break;
        case GAME_PROPS_PRE_LINE: piece = (gamerand::uniform(2) == 1 ? kHorizontalFirst : kVerticalFirst) + c; break;
        default: return;
    }
    LevelManager* levels = LevelManager::getInstance();
    levels->addToFlyPropVec(piece, false);
    // Without this flag balanceEnterItem returns before it looks at the queue.
    levels->boostersQueued = true;
}

// Draws the kind first, then the direction if it is a line piece. It only returns the id and
// queues nothing.
CandyAndTargetID EnterItemNode::randEnterItem() {
    const int k = playingLevelColours();
    if (k < 1) return kNoPiece;
    const int c = gamerand::uniform(k);
    switch (gamerand::uniform(3)) {
        case 0: return (gamerand::uniform(2) == 1 ? kHorizontalFirst : kVerticalFirst) + c;
        case 1: return kBombFirst + c;
        default: return kColorBomb;
    }
}

GamePropsType EnterItemNode::kindOfPiece(CandyAndTargetID piece) {
    // One range covers both line directions, so the vertical ids must come before the horizontal
    // ones, and an id between the two families would count as a line piece too.
    if (piece >= kVerticalFirst && piece <= kHorizontalLast) return GAME_PROPS_PRE_LINE;
    if (piece >= kBombFirst && piece <= kBombLast) return GAME_PROPS_PRE_BOMB;
    if (piece == kColorBomb) return GAME_PROPS_PRE_COLORBOMB;
    return GAME_PROPS_NONE;
}

void EnterItemNode::addEnterItemTypeByAD(CandyAndTargetID piece) {
    const bool line = (piece >= kVerticalFirst && piece <= kVerticalLast) ||
                      (piece >= kHorizontalFirst && piece <= kHorizontalLast);
    // An id that is no booster leaves before the flag is set, so it cannot start a settlement.
    if (!line && kindOfPiece(piece) == GAME_PROPS_NONE) return;
    LevelManager* levels = LevelManager::getInstance();
    levels->boostersQueued = true;
    levels->addToFlyPropVec(piece, true);
}

void EnterItemNode::reduceItemOrSecondaryCoin(GamePropsType kind) {
    GameData* data = GameData::getInstance();
    const int stock = data->getProp(kind);
    if (stock >= 1) {
        data->setProp(kind, stock - 1);
        return;
    }
    int price = basePrice(kind);
    // The flag alone decides the halving, since this static method knows no slot and no price
    // factor. A price of 25 becomes 12, the same as a slot with factor 0.5 shows.
    if (data->exItemDiscount) price /= 2;
    data->setNewSaveData(NEW_SAVE_SECONDARY_GOLD, -price);
}

void EnterItemNode::balanceEnterItem() {
    LevelManager* levels = LevelManager::getInstance();
    if (!levels->boostersQueued) return;
    // Cleared before the work starts, so a second call does not pay for the same queue again.
    levels->boostersQueued = false;
    // Working on copies keeps the indexes and the later empty test steady, whatever the calls in
    // the loop do to the queue.
    const std::vector<CandyAndTargetID> pieces = levels->flyPropIds;
    const std::vector<bool> granted = levels->flyPropFromVideo;
    qel::RDBehaviorData* behaviour = qel::UserBehaviorAnalyze::getInstance().getBehaviorData();
    for (size_t i = 0; i < pieces.size(); ++i) {
        // A piece with no entry in the second list counts as not granted and is paid.
        if (i < granted.size() && granted[i]) continue;
        const GamePropsType kind = kindOfPiece(pieces[i]);
        if (kind == GAME_PROPS_NONE) continue;
        static const PieceReport kReports[] = {{GAME_PROPS_PRE_LINE, "exitem1_use", "exitem01"},
                                               {GAME_PROPS_PRE_BOMB, "exitem2_use", "exitem02"},
                                               {GAME_PROPS_PRE_COLORBOMB, "exitem3_use", "exitem03"}};
        // The kinds must be consecutive in the order line, bomb, colour bomb: the line kind gives
        // index 0 and the colour bomb has to give 2.
        const PieceReport& r = kReports[kind - GAME_PROPS_PRE_LINE];
        MissionSystem::getInstance().changeMissionTypeFinish(MissionSystem::MISSION_USE_PRE_PROP,
                                                             MissionSystem::MISSION_INDEX_USE_PRE_PROP, 1);
        DcUtil::onEvent(r.event);
        DcUtil::statsLevelPopCount(levels->playingLevel, r.popName, 1);
        // Stock is read again for each piece: with two bombs queued and one in the bag, the first
        // takes the bag's bomb and the second costs currency.
        reduceItemOrSecondaryCoin(kind);
        if (behaviour) behaviour->addTrait(qel::RDGameTrait::BoostersUsed, 1);
    }
    // This also runs when every piece came from a video. The discount flag may fall only here,
    // after the loop, because each payment in it reads the flag.
    if (!pieces.empty()) {
        GameData* data = GameData::getInstance();
        data->setNewSaveData(NEW_SAVE_SHOW_SECONDARY_GOLD, -1);
        data->exItemDiscount = false;
        if (behaviour) behaviour->save(qel::SaveType::Behavior);
        PlayerClassify::getInstance().StartCheckEventByType(4, -1);
    }
    levels->flyPropIds.clear();
    levels->flyPropFromVideo.clear();
}
