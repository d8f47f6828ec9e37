/*
 * Builds the form shown when a level runs out of moves, charges for the revive the player picks,
 * and otherwise leads on to the failed form. The constructor wires it all at once: the form hands
 * one OfferToken to the offer group and the pack node, so a tap must take it and a result must
 * grant it before a revive happens. Item, free, coin and video revives end in reviveLevel; the
 * pack closes the form itself and adds its moves by a delayed action. LevelManager carries the
 * state between openings: onGiveUp counts refusals there, and choose reads that count for the next
 * offer.
 */
#include "level_screens/results/UIFormMore.h"

#include "board/play/LevelController.h"
#include "common/StartupConfig.h"
#include "data/analytics/DcUtil.h"
#include "data/analytics/GameInfoStats.h"
#include "data/analytics/PlayerClassify.h"
#include "data/analytics/RDBehaviorData.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "level_screens/battle/BattleServices.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "level_screens/results/ResultServices.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"
#include "ui/MoneyShowNode.h"

using namespace engine;

namespace qel {

namespace {
constexpr const char* kForm = UIFormMore::kFormName;
constexpr int kReviveItem = 3;        // booster kind of the revive item
constexpr int kExtraMovesPiece = 140;
constexpr int kVideoPlacement = 0;
constexpr const char* kVideoEvent = "RewardAD_ADRevival";
constexpr int kPlaceOutOfMoves = 3;    // costume place of the out-of-moves scene
constexpr float kFailFormDelay = 1.0f;
constexpr float kOutFallback = 0.5f;

// Two separate numberings share this enum: 18 and 19 go to userBehaviorStats, while 3 and 2 go to
// statsShowEvent and statsClickEvent of GameInfoStats.
enum : int {
    STATS_SHOW_REVIVE_VIDEO = 18,
    STATS_CLICK_REVIVE_VIDEO = 19,
    SHOW_COIN_REVIVAL = 3,
    CLICK_REVIVAL_VIDEO = 2,
};

// May be null, so callers test the result before they read or save a trait.
RDBehaviorData* store() { return UserBehaviorAnalyze::getInstance().getBehaviorData(); }
int playingLevel() { return LevelManager::getInstance()->playingLevel; }

// What every revive and the pack share once the level has its moves (or has them coming).
void countRevive() {
    // This count sets the next coin price of the same run and rules out a second video or free
    // revive, since choose asks for 0 revives there.
    if (LevelController* lc = runningLevel()) lc->setReviveTimes(lc->reviveTimes + 1);
    // A revive breaks the row of give-ups, so the way to the discount starts again from 0.
    LevelManager::getInstance()->continueRefusals = 0;
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName("ResetAlreadyPromptItem", true);
    if (RDBehaviorData* s = store()) {
        s->addTrait(RDGameTrait::Revives, 1);
        s->save(SaveType::Behavior);
    }
    PlayerClassify::getInstance().StartCheckEventByType(CLASSIFY_EVENT_REVIVE, -1);
}
}  // namespace

// Works through singletons and the running level alone, so a handler inside the form can call it
// although the form is removed at its end. With addMovesNow false the moves are left to the
// caller. When no level runs, the moves are skipped but the revive is still counted and the form
// still closes.
void reviveLevel(bool addMovesNow) {
    if (LevelController* lc = runningLevel()) lc->resetMovesTink();
    if (addMovesNow) {
        if (GamePlayLayer* layer = runningLayer())
            layer->useProps({CandyAndTargetID(kExtraMovesPiece)}, UIFormMore::kReviveMoves, 0);
    }
    countRevive();
    fw::UIManager::getInstance().removePopUpFormByName(kForm);
}

// ---- the form ----

UIFormMore::UIFormMore(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    _warnNoEnergy = true;
    PlayerClassify::getInstance().addPopMore5FormCountTotal();
    initUI();
}

UIFormMore::~UIFormMore() = default;

// Runs from the constructor. The offer group has to be made before the labels below, because its
// choice decides which of them show.
void UIFormMore::initUI() {
    GameInfoStats::getInstance().statsShowEvent(SHOW_COIN_REVIVAL);
    resultServices().changeClothAnimation(kPlaceOutOfMoves, this, "or4");
    // The callbacks hold a weak token beside the raw this and test it first, so a late call after
    // the form has died does nothing.
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    if (fw::UIBase* giveUp = findChildByName(kForm, "bt1")) {
        giveUp->setTouchEndCallback([this, alive](fw::UIBase*) {
            if (!alive.expired()) onGiveUp();
        });
    }
    // Stays 1 when the layout has no holder or the group cannot be made, which gives the same
    // labels as an offer without video.
    int kind = 1;
    if (fw::UIBase* holder = findChildByName(kForm, "or30")) {
        if (ReviveBtnGroup* group = ReviveBtnGroup::create(token_)) {
            holder->addChild(group);
            kind = group->offerKind();
        }
    }
    const int stock = GameData::getInstance()->getProp(GamePropsType(kReviveItem));
    setLabel(this, kForm, "tb24", std::to_string(stock));
    // The stock mark follows the rule by which choose offers the item: with 2 items and no free
    // revive today it shows, with 2 items and a free revive it stays hidden.
    setShown(this, kForm, "or36", stock > 0 && kind == 1 && !freeReviveToday());
    setShown(this, kForm, "or35", kind == 1);
    setShown(this, kForm, "or5", kind == 2);
    if (fw::UIBase* holder = findChildByName(kForm, "or13")) {
        // The holder is also passed as owner, so the purchase callback is registered on it and not
        // on the pack's own control.
        if (ReviveGiftNode* gift = ReviveGiftNode::create(holder, token_)) holder->addChild(gift);
    }
    if (fw::UIBase* holder = findChildByName(kForm, "or16")) {
        if (MoneyShowNode* money = MoneyShowNode::create(0, 0, false)) holder->addChild(money);
    }
}

// Handles the give-up tap in a fixed order: warn about energy, refuse while an offer is pending,
// then close the form, record the loss, count the refusal and schedule the failed form. The early
// returns come before anything is recorded, so a refused tap leaves no trace in the statistics.
void UIFormMore::onGiveUp() {
    // A second tap during the out action would otherwise count two refusals and schedule two
    // failed forms.
    if (gaveUp_) return;
    GameData* data = GameData::getInstance();
    fw::UIBase* tip = findChildByName(kForm, "or34");
    if (!data->isBoundlessPower && data->towerPower <= 0 && _warnNoEnergy) {
        // With no energy left the first tap only says so.
        _warnNoEnergy = false;
        // The flag has already dropped, so even a layout without this tip lets the second tap
        // through.
        if (tip) {
            tip->stopAllActions();
            tip->runAction(Sequence::create({Show::create(), FadeIn::create(0.1f), DelayTime::create(2.0f),
                                             FadeOut::create(0.3f)}));
        }
        return;
    }
    if (token_->pending()) return;  // a video or purchase of this form is on its way
    // Set after the pending test: set earlier, a tap during a video would lock give-up for the
    // rest of this form's life.
    gaveUp_ = true;
    if (tip) {
        tip->stopAllActions();
        tip->setVisible(false);
    }
    runOutAction();
    // A layout whose out action does not take the form away still lets it go.
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // The timer sits on the scene, so it does not depend on the form. If the out action has
    // already removed the form, the expired token keeps this from removing a newer form of the
    // same name.
    if (Scene* scene = Director::getInstance().getRunningScene()) {
        scene->runAction(Sequence::create({DelayTime::create(kOutFallback), CallFunc::create([alive] {
                                               if (!alive.expired())
                                                   fw::UIManager::getInstance().removePopUpFormByName(kForm);
                                           })}));
    }
    auto& uba = UserBehaviorAnalyze::getInstance();
    uba.recordWinOrLoseBehavior(false, false);
    uba.recordContinuousWinOrLoseBehavior(false, false);
    LevelController* lc = runningLevel();
    DcUtil::statsLevelLoseData(playingLevel(), lc ? lc->getLoseTargetCount() : 0);
    LevelManager* lm = LevelManager::getInstance();
    // A reference into the map, so clearing it below changes the stored flag. choose sets it when
    // it shows the discount, and turning that offer down does not count as a refusal. Example: two
    // give-ups bring the count to 2, the next opening may show the discount and puts the count
    // back to 0, and giving up there leaves it at 0, so two more refusals are needed.
    bool& discountShown = lm->varMap[LevelManager::VAR_BOOL_CONTINUE_SELF_OPENED];
    if (discountShown) {
        discountShown = false;
    } else {
        lm->continueRefusals += 1;
    }
    battleServices().showADsForPass(false, true);
    if (GamePlayLayer* layer = runningLayer()) {
        // This token belongs to the level layer, not to the form, which is expected to be gone
        // when the delay ends. If the level is left within that second, no failed form opens.
        std::weak_ptr<void> alive = layer->lifeToken();
        layer->runAction(Sequence::create({DelayTime::create(kFailFormDelay), CallFunc::create([alive] {
                                               if (alive.expired()) return;
                                               if (!fw::UIManager::getInstance().popUpFormByName("retry_1", false))
                                                   engine::logError("more_5: the failed form \"retry_1\" cannot be made");
                                           })}));
    }
}

// Moves the target forms of the level layer into this row instead of building new ones, so they
// leave their former parent.
void UIFormMore::disPlayTargetUI() {
    GamePlayLayer* layer = runningLayer();
    fw::UIBase* row = findChildByName(kForm, "tb3");
    if (!layer || !row || !layer->levelController) return;
    const std::vector<fw::UIBase*> forms = layer->getTargetItemForms();
    for (size_t i = 0; i < forms.size(); ++i) {
        fw::UIBase* f = forms[i];
        if (!f) continue;
        f->removeFromParent();
        row->addChild(f, 0, int(i));
        setShown(f, f->getFormName(), "or3", false);
        // Exactly two targets are pushed apart, 60 to each side: two forms at x 0 end at -60 and
        // 60. Other counts keep their positions. A null entry is skipped but still counts in the
        // size.
        if (forms.size() == 2) f->setPositionX(f->getPositionX() + (i == 0 ? -60.f : 60.f));
    }
}

// ---- the continue offer ----

ReviveBtnGroup* ReviveBtnGroup::create(std::shared_ptr<OfferToken> token) {
    // The handlers use token_ without a null test, so a group made on its own gets a fresh token
    // here.
    return engine::createNode<ReviveBtnGroup>(token ? token : std::make_shared<OfferToken>());
}

bool ReviveBtnGroup::init(std::shared_ptr<OfferToken> token) {
    if (!Node::init()) return false;
    token_ = std::move(token);
    // The qualifier is needed: inside the class the plain name means the member getter, which
    // would just return the field's initial false.
    _freeReviveToday = qel::freeReviveToday();
    choose();
    return true;
}

// Picks one offer, adds its control and wires its buttons; the first matching branch wins. A free
// revive today makes it pass over an item in stock, yet the discount is tested before the free
// revive. The choice is made once per group, so later changes of stock or coins do not alter the
// offer on screen.
void ReviveBtnGroup::choose() {
    ResultServices& svc = resultServices();
    const int stock = GameData::getInstance()->getProp(GamePropsType(kReviveItem));
    const bool free = _freeReviveToday;
    LevelController* lc = runningLevel();
    const int revives = lc ? lc->reviveTimes : 0;
    LevelManager* lm = LevelManager::getInstance();
    RDBehaviorData* s = store();
    // Price by revives already made in this run: the first costs 100, the second 150, the third
    // and later ones 200.
    auto coinsFor = [](int r) { return r == 0 ? 100 : r == 1 ? 150 : 200; };
    if (stock >= 1 && !free) {
        _offerControl = addControl(this, kForm, "or32");
        registerReviveByItem();
    } else if (lm->continueRefusals > 1 && (!s || s->traitBool(RDGameTrait::DiscountReviveToday))) {
        // Tells onGiveUp that this opening showed the discount. The count is cleared on showing,
        // not on paying, so the next opening does not offer it again straight away.
        lm->varMap[LevelManager::VAR_BOOL_CONTINUE_SELF_OPENED] = true;
        lm->continueRefusals = 0;
        _offerControl = addControl(this, kForm, "or26");
        registerReviveByDiscount();
    } else if (free) {
        // The free offer needs both a run without revives and a rewarded video on hand; if either
        // is lacking, the coin offer takes its place and the free revive is not used up.
        if (revives == 0 && svc.hasRewardAd()) {
            _offerControl = addControl(this, kForm, "or28");
            registerReviveByFree();
        } else {
            _offerControl = addControl(this, kForm, "or29");
            registerReviveByCoin(coinsFor(revives));
        }
    } else {
        const auto& uba = UserBehaviorAnalyze::getInstance();
        // The video needs a first revive, its switch on, a threshold not above the level's target
        // value, and an ad on hand. With a threshold of 60, a value of 45 gives coins and 60 gives
        // the video. Without a running controller the value counts as 0.
        const bool video = revives == 0 && uba.getIsShow(CONTROL_REVIVAL_SHOWVIDEO) &&
                           uba.getValueDouble(CONTROL_REVIVAL_SHOWVIDEO_PERCENT) <=
                               double(lc ? lc->getTargetCountPersent() : 0.f) &&
                           svc.hasRewardAd();
        if (video) {
            // The one branch that changes the kind from 1; initUI reads it to swap "or35" for
            // "or5".
            _offerKind = 2;
            _offerControl = addControl(this, kForm, "or27");
            regiterReviveByAd(kVideoCoinPrice);
        } else {
            _offerControl = addControl(this, kForm, "or29");
            registerReviveByCoin(coinsFor(revives));
        }
    }
}

// Searches the chosen offer's control alone, and gives null when that control is missing, so the
// callers test the result.
fw::UIBase* ReviveBtnGroup::button(const char* name) const {
    return _offerControl ? _offerControl->findChildByName(kForm, name) : nullptr;
}

// Lists the buttons of all the offer layouts; names that the current control does not have are
// skipped.
void ReviveBtnGroup::setButtonsTouch(bool on) {
    for (const char* name : {"bt10", "bt2", "bt9", "bt6", "bt5", "bt8"})
        if (fw::UIBase* b = button(name)) b->setEnableUserTouch(on);
}

void ReviveBtnGroup::registerReviveByItem() {
    offer_ = OFFER_ITEM;
    fw::UIBase* b = button("bt10");
    if (!b) return;
    std::weak_ptr<char> alive = life_;
    b->setTouchEndCallback([this, alive](fw::UIBase*) {
        // Nothing is awaited here, so the token is taken and granted in one tap. If either step
        // refuses, no item is spent.
        if (alive.expired() || !token_->take() || !token_->grant()) return;
        GameData* data = GameData::getInstance();
        const GamePropsType kind = GamePropsType(kReviveItem);
        // The stock is read again at the tap rather than kept from choose, so 3 items become 2
        // even if the bag changed while the form was open.
        data->setProp(kind, data->getProp(kind) - 1);
        GameInfoStats::getInstance().statsRevive(playingLevel());
        reviveLevel(true);
    });
}

void ReviveBtnGroup::registerReviveByDiscount() {
    offer_ = OFFER_DISCOUNT;
    price_ = kDiscountPrice;
    setShown(_offerControl, kForm, "tb11", true);
    fw::UIBase* b = button("bt2");
    if (!b) return;
    std::weak_ptr<char> alive = life_;
    b->setTouchEndCallback([this, alive](fw::UIBase*) {
        if (!alive.expired()) payByCoinCallback(kDiscountPrice, true);
    });
}

void ReviveBtnGroup::registerReviveByFree() {
    offer_ = OFFER_FREE;
    fw::UIBase* b = button("bt9");
    if (!b) return;
    std::weak_ptr<char> alive = life_;
    b->setTouchEndCallback([this, alive](fw::UIBase*) {
        if (alive.expired() || !token_->take() || !token_->grant()) return;
        // Today's free revive is used up at the tap, not when the offer is shown, so giving up
        // keeps it.
        useFreeReviveToday();
        reviveLevel(true);
    });
}

void ReviveBtnGroup::registerReviveByCoin(int price) {
    offer_ = OFFER_COINS;
    price_ = price;
    setLabel(_offerControl, kForm, "tb19", std::to_string(price));
    fw::UIBase* b = button("bt8");
    if (!b) return;
    std::weak_ptr<char> alive = life_;
    b->setTouchEndCallback([this, alive, price](fw::UIBase*) {
        if (!alive.expired()) payByCoinCallback(price);
    });
}

// Wires two ways to pay on one control: the video and, beside it, coins at the given price. Both
// go through the same token, so while the video is pending the coins cannot buy a second revive.
void ReviveBtnGroup::regiterReviveByAd(int price) {
    offer_ = OFFER_VIDEO;
    price_ = price;
    if (!_offerControl) return;
    UserBehaviorAnalyze::getInstance().userBehaviorStats(STATS_SHOW_REVIVE_VIDEO);
    std::weak_ptr<char> alive = life_;
    // Registered before the button is wired, so the reward has a receiver by the time a tap can
    // ask for a video. It grants without taking, because the tap has already taken the token.
    resultServices().registerEvent(kVideoEvent, _offerControl, [this, alive] {
        if (alive.expired()) return;
        if (!token_->grant()) {
            engine::logWarning("more_5: a revive video that this offer did not wait for is ignored");
            return;
        }
        GameInfoStats::getInstance().statsEvent(GameInfoStats::STATS_AD_REVIVAL, 0);
        // The form goes first, then the moves come.
        fw::UIManager::getInstance().removePopUpFormByName(kForm);
        // The group may have gone with the form, so from here on nothing touches this.
        reviveLevel(true);
        GameInfoStats::getInstance().statsRevive(playingLevel());
    });
    setLabel(_offerControl, kForm, "tb14", std::to_string(price));
    if (fw::UIBase* video = button("bt6")) {
        video->setTouchEndCallback([this, alive](fw::UIBase*) {
            // Taking the token marks the offer as pending, which also makes onGiveUp ignore taps
            // until the video is settled.
            if (alive.expired() || !token_->take()) return;
            GameInfoStats::getInstance().statsClickEvent(CLICK_REVIVAL_VIDEO);
            UserBehaviorAnalyze::getInstance().userBehaviorStats(STATS_CLICK_REVIVE_VIDEO);
            setButtonsTouch(false);
            resultServices().showRewardADWithLoading(kVideoPlacement);
            // Follows the video by asking whether the reward is still pending; the last callback
            // gives the buttons back if the group still lives, so a video that ends without a
            // reward does not leave the form stuck.
            watchPendingOffer(this, token_, [] { return resultServices().rewardPending(kVideoPlacement); },
                              [this, alive] {
                                  if (!alive.expired()) setButtonsTouch(true);
                              });
        });
    }
    if (fw::UIBase* coins = button("bt5")) {
        coins->setTouchEndCallback([this, alive, price](fw::UIBase*) {
            if (!alive.expired()) payByCoinCallback(price);
        });
    }
}

// Shared by the discount, the plain coin offer and the coin button beside the video. The token is
// taken first, so a double tap cannot pay twice.
void ReviveBtnGroup::payByCoinCallback(int price, bool discounted) {
    if (!token_->take()) return;
    GameData* data = GameData::getInstance();
    // An exact amount is enough: 100 coins at a price of 100 leave 0, while 60 lead to the
    // purchase offer.
    if (data->gold < price) {
        // Too few coins: a purchase offer; the discount stays for a later tap.
        token_->release();
        resultServices().popGiftBeforeShop();
        return;
    }
    token_->grant();
    if (discounted) {
        // Used up only once the coins suffice. With the trait false, choose passes over the
        // discount even after two more refusals.
        if (RDBehaviorData* s = store()) {
            s->setTraitBool(RDGameTrait::DiscountReviveToday, false);
            s->save(SaveType::EveryDay);
        }
    }
    GameInfoStats::getInstance().statsRevive(playingLevel());
    GameInfoStats::getInstance().statsEvent(GameInfoStats::STATS_COIN_REVIVAL, 0);
    // The coins go before reviveLevel, which removes the form this group sits in.
    data->setGold(data->gold - price);
    reviveLevel(true);
}

// ---- the revive pack ----

ReviveGiftNode* ReviveGiftNode::create(fw::UIBase* owner, std::shared_ptr<OfferToken> token) {
    return engine::createNode<ReviveGiftNode>(owner, token ? token : std::make_shared<OfferToken>());
}

// Chooses the pack, wires its button and registers for the purchase result. A missing control
// still returns true: the node then exists but shows and sells nothing, and the rest of the form
// works as usual.
bool ReviveGiftNode::init(fw::UIBase* owner, std::shared_ptr<OfferToken> token) {
    if (!Node::init()) return false;
    token_ = std::move(token);
    ResultServices& svc = resultServices();
    // payCallback disables the pack just bought, so after a purchase of 102 the next opening
    // offers 103.
    const bool first = svc.isPayIDEnable(kRevivePack);
    payId_ = first ? kRevivePack : kSuperRevivePack;
    _offerControl = addControl(this, kForm, first ? "or9" : "or18");
    if (!_offerControl) return true;
    // Both layouts hold the same three parts under different names, so the code below can treat
    // the packs alike.
    const char* holder = first ? "or37" : "or40";
    const char* buy = first ? "bt3" : "bt4";
    const char* price = first ? "tb8" : "tb10";
    // With ads off, the first pack steps to the action after its current one, and the second goes
    // to the fixed action 12.
    if (!svc.isAdsDisplay()) {
        fw::UIBase* h = _offerControl->findChildByName(kForm, holder);
        if (first) {
            fw::AniPlayer* p = CommonTools::getAnimation(h);
            if (p && p->getPlayer()) p->getPlayer()->setActionID(p->getPlayer()->getActionID() + 1, true, 0);
        } else {
            CommonTools::changeAniAction(h, 12);
        }
    }
    if (StartupConfig::getInstance().getResolutionType() == StartupConfig::kResolution2) _offerControl->setPositionY(80.f);
    std::weak_ptr<char> alive = life_;
    const int id = payId_;
    if (fw::UIBase* b = _offerControl->findChildByName(kForm, buy)) {
        b->setEnableUserTouch(true);
        b->setTouchEndCallback([this, alive, id](fw::UIBase* self) {
            if (alive.expired() || !token_->take()) return;
            // Only the buy button is switched off here. The offer buttons of the group still take
            // touches, but the shared token refuses them while the purchase is pending.
            self->setEnableUserTouch(false);
            resultServices().pay(id);
            // An answer that never comes gives the button back after a minute; a late purchase still
            // revives (the goods are granted by the payments in any case).
            std::weak_ptr<fw::NullClass> buttonAlive = self->lifeToken();
            watchPendingOffer(this, token_, [id] { return resultServices().purchasePending(id); },
                              [self, buttonAlive, alive] {
                                  if (!alive.expired() && !buttonAlive.expired()) self->setEnableUserTouch(true);
                              }, 60.f);
        });
    }
    // Falls back to the pack's control when no owner was given, so the registration has a node to
    // belong to.
    svc.registerPurchase(id, owner ? owner : _offerControl, [this, alive, id] {
        if (!alive.expired()) payCallback(id);
    });
    setLabel(_offerControl, kForm, price, svc.payPrice(id));
    return true;
}

// Does not use reviveLevel, because the pack's moves come later through popTips, but it counts the
// revive in the same way.
void ReviveGiftNode::payCallback(int payId) {
    // Uses grantLate where the other offers use grant, since the purchase may be answered after
    // the minute that gave the button back.
    if (!token_->grantLate()) {
        engine::logWarning("more_5: a purchase of pack %d that this offer did not start revives nothing", payId);
        return;
    }
    GameInfoStats::getInstance().statsRevive(playingLevel());
    GameInfoStats::getInstance().statsEvent(GameInfoStats::STATS_PAY, payId);
    CommonTools::get().getCoinEffect();
    resultServices().setPayIDEnable(payId, false);
    // Scheduled before the form is removed. popTips is static and its timer runs on the scene, so
    // the moves still come when this node is gone.
    popTips();
    fw::UIManager::getInstance().removePopUpFormByName(kForm);
    countRevive();
}

void ReviveGiftNode::popTips() {
    // Done at once and not with the moves, so the low-moves state is already reset during the 1.5
    // s wait.
    if (LevelController* lc = runningLevel()) lc->resetMovesTink();
    fw::UIManager::getInstance().popUpFormByName("tips_3", false);
    Scene* scene = Director::getInstance().getRunningScene();
    GamePlayLayer* layer = runningLayer();
    // Without a scene or a level the tip still shows, but no moves are scheduled.
    if (!scene || !layer) return;
    std::weak_ptr<void> alive = layer->lifeToken();
    // The layer is captured as a raw pointer, which is used only after the token shows that it
    // still lives and the running instance proves to be the same one.
    scene->runAction(Sequence::create({DelayTime::create(kMovesDelay), CallFunc::create([alive, layer] {
                                           // The level that bought the moves must still run.
                                           if (alive.expired() || GamePlayLayer::_instance != layer) return;
                                           fw::SoundManager::getInstance().playSound("sounds/battle_5step_add.mp3");
                                           layer->useProps({CandyAndTargetID(kExtraMovesPiece)},
                                                           UIFormMore::kReviveMoves, 0);
                                       })}));
}

}  // namespace qel
