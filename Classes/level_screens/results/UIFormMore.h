#pragma once
// "more_5" (UIFormMore): the out-of-moves form. It offers exactly one way to continue the level, chosen
// by ReviveBtnGroup in this order: a revive item from the bag, a coin revive at 20 after two give-ups,
// today's free revive, a rewarded video, then coins at 100, 150 and 200 by the revives of the run.
// Beside it ReviveGiftNode sells the revive packs 102 and then 103. Every revive adds 5 moves and closes
// the form; give-up closes it and opens the level-failed form "retry_1" 1 s later.
//
// One token per opening guards every revive: an offer takes it at its tap (the pending video or
// purchase keeps the offer buttons off), and only a result that finds it grants, so a repeated result
// never revives twice.
#include <memory>

#include "engine/core/Node.h"
#include "level_screens/results/ResultTools.h"
#include "qelCore/ui/UIManager.h"

namespace qel {

class UIFormMore : public fw::CreateSimpleT<UIFormMore, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "more_5";
    static constexpr int kReviveMoves = 5;

    explicit UIFormMore(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormMore() override;

    void initUI();
    // Give-up ("bt1").
    void onGiveUp();
    // Lays out the level's remaining targets in "tb3" (kept for the layout's target row; no screen calls it).
    void disPlayTargetUI();

    bool warnNoEnergy() const { return _warnNoEnergy; }
    std::shared_ptr<OfferToken> token() const { return token_; }

private:
    bool _warnNoEnergy = true;
    bool gaveUp_ = false;
    std::shared_ptr<OfferToken> token_ = std::make_shared<OfferToken>();
};

// The common steps of every revive: 5 more moves (now, unless the pack adds them later), the revive
// counted, the give-up counter cleared, the form removed.
void reviveLevel(bool addMovesNow);

class ReviveBtnGroup : public engine::Node {
public:
    enum Offer { OFFER_NONE, OFFER_ITEM, OFFER_DISCOUNT, OFFER_FREE, OFFER_VIDEO, OFFER_COINS };
    static constexpr int kDiscountPrice = 20;
    static constexpr int kVideoCoinPrice = 100;

    // A group sharing token with its form (a fresh one when null); null only when the node cannot be made.
    static ReviveBtnGroup* create(std::shared_ptr<OfferToken> token = nullptr);
    bool init(std::shared_ptr<OfferToken> token);

    void registerReviveByItem();
    void registerReviveByDiscount();
    void registerReviveByFree();
    void registerReviveByCoin(int price);
    void regiterReviveByAd(int price);
    void payByCoinCallback(int price, bool discounted = false);

    fw::UIBase* offerControl() const { return _offerControl; }
    int offerKind() const { return _offerKind; }
    bool freeReviveToday() const { return _freeReviveToday; }
    Offer offer() const { return offer_; }
    int price() const { return price_; }

private:
    void choose();
    fw::UIBase* button(const char* name) const;
    void setButtonsTouch(bool on);

    fw::UIBase* _offerControl = nullptr;
    bool _freeReviveToday = false;
    int32_t _offerKind = 1;
    Offer offer_ = OFFER_NONE;
    int price_ = 0;
    std::shared_ptr<OfferToken> token_;
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

class ReviveGiftNode : public engine::Node {
public:
    static constexpr int kRevivePack = 102;
    static constexpr int kSuperRevivePack = 103;
    // The pack's moves come this long after its purchase.
    static constexpr float kMovesDelay = 1.5f;

    static ReviveGiftNode* create(fw::UIBase* owner = nullptr, std::shared_ptr<OfferToken> token = nullptr);
    bool init(fw::UIBase* owner, std::shared_ptr<OfferToken> token);
    void payCallback(int payId);
    // The thank-you tip and, 1.5 s later on the running scene, the pack's moves (only while the level
    // that bought them still runs).
    static void popTips();

    fw::UIBase* offerControl() const { return _offerControl; }
    int payId() const { return payId_; }

private:
    fw::UIBase* _offerControl = nullptr;
    int payId_ = 0;
    std::shared_ptr<OfferToken> token_;
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

}  // namespace qel
