// The shop from the host's script: "F buy PAYID" buys a product and "F video PLACEMENT" watches a
// rewarded video through the platform SDK stand-in (the desktop one sells and plays everything after a
// short delay). When the game runs, the commands go through its own start-up: an answer that comes
// before the preload has loaded the player data waits in the bridge and in the payment object's early
// queue and is granted after the load. With a demo or viewer (no game), the first such command starts
// what the game's start-up would have started by then (editor data, behaviour store, the payment
// step, the player data, the ad callbacks). While a purchase or a video is under way the host waits
// after each frame (up to 5 s) for the SDK's answer to arrive, so it is taken on the next frame; a
// line tells what came of it. The result is saved like any grant, so --player-state shows it
// afterwards.
//
// --show-form with one of the shop's forms ("shop", "gift_4", "watchad", "ad_tips", the offers "gift_1",
// "gift_2", "gift_10", "gift_7", "beginner", "gift_6", "gift_9", "gift_8", the event packs "gift_event",
// the booster shops "itemshop_1" and "lucky_shop", the bag "bag") starts the same before the form is
// built, so it shows the catalogue, and a purchase or video started by a tap on the form is waited for
// the same way; --shop-catalogue FILE reads the catalogue from another editor-data file of the assets
// (e.g. "demo/shop_small.bin", five shop products). "gift_event" shows the demo server packs
// ("demo/server_packs.json"): the first with a picture saved as a download would save it, the second
// without one. The booster shops show the hammer (--booster-kind N another kind) and tell each change of
// its stock and the coins (a script's "press bt2" buys pack 1; --coins N gives the player coins first);
// the bag shows the player's boosters.
#include <chrono>
#include <string>
#include <thread>

#include "Host.h"
#include "HostStartUp.h"
#include "app/AppServices.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "data/rundata/RunDataManager.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/UserDefault.h"
#include "online/Network.h"
#include "platform/QelSDK.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "shop/ADs.h"
#include "shop/PaymentLogic.h"
#include "shop/ShopFormTools.h"
#include "shop/UIFormPropShop.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/ui/UIManager.h"

namespace gdhost {
namespace {

bool isShopForm(const std::string& shown) {
    const std::string name = shown.substr(0, shown.find(':'));
    static const char* const kForms[] = {"shop",     "gift_4", "watchad", "ad_tips", "gift_1",     "gift_2",
                                         "gift_10",  "gift_7", "beginner", "gift_6", "gift_9",     "gift_8",
                                         "gift_event", "itemshop_1", "lucky_shop", "bag"};
    for (const char* f : kForms)
        if (name == f) return true;
    return false;
}

std::string formName(const std::string& shown) { return shown.substr(0, shown.find(':')); }

// The demo server packs as the game server would send them; the first one's picture as the payment
// object saves a download (a picture of the assets), the second one without a picture. The viewer
// downloads nothing: while the packs' picture pass runs (on a later frame) their host is allowed and the
// fetch left out; restoreDemoPictureSettings puts the setting back. Answers the setting's old value.
std::string loadDemoServerPacks(HostContext& ctx) {
    PaymentLogic& pl = PaymentLogic::getInstance();
    auto& files = engine::FileUtils::getInstance();
    auto& store = engine::UserDefault::getInstance();
    const std::string hosts = store.getStringForKey(PaymentLogic::kPictureHostsKey, "");
    store.setStringForKey(PaymentLogic::kPictureHostsKey, "packs.glimmerdeep.test");
    pl.setPictureFetcher([](const std::string&, engine::HttpResponseCallback) {});
    pl.prasePayInfo(files.getStringFromFile("demo/server_packs.json"));
    if (pl.payInfos.empty()) {
        ctx.print("shop: the demo server packs \"demo/server_packs.json\" did not read");
        return hosts;
    }
    const PaymentLogic::PayInfo& first = pl.payInfos.begin()->second;
    const auto picture = files.getDataFromFile("img/gamebg.jpg");
    if (!picture.empty()) files.writeDataToFile(picture, PaymentLogic::packPicturePath(first));
    ctx.print("shop: " + std::to_string(pl.payInfos.size()) + " demo server packs, pack " +
              std::to_string(first.giftId) + " with its picture");
    return hosts;
}

void restoreDemoPictureSettings(const std::string& hosts) {
    PaymentLogic::getInstance().setPictureFetcher({});
    engine::UserDefault::getInstance().setStringForKey(PaymentLogic::kPictureHostsKey, hosts);
}

class ShopHostExtension : public HostExtension {
public:
    const char* name() const override { return "shop script"; }
    int order() const override { return -1; }  // before the form viewer builds a shop form
    std::vector<OptionSpec> options() const override {
        return {{"shop-catalogue", "FILE", "the editor-data file the shop reads its catalogue from (default gamedata.bin)"},
                {"booster-kind", "N", "the booster kind (0-8) the booster shops of --show-form offer (default 0)"},
                {"coins", "N", "the player's coins before the form of --show-form opens (saved like any balance)"}};
    }
    bool setUp(HostContext& ctx) override {
        catalogue_ = ctx.options.get("shop-catalogue", "gamedata.bin");
        long kind = 0;
        if (!parseWholeNumber(ctx.options.get("booster-kind", "0"), 0, 8, kind)) {
            ctx.print("--booster-kind: a booster kind 0-8");
            ctx.exitCode = 2;
            return false;
        }
        boosterKind_ = static_cast<GamePropsType>(kind);
        if (ctx.options.has("coins") && !parseWholeNumber(ctx.options.get("coins"), 0, 100000000, coins_)) {
            ctx.print("--coins: a number of coins 0-100000000");
            ctx.exitCode = 2;
            return false;
        }
        return true;
    }
    void afterLaunch(HostContext& ctx) override {
        if (!ctx.options.has("show-form") || !isShopForm(ctx.options.get("show-form"))) return;
        ctx_ = &ctx;
        start();
        ctx.print("shop: " + std::to_string(PaymentLogic::getInstance().getPayConfigInShop().size()) +
                  " shop products in \"" + catalogue_ + "\"");
        shown_ = formName(ctx.options.get("show-form"));
        if (coins_ >= 0) GameData::getInstance()->setGold(static_cast<int>(coins_));
        qel::installRewardPopUps();  // what was bought shows in "mail_get", as in the game
        if (shown_ == "gift_event") {
            savedHosts_ = loadDemoServerPacks(ctx);
            restoreHostsAt_ = ctx.frame + 3;
        }
        // What comes of a purchase or video that a tap on the form starts is told (run it with --realtime
        // so the stand-in's answers come within the frames).
        for (const auto& product : PaymentLogic::getInstance().payConfigs) tell("purchase", product.first);
        tell("video", PaymentLogic::kFreeCoinsPlacement);
    }
    std::vector<ScriptVerb> scriptVerbs() const override {
        return {{"buy", 1, "buy PAYID            buy a product of the catalogue (e.g. 60)"},
                {"video", 1, "video PLACEMENT      watch a rewarded video for a screen's placement (0-19)"}};
    }

    void runScriptCommand(HostContext& ctx, const ScriptCommand& c) override {
        long n = 0;
        if (!parseWholeNumber(c.args[0], c.verb == "buy" ? 0 : -1000, 1000000000, n)) {
            ctx.print(at(ctx) + "shop: " + c.verb + " needs a number, not \"" + c.args[0] + "\"");
            return;
        }
        if (ctx.options.sceneOptionGiven) start();
        const int id = static_cast<int>(n);
        ctx_ = &ctx;
        if (c.verb == "buy") {
            ctx.print(at(ctx) + "shop: buying " + std::to_string(id));
            QelSDK::paymentListeners_[id] = [this, id](bool ok) {
                const std::string what = at(*ctx_) + "shop: purchase " + std::to_string(id) + (ok ? " succeeded" : " failed");
                if (!PaymentLogic::getInstance().isPlayerDataLoaded())
                    ctx_->print(what + ", granted once the player data is loaded");
                else
                    ctx_->print(what + ", coins " + std::to_string(GameData::getInstance()->gold));
            };
            PaymentLogic::getInstance().pay(id);
        } else {
            ctx.print(at(ctx) + "shop: watching a video for placement " + std::to_string(id));
            QelSDK::rewardListeners_[id] = [this, id] {
                const qel::RDBehaviorData* d = qel::UserBehaviorAnalyze::getInstance().getBehaviorData();
                const std::string what = at(*ctx_) + "shop: video " + std::to_string(id) + " watched";
                if (!PaymentLogic::getInstance().isPlayerDataLoaded())
                    ctx_->print(what + ", counted once the player data is loaded");
                else
                    ctx_->print(what + ", videos watched " + std::to_string(d ? d->trait(qel::RDGameTrait::VideosWatched) : 0));
            };
            ADs::getInstance().showRewardAD(ADs::kFreeVideoTag, id);
        }
        if (outstanding_ == 0) arrivedBefore_ = QelSDK::arrivedResultCount();
        ++outstanding_;
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    }

    void beforeFrame(HostContext& ctx) override {
        if (restoreHostsAt_ >= 0 && ctx.frame >= restoreHostsAt_) {
            restoreDemoPictureSettings(savedHosts_);
            restoreHostsAt_ = -1;
        }
        // The booster shops are filled by their opener: the viewer's form gets the kind once it is built.
        if (watching_) {
            // What a purchase in the booster shop changed, once per change.
            GameData* gd = GameData::getInstance();
            if (gd->getProp(boosterKind_) != lastStock_ || gd->gold != lastCoins_) {
                lastStock_ = gd->getProp(boosterKind_);
                lastCoins_ = gd->gold;
                ctx.print(at(ctx) + "shop: booster " + std::to_string(boosterKind_) + " in stock " +
                          std::to_string(lastStock_) + ", coins " + std::to_string(lastCoins_));
            }
        }
        if (shown_ != "itemshop_1" && shown_ != "lucky_shop") return;
        fw::UIManager& m = fw::UIManager::getInstance();
        fw::UIBase* form = m.getPopUpForm<fw::UIBase>(shown_);
        if (!form) form = m.getCurrentForm(0);
        shown_.clear();
        if (auto* shop = qel::shopforms::formOf<qel::UIFormPropShop>(form)) {
            shop->initWithPropType(boosterKind_);
        } else if (auto* lucky = qel::shopforms::formOf<qel::UIFormPropShop_Lucky>(form)) {
            lucky->initWithPropType(boosterKind_);
        } else {
            ctx.print("shop: the booster shop form was not built");
            return;
        }
        watching_ = true;
        lastStock_ = GameData::getInstance()->getProp(boosterKind_);
        lastCoins_ = GameData::getInstance()->gold;
        ctx.print("shop: booster shop for kind " + std::to_string(boosterKind_) + ", coins " +
                  std::to_string(lastCoins_) + ", in stock " + std::to_string(lastStock_));
    }

    void afterFrame(HostContext& ctx) override {
        if (outstanding_ <= 0) return;
        // Wait for the SDK's answers to arrive, so they are taken on the next frame.
        while (QelSDK::arrivedResultCount() < arrivedBefore_ + static_cast<uint64_t>(outstanding_)) {
            if (std::chrono::steady_clock::now() > deadline_) {
                ctx.print(at(ctx) + "shop: no answer from the platform SDK");
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        arrivedBefore_ = QelSDK::arrivedResultCount();
        outstanding_ = 0;
    }

private:
    static std::string at(const HostContext& ctx) { return "[frame " + std::to_string(ctx.frame) + "] "; }

    // The start-up steps that the shop needs, in the game's order (the game's own start-up did them
    // when its player data is loaded).
    void start() {
        if (started_) return;
        started_ = true;
        startPlayerData(catalogue_);
    }

    // The answer to a purchase or video started by the form, told when it comes (one shot).
    void tell(const std::string& kind, int id) {
        if (kind == "purchase") {
            QelSDK::paymentListeners_[id] = [this, id](bool ok) {
                ctx_->print(at(*ctx_) + "shop: purchase " + std::to_string(id) + (ok ? " succeeded" : " failed") +
                            ", coins " + std::to_string(GameData::getInstance()->gold));
            };
        } else {
            QelSDK::rewardListeners_[id] = [this, id] {
                ctx_->print(at(*ctx_) + "shop: video " + std::to_string(id) + " watched, coins " +
                            std::to_string(GameData::getInstance()->gold));
            };
        }
    }

    std::string catalogue_ = "gamedata.bin";
    std::string shown_;
    std::string savedHosts_;
    long restoreHostsAt_ = -1;
    long coins_ = -1;
    bool watching_ = false;
    int lastStock_ = 0;
    int lastCoins_ = 0;
    GamePropsType boosterKind_ = GAME_PROPS_HAMMER;
    bool started_ = false;
    int outstanding_ = 0;
    uint64_t arrivedBefore_ = QelSDK::arrivedResultCount();
    std::chrono::steady_clock::time_point deadline_;
    HostContext* ctx_ = nullptr;
};

GD_HOST_EXTENSION(ShopHostExtension);

}  // namespace
}  // namespace gdhost
