/*
 * Builds the shop list from the catalogue and the current sale flags, and builds it anew after a
 * purchase or when the player asks for all rows. refreshListView is the centre: it renews the
 * registrations, empties the list and its bookkeeping, then adds rows through makeRow, addRow and
 * the fill methods. A place is an index into products_, so it means something only within the
 * build that read the catalogue. The row methods share fadeDelay_, so the order of their calls
 * sets both the position and the fade-in time of a row. Purchase results return to payCallback,
 * which queues the next build instead of running it at once.
 */
#include "shop/UIFormShop.h"

#include "data/analytics/GameInfoStats.h"
#include "data/analytics/PlayerClassify.h"
#include "data/player/GameData.h"
#include "data/rundata/RDShopData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/ActionColor.h"
#include "engine/actions/ActionCompose.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "qelCore/ui/widgets/UIListView.h"
#include "shop/ADs.h"
#include "shop/ShopFormTools.h"
#include "shop/ShopServices.h"
#include "ui/CommonTools.h"
#include "ui/MoneyShowNode.h"
#include "ui/RewardFormat.h"

namespace qel {

namespace {
constexpr const char* kGiftRow = "shoplist_1";
constexpr const char* kCoinRow = "shoplist_2";
constexpr const char* kShowAllRow = "shoplist_3";

// An element the layout lacks is skipped silently, so a row may go without any of its labels.
void setText(fw::UIBase* row, const char* layout, const char* element, const std::string& text) {
    if (auto* l = row->findChildByName<fw::UILabelBase>(layout, element)) l->setString(text);
}

void setShown(fw::UIBase* row, const char* layout, const char* element, bool shown) {
    if (fw::UIBase* e = row->findChildByName(layout, element)) e->setVisible(shown);
}

// Both conditions are needed: once ads are off, the mark disappears from every row at its next
// build.
bool noAdsMark(const PaymentLogic::PayConfig& cfg) { return ADs::getInstance().isAdsDisplay() && cfg.removesAds; }
}  // namespace

UIFormShop_New::UIFormShop_New(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initViewUI();
}

UIFormShop_New::~UIFormShop_New() = default;

void UIFormShop_New::initViewUI() {
    // The coin counter in its slot, without its shop button (this is the shop).
    if (fw::UIBase* slot = findChildByName(getFormName(), "or6")) {
        if (MoneyShowNode* counter = MoneyShowNode::create(0, 0, false)) {
            counter->setPosition(slot->getContentSize().width / 2, slot->getContentSize().height / 2);
            slot->addChild(counter);
        }
    }
    refreshListView(false);
}

bool UIFormShop_New::enabledAt(int place) const { return PaymentLogic::getInstance().isPayIDEnable(idAt(place)); }

// The order is the priority: with place 0 sold and 2 and 3 on sale, the answer is 2. Place 1 is
// never a candidate, and -1 means that none of the three is on sale.
int UIFormShop_New::collapsedCandidate() const {
    for (int place : {0, 2, 3})
        if (hasPlace(place) && enabledAt(place)) return place;
    return -1;
}

void UIFormShop_New::refreshListView(bool showAll) {
    // The registrations of the last build go with it (one per owner and event: a new build brings its own).
    registerPurchases();
    // Without the list the build stops here, but the purchase callbacks above are already in
    // place, so results are still answered.
    list_ = findChildByName<fw::UIListView>(getFormName(), "tb2");
    if (!list_) return;
    // Emptied as a list without a pool (items and their wrappers).
    list_->setUseItemPoolMode(false, false, 0, 0, nullptr, nullptr, 0);
    // These go together with the list: rows_ keeps plain pointers to rows that have just been
    // taken out.
    rows_.clear();
    rowPayIds_.clear();
    shownProducts_.clear();
    products_ = PaymentLogic::getInstance().getPayConfigInShop();
    // Each build starts its fade-in from zero; otherwise the first row would wait for the sum of
    // the previous build's steps.
    fadeDelay_ = 0.f;
    // kLastPlace is an index, so a full catalogue has at least kLastPlace + 1 products; a size
    // equal to it is already one short.
    if (products_.size() <= static_cast<size_t>(kLastPlace))
        engine::logWarning("shop: the catalogue lists %zu shop products; the places it lacks stay empty", products_.size());

    // A gap of 20 ahead of the first row. It is a list item but not in rows_, so list positions
    // run one ahead of rows_.
    if (engine::Node* spacer = engine::Node::create()) {
        spacer->setContentSize(engine::Size(200, 20));
        list_->pushBackCustomItem(spacer);
    }
    if (showAll) {
        // The full list drops products that are off sale, except the super and value gifts, which
        // stay as sold-out rows.
        for (int place = 0; hasPlace(place); ++place) {
            const PAY_ID id = idAt(place);
            if (enabledAt(place)) {
                if (place < kGiftPlaces) showBigGiftPayment(place, -1);
                else shouNormalPayment(place);
            } else if (id == PAY_ID_SUPER_GIFT) {
                showBigGiftPayment(place, kSoldOutLookSuperGift);
            } else if (id == PAY_ID_VALUE_GIFT) {
                showBigGiftPayment(place, kSoldOutLookValueGift);
            }
        }
    } else {
        PaymentLogic& pl = PaymentLogic::getInstance();
        const bool on105 = pl.isPayIDEnable(PAY_ID_FIRST_SUPER_GIFT);
        const bool on104 = pl.isPayIDEnable(PAY_ID_FIRST_VALUE_GIFT);
        auto candidateRow = [this] {
            const int c = collapsedCandidate();
            if (c < 0) return;
            shownProducts_.push_back(idAt(c));
            showBigGiftPayment(c, -1);
        };
        // The collapsed list depends on the first-purchase products. With both on sale the
        // candidate leads; with 105 alone its row leads.
        if (on105 && on104) {
            candidateRow();
            // The step delays the row after this one, not this one. In the branch below, 105
            // starts at 0 and the candidate at 0.3 s.
            showFirstPurchasePayment(0.1f);
        } else if (on105) {
            showFirstPurchasePayment(0.3f);
            candidateRow();
        } else {
            // Also taken when only 104 is on sale, since this list has no row for 104. Sold-out
            // gifts are counted as shown products too.
            for (int place : {2, 3}) {
                if (!hasPlace(place)) continue;
                const PAY_ID id = idAt(place);
                if (enabledAt(place)) {
                    shownProducts_.push_back(id);
                    showBigGiftPayment(place, -1);
                } else if (id == PAY_ID_VALUE_GIFT || id == PAY_ID_SUPER_GIFT) {
                    shownProducts_.push_back(id);
                    showBigGiftPayment(place, id == PAY_ID_VALUE_GIFT ? kSoldOutLookValueGift : kSoldOutLookSuperGift);
                }
            }
        }
        // A candidate and the 105 row make two, so places 4 and 5 follow and bring the products to
        // four where the catalogue has them.
        if (shownProducts_.size() < 3) {
            for (int place : {4, 5}) {
                if (!hasPlace(place)) continue;
                shownProducts_.push_back(idAt(place));
                shouNormalPayment(place);
            }
        }
        if (fw::UIBase* row = makeRow(kShowAllRow, "or1")) {
            if (auto* b = row->findChildByName(kShowAllRow, "bt1")) {
                std::weak_ptr<fw::NullClass> alive = lifeToken();
                b->setTouchEndCallback([this, alive](fw::UIBase*) {
                    // Never inside the touch: the list is rebuilt on the next turn.
                    engine::runOnMainThread([this, alive] {
                        // The shop can close between the tap and this turn, so the token is tested
                        // here and not at the tap.
                        if (alive.expired()) return;
                        refreshListView(true);
                        // Remembered for payCallback, so that a purchase made in the full list
                        // does not fold it up again.
                        isShowAll_ = true;
                    });
                });
            }
            // No product stands behind this row; the -1 keeps rowPayIds_ as long as rows_.
            addRow(row, 0.f, -1);
        }
    }
}

fw::UIBase* UIFormShop_New::makeRow(const char* layout, const char* control) {
    // A null result is logged here, and callers must leave before addRow, which uses the row
    // unchecked.
    fw::UIBase* row = fw::UIManager::getInstance().createUIControlByName(layout, control, true);
    if (!row) {
        engine::logError("shop: the row control %s of \"%s\" is missing", control, layout);
        return nullptr;
    }
    row->setVisible(true);
    row->setPosition(0, 0);
    return row;
}

void UIFormShop_New::addRow(fw::UIBase* row, float fadeStep, int payId) {
    // The fade acts on the row alone, so its opacity has to cascade for the pictures and labels to
    // fade with it.
    row->setCascadeColorAndOpacityEnabled(true);
    row->setOpacity(0);
    // The delay is read before the step is added: with equal steps s, rows start at 0, s and 2s.
    row->runAction(engine::Sequence::create({engine::DelayTime::create(fadeDelay_), engine::FadeIn::create(kRowFadeSeconds)}));
    fadeDelay_ += fadeStep;
    // In a plain holder: the list keeps it as an item only (not among its elements), so emptying the list
    // at the next build leaves nothing behind that points at it.
    engine::Node* holder = engine::Node::create();
    const engine::Size size = row->getContentSize();
    // A plain node has no size of its own, and the list needs the row's size to place the item.
    holder->setContentSize(size);
    holder->setCascadeOpacityEnabled(true);
    holder->addChild(row);
    const engine::Vec2 origin = fw::UIBase::anchorOffset(row->getAnchorType(), size);
    // Cancels the offset of the row's anchor so that the row covers its holder: an offset of (-50,
    // -20) puts it at (50, 20).
    row->setPosition(-origin.x, -origin.y);
    list_->pushBackCustomItem(holder);
    // Both vectors grow together, so one index gives a row and its pay id.
    rows_.push_back(row);
    rowPayIds_.push_back(payId);
}

void UIFormShop_New::fillGiftRow(fw::UIBase* row, const PaymentLogic::PayConfig& cfg, int animationAction, bool soldOut) {
    const PAY_ID id = static_cast<PAY_ID>(cfg.payId);
    if (fw::UIBase* picture = row->findChildByName(kGiftRow, "or2")) {
        picture->setVisible(true);
        CommonTools::changeAniAction(picture, animationAction);
    }
    setShown(row, kGiftRow, "or4", noAdsMark(cfg));
    setText(row, kGiftRow, "tb1", PaymentLogic::getInstance().getPayIDPrice(id));
    setText(row, kGiftRow, "tb2", PaymentLogic::getInstance().getPayIDOriginalPrice(id));
    // A sold-out gift keeps its picture and prices; only "or5" is hidden and touch on the button
    // is switched off.
    if (soldOut) {
        setShown(row, kGiftRow, "or5", false);
        if (fw::UIBase* b = row->findChildByName(kGiftRow, "bt1")) b->setEnableUserTouch(false);
    }
    wireBuyButton(row, kGiftRow, id);
}

void UIFormShop_New::showBigGiftPayment(int place, int look) {
    if (!hasPlace(place) || !list_) return;
    fw::UIBase* row = makeRow(kGiftRow, "or1");
    if (!row) return;
    addRow(row, kRowFadeStep, idAt(place));
    // A look of -1 means on sale, and the picture follows the place: place 2 gives action 2 +
    // kGiftLookBase. Any other look is used as it is and marks the row sold out.
    fillGiftRow(row, products_[place], look == -1 ? place + kGiftLookBase : look, look != -1);
}

void UIFormShop_New::showFirstPurchasePayment(float fadeStep) {
    // 105 is looked up by pay id and not by place, so this row does not depend on where, or
    // whether, the shop catalogue lists it.
    const PaymentLogic::PayConfig cfg = PaymentLogic::getInstance().getPayConfig(PAY_ID_FIRST_SUPER_GIFT);
    if (cfg.payId == -1 || !list_) return;  // no catalogue row: nothing to sell
    fw::UIBase* row = makeRow(kGiftRow, "or1");
    if (!row) return;
    addRow(row, fadeStep, PAY_ID_FIRST_SUPER_GIFT);
    fillGiftRow(row, cfg, kFirstPurchaseLook, false);
    // Counted only once the row exists, so a missing row control does not use up a product in the
    // collapsed list.
    shownProducts_.push_back(PAY_ID_FIRST_SUPER_GIFT);
}

void UIFormShop_New::shouNormalPayment(int place) {
    if (!hasPlace(place) || !list_) return;
    fw::UIBase* row = makeRow(kCoinRow, "or3");
    if (!row) return;
    const PaymentLogic::PayConfig& cfg = products_[place];
    const PAY_ID id = idAt(place);
    addRow(row, kRowFadeStep, id);
    // The first gold entry supplies the number and the loop stops; a product without gold leaves
    // the layout's own text.
    for (const RewardInfo& g : cfg.goods) {
        if (g.type == ITEM_GOLD) {
            setText(row, kCoinRow, "tb1", std::to_string(g.count));
            break;
        }
    }
    for (const RewardInfo& g : cfg.goods) {
        if (g.type == ITEM_BOUNDLESS_POWER) {
            setText(row, kCoinRow, "tb8", formatLifeTime(g.count));
            break;
        }
    }
    if (fw::UIBase* holder = row->findChildByName(kCoinRow, "or2")) {
        // The icon comes from the shop table, whose goods are matched by pay id through value. The
        // first match ends the search, and with no match the holder stays empty.
        if (auto* shop = RunDataManager::getInstance().getTable<RDShopData>(RunDataManager::SHOP)) {
            for (const GoodsInfo& goods : shop->getGoods()) {
                if (goods.value != id) continue;
                if (fw::AniPlayer* icon = fw::AniPlayer::create(goods.icon)) {
                    icon->setPosition(holder->getContentSize().width / 2, holder->getContentSize().height / 2);
                    holder->addChild(icon);
                }
                break;
            }
        }
    }
    if (place == 4) setShown(row, kCoinRow, "or5", false);
    setShown(row, kCoinRow, "or6", noAdsMark(cfg));
    setText(row, kCoinRow, "tb2", PaymentLogic::getInstance().getPayIDPrice(id));
    wireBuyButton(row, kCoinRow, id);
}

void UIFormShop_New::wireBuyButton(fw::UIBase* row, const char* layout, PAY_ID id) {
    // The token is the shop's own, as the row is only the parent of the button.
    shopforms::wireBuyButton(row, layout, "bt1", id, lifeToken());
}

void UIFormShop_New::registerPurchases() {
    // Has to come first: it clears by owner, and the same owner registers again just below.
    ShopServices::get().forgetOwner(this);
    shopforms::bindGoldLabel(this, "tb9", kCoinRollSteps, true);
    // Every product the shop can show, answered by pay id.
    std::vector<PAY_ID> ids{PAY_ID_FIRST_SUPER_GIFT};
    // 105 is already in the list, since its row is built apart from the catalogue places.
    for (const PaymentLogic::PayConfig& c : PaymentLogic::getInstance().getPayConfigInShop())
        ids.push_back(static_cast<PAY_ID>(c.payId));
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    PaymentLogic::getInstance().registerPurchaseCallbacks(ids, this, [this, alive](int payId) {
        if (!alive.expired()) payCallback(payId);
    });
}

void UIFormShop_New::payCallback(int payId) {
    // Also read in onExit, where a purchase suppresses the free-video offer.
    hasPaid_ = true;
    GameInfoStats::getInstance().statsEvent(GameInfoStats::STATS_PAY, payId);
    CommonTools::get().getCoinEffect();
    fw::UIManager& m = fw::UIManager::getInstance();
    m.callUIRefreshFunctionsWithName("updateCoinUI", true);
    m.popUpFormByName("tips_3", false);
    PlayerClassify::getInstance().StartCheckEventByType(CLASSIFY_EVENT_PAY, payId);
    // The sale flags were cleared by the payment's result handler with the grant.
    m.callUIRefreshFunctionsWithName("UpdateMapSaleProducts", true);
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // A build replaces the very registration this callback was called from, so it waits for the
    // next turn. isShowAll_ is read at that time, not now.
    engine::runOnMainThread([this, alive] {
        if (!alive.expired()) refreshListView(isShowAll_);
    });
}

void UIFormShop_New::onExit() {
    CreateSimpleT::onExit();
    if (!showWatchADOnClose || hasPaid_) return;
    // Offered once the shop has gone, on the same screen, while free videos are on offer.
    const engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    // Captures no part of the shop, which may be gone by then. The scene pointer is only compared,
    // never followed, so it may outlive its scene.
    engine::runOnMainThread([scene] {
        if (engine::Director::getInstance().getRunningScene() != scene) return;
        if (!GameData::getInstance()->getFreeAdDisplayEnable()) return;
        fw::UIManager& m = fw::UIManager::getInstance();
        // The offer belongs to the world map: a shop closed elsewhere, such as over a level, ends
        // without it.
        if (!m.getFormByName<fw::UIBase>("map_b", 0)) return;
        m.popUpFormByName("watchad", false);
    });
}

}  // namespace qel
