/*
 * Joins the feature, shop, map and level code to the singletons that do the work, through small
 * adapter classes that implement the interfaces this code asks for. A call on such an interface
 * lands in an adapter, which casts ids or unwraps a pop-up and then forwards to the payments, ads,
 * guide, mail or network object. The adapters hold almost no state of their own; what they read
 * and change lives in those singletons. connectAppServices runs the installers, which hand out
 * pointers to function-local statics, so it has to run before code that reaches the game through
 * these interfaces.
 */
#include "app/AppServices.h"

#include "data/player/GameData.h"
#include "features/ClothesManager.h"
#include "features/FeatureServices.h"
#include "features/MailSystem.h"
#include "features/RecallSystem.h"
#include "features/RoadGiftManager.h"
#include "features/SignInManager.h"
#include "map/HomeServices.h"
#include "features/RoadGiftForms.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "map/ScrollMap.h"
#include "map/UIFormLvButton.h"
#include "engine/base/Clock.h"
#include "level_screens/battle/BattleServices.h"
#include "level_screens/entry/EnergyTimerNode.h"
#include "level_screens/entry/EntryServices.h"
#include "level_screens/entry/UIFormStandby_B.h"
#include "features/DailyServices.h"
#include "level_screens/hud/UIFormGame.h"
#include "board/play/Board.h"
#include "board/play/LevelController.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "tutorial/GameTeachTypes.h"
#include "level_screens/results/ResultServices.h"
#include "qelCore/ui/UIManager.h"
#include "features/UIFormMailTip.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/teach/TeachManager.h"
#include "online/Network.h"
#include "shop/ADWithLoadingBtnNode.h"
#include "shop/ADs.h"
#include "shop/PaymentLogic.h"
#include "shop/UIFormRemoveAD.h"
#include "shop/ShopFormTools.h"
#include "shop/UIFormPropShop.h"
#include "shop/UIFormShop.h"
#include "app/RuntimeConfigManager.h"
#include "app/UISystem.h"
#include "tutorial/GuideManager.h"
#include "ui/CommonTools.h"
#include "ui/SharedUI.h"
#include "ui/VideoOffers.h"

namespace qel {

namespace {

// The scrolling world map under the road gift's falling chests; it holds the map while the chests fall.
class ScrollMapRoadGift : public RoadGiftMap {
public:
    // The counted reference taken here keeps the map object alive for as long as this adapter
    // exists, even if the scene lets go of it in the meantime.
    explicit ScrollMapRoadGift(ScrollMap* map) : map_(map) {}
    engine::Node* mapNode() override { return map_.get(); }
    void scrollToLevel(int level, std::function<void()> done) override { map_->scrollToLevelId(level, std::move(done)); }
    engine::Node* levelButton(int level) override { return map_->getButton(level); }
    void showChest(int level) override {
        // A level without a button on the map is passed over silently.
        if (UIFormLvButton* b = map_->getButton(level)) b->showRoadGift(true);
    }

private:
    engine::RefPtr<ScrollMap> map_;
};

// The world map of the running scene (null when it shows none).
ScrollMap* runningWorldMap(engine::Node* node, int depth = 0) {
    // The search is depth-first and the first map found wins. The start node has depth 0 and nodes
    // down to depth 6 are examined, so a map nested seven levels below the scene is not found. The
    // limit keeps the walk short on deep trees, and a null node, such as a missing running scene,
    // simply ends it.
    if (!node || depth > 6) return nullptr;
    if (auto* map = dynamic_cast<ScrollMap*>(node)) return map;
    for (engine::Node* c : node->getChildren())
        if (ScrollMap* m = runningWorldMap(c, depth + 1)) return m;
    return nullptr;
}

// The common UI tools' view of the game: the tutorial that runs, the ad bridge (its back ad after a
// back-key close) and the loading transition.
class GameUIHost : public UIHost {
public:
    int teachIndex() override { return fw::TeachManager::getInstance().getCurrentTeach(); }
    void afterBackClose(const std::string& form, bool byKey, float delay) override {
        // The form's name decides which kind of back ad is asked for; the key flag and the delay
        // are passed on unchanged.
        ADs::getInstance().popBackAD(ADs::EnterFormType(ADs::isNeendPopBackADForBackBtn(form)), byKey, delay);
    }
    bool enterToNextScene(std::function<void()> next) override {
        return RuntimeConfigManager::enterToNextScene(std::move(next));
    }
    int mailCount() override { return static_cast<int>(MailSystem::getInstance().mails.size()); }
    void playerRate() override { ADs::getInstance().PlayerRate(); }
    fw::AnimationID costumeAnimation(int place) override {
        return ClothesManager::getInstance().getClothAnimationID(static_cast<ClothesManager::ApplyClothSceneID>(place));
    }
    bool roadGiftOpen() override { return RoadGiftManager::getInstance().isRoadGiftOpen(); }
    int64_t roadGiftElapsed() override {
        return static_cast<int64_t>(engine::WallClock::now()) - RoadGiftManager::getInstance().startTime;
    }
    int roadGiftStageOnLevel(int level) override {
        const auto& stages = RoadGiftManager::getInstance().stages;
        // Gives the index of the first stage that sits on this level and can still be claimed.
        // With stages on levels 5, 12 and 20 and only the second claimable, level 12 gives 1 while
        // levels 5 and 7 give -1. Nothing is changed here; claimRoadGiftStage below runs the same
        // search and uses the stage up.
        for (size_t i = 0; i < stages.size(); ++i)
            if (stages[i].level == level && stages[i].claimable) return static_cast<int>(i);
        return -1;
    }
    void roadGiftTimeOver() override { RoadGiftManager::getInstance().makeTodayRoadLevelGiftTimeOver(); }
    void openRoadGiftView(int stage) override {
        fw::UIBase* popUp = fw::UIManager::getInstance().popUpFormByName(UIFormRoadGiftShow::kFormName, false);
        // The stage can be set only once the pop-up exists and holds the expected form; otherwise
        // the pop-up is left as it was opened.
        if (UIFormRoadGiftShow* view = UIFormRoadGiftShow::fromPopUp(popUp))
            view->initWithStage(static_cast<RoadGiftManager::RoadLevelGiftType>(stage));
    }
    bool initLevelEntry(fw::UIBase* form, int level) override {
        auto* entry = dynamic_cast<UIFormStandby_B*>(form);
        // False tells the caller that the form is null or of another class and that no level was
        // set on it.
        if (!entry) return false;
        entry->initWithLevelId(level);
        return true;
    }
    engine::Node* createLevelButton(int level, const std::string& layout) override {
        return UIFormLvButton::create(level, layout);
    }
    void showLevelButtonPassGift(engine::Node* button, bool open, std::function<void()> done) override {
        // For a null node or one of another class nothing happens, and done is dropped without
        // being run.
        if (auto* b = dynamic_cast<UIFormLvButton*>(button)) b->showFuncForPassGift(open, std::move(done));
    }
};

// The payments' gift packs come from the game server's client.
class GamePackServer : public PackServer {
public:
    void loadPaymentData(int lid, Callback callback, LifeToken token) override {
        // The callback and the life token are moved on together, so this adapter keeps neither
        // after the call.
        Network::getInstance().loadPaymentData(lid, std::move(callback), std::move(token));
    }
    void downloadImage(const std::string& url, Callback callback, LifeToken token) override {
        Network::getInstance().downloadImage(url, std::move(callback), std::move(token));
    }
};

// The mail and gift forms' neighbours: the game server's redeem request and the payments' notification
// rewards.
class GameFeatureServices : public FeatureServices {
public:
    void submitRedeemCode(const std::string& code, RedeemReply reply) override {
        // No life token: the mail of a reply is sent even after the form has closed.
        Network::getInstance().sumbitCDkey(code, [reply](engine::HttpClient*, engine::HttpResponse* r) {
            // The reply may be an empty function, and calling an empty std::function throws, so it
            // is tested before either path uses it.
            if (!reply) return;
            // No response object is reported as code 0 with an empty body. Zero is not an HTTP
            // status, so the receiver can tell this case from an answer of the server.
            if (!r) return reply(0, std::string());
            // The body is a byte vector without a terminating zero, so the string is built from
            // its begin and end. That keeps the exact length, including zero bytes inside it.
            const std::vector<char>& body = r->getResponseData();
            reply(static_cast<int>(r->getResponseCode()), std::string(body.begin(), body.end()));
        });
    }
    RewardList takeNotificationRewards() override { return PaymentLogic::getInstance().grantNotificationRewards(); }
    // Returns the list by value and grants nothing, so it can be used to show the rewards before
    // takeNotificationRewards hands them out.
    RewardList pendingNotificationRewards() override { return PaymentLogic::getInstance().notificationRewards; }
    // The falling chests on the running world map; the home screen takes no touch while they fall.
    bool showRoadGiftOnMap() override {
        ScrollMap* map = runningWorldMap(engine::Director::getInstance().getRunningScene());
        // False means that no map was found and nothing was started: neither the home form's touch
        // nor the road gift has been altered at this point.
        if (!map) return false;
        // Both lambdas below capture this counted reference, so the form stays valid until the
        // callbacks are released, even if it leaves the screen first. It may be null, which is why
        // each lambda tests it.
        engine::RefPtr<fw::UIBase> home(fw::UIManager::getInstance().getCurrentForm(0));
        // The two touch callbacks belong together: the first switches the home form's touch off
        // and the last switches it on again. Dropping the last one would leave the form deaf to
        // touch. The map travels in a shared wrapper, so it also outlives this call.
        RoadGiftManager::getInstance().showRoadGift(
            roadGiftMapOf(map), [home] { if (home) home->setTouchEnable(false); }, nullptr,
            [home] { if (home) home->setTouchEnable(true); });
        return true;
    }
    bool buyProduct(int payId) override { return PaymentLogic::getInstance().payIfForSale(static_cast<PAY_ID>(payId)); }
    void onPurchase(int payId, engine::Node* owner, std::function<void()> fn) override {
        // The payments take a list of ids and a callback that receives an int. Here the list has
        // one entry, so the int is ignored, and an empty fn is tolerated when the purchase fires.
        PaymentLogic::getInstance().registerPurchaseCallbacks({static_cast<PAY_ID>(payId)}, owner,
                                                              [fn = std::move(fn)](int) {
                                                                  if (fn) fn();
                                                              });
    }
    std::string productPrice(int payId) override {
        return PaymentLogic::getInstance().getPayIDPrice(static_cast<PAY_ID>(payId));
    }
    bool takeWardrobeGuide() override {
        GuideManager* guide = GuideManager::getInstance();
        // Reading the flag uses it up: the first call after it was set returns true and clears it,
        // and the next one returns false until it is set again.
        if (!guide->wardrobeFlag) return false;
        guide->wardrobeFlag = false;
        return true;
    }
    bool openShopWithoutCloseOffer() override {
        fw::UIBase* popUp = fw::UIManager::getInstance().popUpFormByName("shop", false);
        auto* shop = dynamic_cast<UIFormShop_New*>(popUp);
        // The pop-up may be the shop form itself or a container with the form as its first child,
        // so the cast is tried on both. The empty test has to come before front(), which is
        // undefined on an empty list.
        if (!shop && popUp && !popUp->getChildren().empty()) shop = dynamic_cast<UIFormShop_New*>(popUp->getChildren().front());
        if (shop) shop->showWatchADOnClose = false;
        // The result tells whether a pop-up opened, not whether the close offer was switched off;
        // it is true even when no shop form was recognised inside.
        return popUp != nullptr;
    }
};

// The saved music and sound switches are the sound manager's.
class GameSoundSwitches : public PlayerSoundSwitches {
public:
    bool getMusicCanPlay() override { return fw::SoundManager::getInstance().isMusicCanPlay(); }
    void setMusicCanPlay(bool on) override { fw::SoundManager::getInstance().setMusicCanPlay(on); }
    bool getSoundCanPlay() override { return fw::SoundManager::getInstance().isSoundCanPlay(); }
    void setSoundCanPlay(bool on) override { fw::SoundManager::getInstance().setSoundCanPlay(on); }
};

// The reward pop-ups' videos are the payments' and the ad bridge's.
class ShopVideoOffers : public VideoOffers {
public:
    void registerVideoReward(const std::string& event, engine::Node* owner, std::function<void()> fn) override {
        PaymentLogic::getInstance().registerEventCallback(event, owner, std::move(fn));
    }
    bool isVideoResultFor(int placement) override {
        const PaymentLogic::FiringResult& r = PaymentLogic::getInstance().firingResult();
        // Both parts have to match because purchases and videos can carry the same number: a
        // firing result of another kind with id 3 must not count as the video of placement 3.
        return r.kind == PaymentLogic::FiringResult::Kind::Video && r.id == placement;
    }
    engine::Node* createVideoButton(std::function<void()> action) override {
        return ADWithLoadingBtnNode::create(std::move(action));
    }
    void showRewardVideo(const std::string& tag, int placement) override {
        ADs::getInstance().showRewardADNoLoading(tag.c_str(), placement);
    }
};

// The home screen's neighbours: the payments and the ad bridge, the sign-in, the mailbox, the road gift.
class GameHomeServices : public HomeServices {
public:
    bool isPayIDEnable(int payId) override { return PaymentLogic::getInstance().isPayIDEnable(PAY_ID(payId)); }
    bool hasServerPackOnSale() override { return PaymentLogic::getInstance().checkHasNoBuyPay(); }
    bool takeNotificationFlag() override {
        PaymentLogic& p = PaymentLogic::getInstance();
        // The flag is copied before it is cleared. Reading it afterwards would give false every
        // time and the notification would be lost.
        const bool pending = p.notificationPending;
        p.notificationPending = false;
        return pending;
    }
    void registerPaymentEvent(const std::string& event, fw::UIBase* owner, std::function<void()> fn) override {
        PaymentLogic::getInstance().registerEventCallback(event, owner, std::move(fn));
    }
    bool isAdsDisplay() override { return ADs::getInstance().isAdsDisplay(); }
    void showRewardVideo(const std::string& tag, int placement) override {
        // This asks for the variant with the loading display, whereas the reward pop-ups'
        // showRewardVideo above uses the one without it.
        ADs::getInstance().showRewardADWithLoading(tag.c_str(), placement);
    }
    bool isTodaySignInDone() override { return SignInManager::getInstance().isTodaySignIn7DaysOver(); }
    engine::Node* createEnergyCountdown() override { return EnergyTimerNode::create(true); }
    void sendNewVersionMail() override { MailSystem::getInstance().sendMail(MailSystem::MAIL_NEW_VERSION); }
    bool roadGiftNewCycle() override { return RoadGiftManager::getInstance().refreshEveryCycle(); }
    bool roadGiftTimeOver() override { return RoadGiftManager::getInstance().checkIsTimeOver(); }
    int claimRoadGiftStage(int level) override {
        RoadGiftManager& r = RoadGiftManager::getInstance();
        // At most one stage is claimed per call. With a claimable stage at index 1 on level 12,
        // the first call for level 12 returns 1 and a second returns -1, unless a later stage on
        // the same level is claimable too.
        for (size_t i = 0; i < r.stages.size(); ++i) {
            if (r.stages[i].level != level || !r.stages[i].claimable) continue;
            // The flag is cleared and the save requested before the index is returned, so by the
            // time the caller acts on the result the same stage can no longer be claimed again.
            r.stages[i].claimable = false;
            GameData::getInstance()->save(GAME_DATA_SAVE_ROAD_GIFT);
            return static_cast<int>(i);
        }
        return -1;
    }
    bool showRewardWithOffer(const RewardInfo& reward, bool offerDouble, std::function<void()> shown,
                             std::function<void()> pressed, std::function<void()> doubled,
                             std::function<void()> onClosed) override {
        RewardPopUpRequest request;
        // The home screen offers a single reward, while the request takes a list, so it is wrapped
        // as a list of one.
        request.rewards = {reward};
        request.offerDouble = offerDouble;
        request.offerShown = std::move(shown);
        request.videoPressed = std::move(pressed);
        request.doubled = std::move(doubled);
        request.onClosed = std::move(onClosed);
        // The request owns the callbacks after the moves above. The returned bool comes straight
        // from the daily services, so a caller has to look at it before counting on the callbacks.
        return DailyServices::get().showRewards(std::move(request));
    }
};

void installHomeServices() {
    // The static is built on the first call and lives until the program ends, so the pointer
    // handed out stays valid after this function returns. Calling again passes the same address.
    // The other installers rely on the same pattern.
    static GameHomeServices services;
    HomeServices::set(&services);
}

void installSoundSwitches() {
    static GameSoundSwitches switches;
    // GameData reaches the switches through this pointer, so the player data needs no knowledge of
    // the sound manager.
    GameData::setSoundSwitches(&switches);
}

// What the battle layer asks of the tutorials and the ad bridge.
class GameBattleServices : public BattleServices {
public:
    void showADsForPass(bool win, bool levelFlag) override { ADs::getInstance().showADsForPass(win, levelFlag); }
    bool hasGuide(int level) override { return GuideManager::getInstance()->hasGuide(level); }
    void doGuide(int level) override { GuideManager::getInstance()->doGuide(level); }
    void setTeachOver(int level) override { GuideManager::getInstance()->setTeachOver(level); }
    void clearItemTeach() override {
        GuideManager* guide = GuideManager::getInstance();
        // The flag and the booster are reset together, so that a later teach step which sets only
        // the flag does not pick up the booster of an earlier one.
        guide->itemTeachFlag = false;
        guide->itemTeachBooster = GAME_PROPS_NONE;
    }
    bool isItemTeach(GamePropsType kind) override {
        const GuideManager* guide = GuideManager::getInstance();
        // The flag is checked as well as the kind: after clearItemTeach the booster is
        // GAME_PROPS_NONE, and without the flag a question about that kind would be answered with
        // true.
        return guide->itemTeachFlag && guide->itemTeachBooster == kind;
    }
    bool itemTeachActive() override { return GuideManager::getInstance()->itemTeachFlag; }
    void showBanner(int position) override { ADs::getInstance().showBanner(position); }
    bool isAdsDisplay() override { return ADs::getInstance().isAdsDisplay(); }
    bool recallButtonState() override { return RecallSystem::getInstance().recallButtonState; }
    void setRecallButtonState(bool on) override { RecallSystem::getInstance().setRecallButtonState(on); }
    void initPropShop(fw::UIBase* popup, GamePropsType kind) override {
        // The form is looked for inside the pop-up. If it is not there, the pop-up stays without a
        // booster and the log line is the only sign of it.
        if (auto* shop = shopforms::formOf<UIFormPropShop>(popup))
            shop->initWithPropType(kind);
        else
            engine::logError("the booster shop pop-up holds no booster shop form");
    }
    void initLuckyShop(fw::UIBase* popup, GamePropsType kind) override {
        if (auto* shop = shopforms::formOf<UIFormPropShop_Lucky>(popup))
            shop->initWithPropType(kind);
        else
            engine::logError("the lucky offer pop-up holds no lucky offer form");
    }
};

// The game's teach steps reach the level through its HUD form.
class HudTeachLevelHost : public TeachLevelHost {
public:
    static UIFormGame* hud() {
        // The form is looked up anew on each call instead of being stored, so a closed level
        // leaves no stale pointer behind. The result can be null, and the methods below test it
        // before using it.
        return fw::UIManager::getInstance().getFormByName<UIFormGame>(UIFormGame::kFormName, 0);
    }
    // Both are needed: the form converts the positions and takes the touches, while the controller
    // owns the boards.
    bool levelRunning() override { return hud() && GamePlayLayer::runningController(); }
    fw::UIBase* levelForm(const std::string& name) override {
        // The name comparison and the controller test are evaluated before the conditional, so
        // another name, or the right name without a running level, gives null.
        return name == UIFormGame::kFormName && GamePlayLayer::runningController() ? hud() : nullptr;
    }
    int currentSlot() override {
        const LevelController* lc = GamePlayLayer::runningController();
        // Without a controller the answer is 0, the same value a running level may give for its
        // slot; levelRunning tells the two apart.
        return lc ? lc->currentBoardSlot : 0;
    }
    float boardScale() override { return UIFormGame::boardScale(); }
    engine::Vec2 cellCentre(const IntPos& cell) override {
        UIFormGame* f = hud();
        // Without the form the result is a default point, which a caller cannot tell from a
        // converted cell, so levelRunning should be asked first. cellAt behaves the same way.
        return f ? f->convertIntPosToPos(cell) : engine::Vec2();
    }
    IntPos cellAt(const engine::Vec2& point) override {
        UIFormGame* f = hud();
        return f ? f->covertPosToIntPos(point) : IntPos();
    }
    bool drag(const engine::Vec2& from, const engine::Vec2& to) override {
        UIFormGame* f = hud();
        LevelController* lc = GamePlayLayer::runningController();
        // The board is null when there is no controller, so the test of board below also covers
        // lc, and lc can be used from there on.
        Board* board = lc ? lc->currentBoard() : nullptr;
        // A drag is refused while candies are still running. This also matters for the return
        // value at the end, which takes running candies as proof that this drag started something.
        if (!f || !board || lc->isHaveCandyRunning()) return false;
        // Only a swap that makes a line or a combination counts (the board would swap any other back).
        const IntPos a = f->covertPosToIntPos(from), b = f->covertPosToIntPos(to);
        // The swap is judged on the cells under the two points before a touch is sent, so a
        // refused drag leaves the board and the touch state unchanged. A result of zero or less
        // counts as no swap.
        if (board->canSwapCandy(board->getCandy(a.row, a.col), board->getCandy(b.row, b.col)) <= 0) return false;
        // The move is sent only if the form accepted the touch at the start point, the same order
        // a finger would produce.
        if (!f->handleTouchBegin(from)) return false;
        f->handleTouchMove(to);
        // No candy was running at the check above, so running candies now mean that the move began
        // the swap. The call does not wait for the swap to finish.
        return lc->isHaveCandyRunning();
    }
};

// What the level entry screens ask of the tutorials, the reward pop-up and the ad bridge.
class GameEntryServices : public EntryServices {
public:
    bool isTeachOver(int level) override { return GuideManager::getInstance()->isTeachOver(level); }
    bool showStageRewards(const RewardList& rewards, bool offerDouble, std::function<void()> onClosed) override {
        // Only the closing callback is filled in; the callbacks for the offer shown, the video
        // pressed and the reward doubled keep their defaults, unlike in the home and result
        // screens.
        RewardPopUpRequest request;
        request.rewards = rewards;
        request.offerDouble = offerDouble;
        request.onClosed = std::move(onClosed);
        return DailyServices::get().showRewards(std::move(request));
    }
};

void installEntry() {
    static GameEntryServices services;
    installEntryServices(&services);
}

void installBattle() {
    static GameBattleServices services;
    installBattleServices(&services);
    // The teach host is installed along with the battle services because the teach steps act on
    // the running level. The function is defined further down and is known here through the
    // header.
    installTeachLevelHost();
}

// What the level result forms ask of the payments, the ad bridge, the tutorials and the costumes.
class GameResultServices : public ResultServices {
public:
    void registerEvent(const std::string& event, fw::UIBase* owner, std::function<void()> fn) override {
        PaymentLogic::getInstance().registerEventCallback(event, owner, std::move(fn));
    }
    void registerPurchase(int payId, fw::UIBase* owner, std::function<void()> fn) override {
        // The cast to PAY_ID selects the registration by product, while registerEvent above
        // registers under a string.
        PaymentLogic::getInstance().registerEventCallback(PAY_ID(payId), owner, std::move(fn));
    }
    void pay(int payId) override { PaymentLogic::getInstance().pay(payId); }
    bool isPayIDEnable(int payId) override { return PaymentLogic::getInstance().isPayIDEnable(PAY_ID(payId)); }
    void setPayIDEnable(int payId, bool enable) override {
        PaymentLogic::getInstance().setPayIDEnable(PAY_ID(payId), enable);
    }
    std::string payPrice(int payId) override { return PaymentLogic::getInstance().getPayIDPrice(PAY_ID(payId)); }
    void popGiftBeforeShop() override { PaymentLogic::getInstance().popGiftBeforeShop(); }
    void markRemoveAdNoShop(fw::UIBase* popup) override {
        auto* form = dynamic_cast<UIFormRemoveAD*>(popup);
        // As with the shop, the form may be the pop-up itself or its first child. If neither cast
        // succeeds, the mark is not set and the pop-up stays as it is.
        if (!form && popup && !popup->getChildren().empty())
            form = dynamic_cast<UIFormRemoveAD*>(popup->getChildren().front());
        if (form) form->autoOffer = true;
    }
    void showRewardADNoLoading(int placement) override {
        ADs::getInstance().showRewardADNoLoading(ADs::kFreeVideoTag, placement);
    }
    void showRewardADWithLoading(int placement) override {
        ADs::getInstance().showRewardADWithLoading(ADs::kFreeVideoTag, placement);
    }
    // Turns the number of waiting requests into yes or no: with two requests waiting for the
    // placement the answer is true, with none it is false.
    bool rewardPending(int placement) override { return ADs::getInstance().waitingRewardRequests(placement) > 0; }
    bool isAdsDisplay() override { return ADs::getInstance().isAdsDisplay(); }
    void clearLoseVideoDue() override { ADs::getInstance().loseVideoDue = false; }
    bool showRewards(const RewardList& rewards, bool offerDouble, std::function<void()> shown,
                     std::function<void()> pressed, std::function<void()> doubled,
                     std::function<void()> onClosed) override {
        RewardPopUpRequest request;
        request.rewards = rewards;
        request.offerDouble = offerDouble;
        request.offerShown = std::move(shown);
        request.videoPressed = std::move(pressed);
        request.doubled = std::move(doubled);
        request.onClosed = std::move(onClosed);
        return DailyServices::get().showRewards(std::move(request));
    }
    void showPimbraBannerAd(fw::UIBase* holder) override { ADs::getInstance().showPimbraBannerAd(holder); }
    bool isTeachOver(int level) override { return GuideManager::getInstance()->isTeachOver(level); }
    void saveGuide() override { GuideManager::getInstance()->save(); }
    void changeClothAnimation(int place, fw::UIBase* form, const std::string& element) override {
        if (!form) return;
        // The element is looked up under the form's own name. A layout without that element is
        // accepted and simply shows no costume change.
        if (fw::UIBase* holder = form->findChildByName(form->getFormName(), element))
            ClothesManager::getInstance().changeClothAnimation(ClothesManager::ApplyClothSceneID(place), holder, -1);
    }
};

void installResults() {
    static GameResultServices services;
    installResultServices(&services);
}

}  // namespace

// Defined outside the unnamed namespace, like the installers below it, so that other code can call
// it through the header as well as installBattle above.
void installTeachLevelHost() {
    static HudTeachLevelHost teachHost;
    TeachLevelHost::install(&teachHost);
}

void installUIHost() {
    static GameUIHost uiHost;
    // May be called more than once: the static host is made once, so a repeat only sets the same
    // pointer again.
    CommonTools::get().setHost(&uiHost);
}

void installRewardPopUps() {
    static ShopVideoOffers offers;
    // The two settings cover different needs of the same pop-ups: the offers supply the video
    // button and its result, and the filler supplies the content of the shared form.
    VideoOffers::install(&offers);
    SharedUI::setRewardPopUpFiller(&UIFormMailTip::fillSharedPopUp);
}

void installPackServer() {
    static GamePackServer packServer;
    PaymentLogic::getInstance().setPackServer(&packServer);
}

void installFeatureServices() {
    static GameFeatureServices services;
    FeatureServices::set(&services);
}

void connectAppServices() {
    // The installers run ahead of the two calls at the end, so the interfaces are already in place
    // when the ad bridge is fetched and the UI system connects its own services.
    installUIHost();
    installFeatureServices();
    installPackServer();
    installSoundSwitches();
    installBattle();
    installResults();
    installEntry();
    installRewardPopUps();
    installHomeServices();
    // The ad bridge keeps the saved remove-ads flag from the player data's load on (it installs its hooks
    // when it is made).
    ADs::getInstance();
    // The UI manager: the editor actions' UI host, the notch, the refresh events of the player data and
    // the daily features' reward pop-up.
    UISystem::connectServices();
}

std::shared_ptr<RoadGiftMap> roadGiftMapOf(ScrollMap* map) {
    // A null map gives a null pointer instead of a wrapper around nothing, which matters because
    // the wrapper's methods use the map without testing it.
    if (!map) return nullptr;
    // The shared wrapper holds a counted reference to the map, and the map is released when the
    // last copy of the pointer goes.
    return std::make_shared<ScrollMapRoadGift>(map);
}

}  // namespace qel
