/*
 * Fills the two booster shops from a booster record and runs their coin purchases. Each
 * initWithPropType stores the kind, looks the record up, sets the labels and animations and ties
 * the buy buttons to a price, an item and a count. The buttons meet in the shared buyProp, which
 * charges for kind_, so the kind has to be set before a button is wired. A completed purchase goes
 * on to the reward pop-up and the form's out action; a refused one leaves the form open.
 */
#include "shop/UIFormPropShop.h"

#include "data/analytics/GameInfoStats.h"
#include "data/player/GameData.h"
#include "data/player/SaveText.h"
#include "data/rundata/RDPropData.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "shop/PaymentLogic.h"
#include "shop/ShopFormTools.h"
#include "ui/CommonTools.h"
#include "ui/MoneyShowNode.h"
#include "ui/SharedUI.h"

namespace qel {

namespace {

using shopforms::onTap;
using shopforms::setText;

}  // namespace

// ---- shared ---------------------------------------------------------------------------------------

const Prop* UIFormPropShopBase::propOf(GamePropsType kind) {
    // A missing table and an unknown kind both end as null with one log line; the callers then
    // leave the form unfilled and its buy buttons unwired.
    auto* props = RunDataManager::getInstance().getTable<RDPropData>(RunDataManager::PROP);
    const Prop* p = props ? props->getPropByType(kind) : nullptr;
    if (!p) engine::logError("booster shop: no booster record of kind %d", static_cast<int>(kind));
    return p;
}

void UIFormPropShopBase::putAnimation(const char* holder, const fw::AnimationID& id) {
    if (!id.isValid()) return;
    fw::UIBase* box = findChildByName(getFormName(), holder);
    if (!box) return;
    // The settings are changed on a copy, so the record's own animation id stays as loaded.
    fw::AnimationID a = id;
    a.sequenceID = 0;
    a.selfUpdate = true;
    a.playState = fw::ANI_PLAY_LOOP;
    a.playType = fw::ANI_PLAY_FORWARD;
    if (fw::AniPlayer* p = fw::AniPlayer::create(a)) {
        const engine::Size s = box->getContentSize();
        // Centres the player in its holder: a box of 100 by 60 puts it at (50, 30).
        p->setPosition(engine::Vec2(s.width / 2, s.height / 2));
        box->addChild(p);
    }
}

void UIFormPropShopBase::putCoinCounter() {
    fw::UIBase* slot = findChildByName(getFormName(), "or26");
    if (!slot) return;
    if (MoneyShowNode* counter = MoneyShowNode::create(0, 0, false)) slot->addChild(counter);
}

bool UIFormPropShopBase::buyProp(int price, ItemType item, int count) {
    GameData* gd = GameData::getInstance();
    bool bought = false;
    if (price < 0) {
        // A price below zero would pay the player for the boosters.
        engine::logError("booster shop: booster %d has the price %d; not sold", static_cast<int>(kind_), price);
    } else {
        // The coins taken and the boosters added reach the disk together.
        savetext::CommitScope one;
        // A price of 0 still gets here. The boosters are added only if GameData took the price, so
        // a refusal changes no stock.
        bought = gd->buyProp(kind_, price, 0);
        if (bought) gd->setHaving(item, count, false);
        one.done();
    }
    // Both refusals, the negative price and the failed charge, come through here and skip the out
    // action.
    if (!bought) {
        PaymentLogic::getInstance().popGiftBeforeShop();
        return false;
    }
    // rewardClosed() is evaluated now, while the form still exists; the pop-up keeps only the
    // function it returned.
    CommonTools::get().sharedUI().showRewards({RewardInfo{item, count, false}}, rewardClosed());
    runOutAction();
    return true;
}

void UIFormPropShopBase::onExit() {
    fw::UICustomBase::onExit();
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName("ClosePopUpForm", true);
}

// ---- "itemshop_1" ---------------------------------------------------------------------------------

UIFormPropShop::UIFormPropShop(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {}
UIFormPropShop::~UIFormPropShop() = default;

void UIFormPropShop::initWithPropType(GamePropsType kind) {
    // Set ahead of the lookup, so propType() answers with the requested kind even when no record
    // is found.
    kind_ = kind;
    const Prop* p = propOf(kind);
    if (!p) return;
    putAnimation("tb23", p->nameAnimation);
    putAnimation("tb24", p->nameAnimation);
    putAnimation("tb2", p->titleAnimation);
    setText(this, "tb7", p->description);
    setText(this, "tb3", std::to_string(p->price1));
    setText(this, "tb4", std::to_string(p->price2));
    // Both handlers carry their own copy of the record, so a later tap does not depend on the
    // table's pointer.
    const Prop record = *p;
    onTap(this, "bt2", [this, record] {
        // The kind is read before buyProp, because a purchase runs the form's out action and the
        // statistics call comes after it.
        const GamePropsType kind = kind_;
        buyProp(record.price1, static_cast<ItemType>(record.goodsItem), record.amount1);
        GameInfoStats::getInstance().statsBuyItem(kind, record.amount1);
    });
    onTap(this, "bt3", [this, record] {
        const GamePropsType kind = kind_;
        buyProp(record.price2, static_cast<ItemType>(record.goodsItem), record.amount2);
        GameInfoStats::getInstance().statsBuyItem(kind, record.amount2);
    });
    putCoinCounter();
}

void UIFormPropShop::UM_staticis_byPropsType(GamePropsType kind, int count) {
    GameInfoStats::getInstance().statsBuyItem(kind, count);
}

// ---- "lucky_shop" ---------------------------------------------------------------------------------

UIFormPropShop_Lucky::UIFormPropShop_Lucky(fw::CustomControlCreateFuncParameters&& params)
    : CreateSimpleT(std::move(params)) {
    kind_ = GAME_PROPS_NONE;
}

UIFormPropShop_Lucky::~UIFormPropShop_Lucky() = default;

// Both runs of kinds map by a fixed shift: a kind of value n becomes item n + 1 in the first run
// and n + 5 in the second. This holds only while both enums keep the same order within each run,
// so a booster inserted in one needs its match in the other.
ItemType UIFormPropShop_Lucky::itemOfKind(GamePropsType kind) {
    if (kind >= GAME_PROPS_HAMMER && kind <= GAME_PROPS_EXCHANGE) return static_cast<ItemType>(kind + 1);
    if (kind >= GAME_PROPS_PRE_LINE && kind <= GAME_PROPS_PRE_COLORBOMB) return static_cast<ItemType>(kind + 5);
    return static_cast<ItemType>(17);
}

void UIFormPropShop_Lucky::initWithPropType(GamePropsType kind) {
    kind_ = kind;
    const Prop* p = propOf(kind);
    if (!p) return;
    putAnimation("tb38", p->nameAnimation);
    putAnimation("tb2", p->titleAnimation);
    setText(this, "tb4", std::to_string(p->value12));
    // The same value12 is shown in "tb4" and charged on the tap, so label and charge cannot
    // differ.
    const int price = p->value12;
    onTap(this, "bt3", [this, price] {
        const GamePropsType kind = kind_;
        buyProp(price, itemOfKind(kind), kLuckyCount);
        GameInfoStats::getInstance().statsBuyItem(kind, kLuckyCount);
    });
    if (fw::UIBase* holder = findChildByName(getFormName(), "or9")) CommonTools::changeAniAction(holder, kind);
    putCoinCounter();
    onTap(this, "bt1", [] { fw::UIManager::getInstance().callUIRefreshFunctionsWithName("RefreshForGamelayer", true); });
}

std::function<void()> UIFormPropShop_Lucky::rewardClosed() {
    // Captures nothing of the form, since the reward pop-up can close after the shop has left.
    return [] { fw::UIManager::getInstance().callUIRefreshFunctionsWithName("RefreshForGamelayer", true); };
}

}  // namespace qel
