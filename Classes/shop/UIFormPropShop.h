#pragma once
// The booster shops of a level, for coins:
//   "itemshop_1" (UIFormPropShop)        two packs of one booster kind ("bt2" pack 1, "bt3" pack 2), each
//                                        with its count and coin price from the booster record (editor
//                                        table 3); the level screen opens it on a booster button with
//                                        none of that booster left.
//   "lucky_shop" (UIFormPropShop_Lucky)  10 boosters of one kind for the lucky price ("bt3"), offered
//                                        before a level after two lost attempts; "bt1" and the reward
//                                        pop-up's close tell the level screen ("RefreshForGamelayer").
// A purchase takes the coins and adds the boosters to the stock in one save; with too few coins (or a
// price the data gives below zero) nothing is taken or granted and the coin offers open on top. Then the
// reward pop-up shows the boosters and the shop closes; leaving, it fires "ClosePopUpForm", on which the
// level's booster buttons show their new counts.
#include <functional>

#include "data/types/RewardTypes.h"
#include "qelCore/component/editorData/AnimationID.h"
#include "qelCore/ui/UIManager.h"

namespace qel {

struct Prop;

// What the two shops share: the booster kind and the purchase.
class UIFormPropShopBase : public fw::UICustomBase {
public:
    using fw::UICustomBase::UICustomBase;
    // Takes the price and grants count of item; false (and the coin offers opened) when refused.
    bool buyProp(int price, ItemType item, int count);
    void onExit() override;
    GamePropsType propType() const { return kind_; }

protected:
    // The booster record of the kind (null outside 0..8 or without the table).
    static const Prop* propOf(GamePropsType kind);
    // An animation player of the animation into the holder element (nothing for an invalid one).
    void putAnimation(const char* holder, const fw::AnimationID& id);
    void putCoinCounter();
    // What the reward pop-up runs when it closes (the lucky offer's refresh).
    virtual std::function<void()> rewardClosed() { return nullptr; }
    GamePropsType kind_ = GAME_PROPS_NONE;
};

class UIFormPropShop : public fw::CreateSimpleT<UIFormPropShop, UIFormPropShopBase> {
public:
    static constexpr const char* kFormName = "itemshop_1";
    explicit UIFormPropShop(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormPropShop() override;
    void initWithPropType(GamePropsType kind);
    static void UM_staticis_byPropsType(GamePropsType kind, int count);
};

class UIFormPropShop_Lucky : public fw::CreateSimpleT<UIFormPropShop_Lucky, UIFormPropShopBase> {
public:
    static constexpr const char* kFormName = "lucky_shop";
    static constexpr int kLuckyCount = 10;
    explicit UIFormPropShop_Lucky(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormPropShop_Lucky() override;
    void initWithPropType(GamePropsType kind);
    // The item a booster kind is granted as (17, nothing, for no booster).
    static ItemType itemOfKind(GamePropsType kind);

protected:
    std::function<void()> rewardClosed() override;
};

}  // namespace qel
