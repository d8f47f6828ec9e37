#include "level_screens/results/ResultTools.h"

#include "data/player/GameData.h"
#include "engine/core/Node.h"
#include "engine/platform/UserDefault.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "level_screens/entry/StageGiftNode.h"
#include "level_screens/results/ResultServices.h"
#include "platform/QelSDK.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UILabel.h"

namespace qel {

namespace {
ResultServices* installed = nullptr;
constexpr const char* kWatchKey = "offerwatch";
constexpr float kWatchInterval = 0.25f;
}  // namespace

// ---- services ----

void ResultServices::registerEvent(const std::string& event, fw::UIBase* owner, std::function<void()> fn) {
    fw::UIManager::getInstance().registerUIRefreshFunctionWithName(event, owner, std::move(fn));
}

void ResultServices::registerPurchase(int payId, fw::UIBase* owner, std::function<void()> fn) {
    fw::UIManager::getInstance().registerUIRefreshFunctionWithName("Pay_" + std::to_string(payId), owner,
                                                                   std::move(fn));
}

void ResultServices::addStageGiftBar(fw::UIBase* form, fw::UIBase* holder, int topLevelAtOpen) {
    StageGiftNode* bar = holder ? StageGiftNode::create(topLevelAtOpen) : nullptr;
    if (!bar) return;
    holder->addChild(bar);
    if (form) bar->barMove(form);
}

bool ResultServices::hasRewardAd() { return QelSDK::hasRewardAd("freevideo"); }

ResultServices& resultServices() {
    static ResultServices none;
    return installed ? *installed : none;
}

void installResultServices(ResultServices* services) { installed = services; }

// ---- offers ----

bool OfferToken::take() {
    if (state_ != State::Idle) return false;
    state_ = State::Pending;
    taken_ = true;
    return true;
}

bool OfferToken::grantLate() {
    if (state_ == State::Spent || !taken_) return false;
    state_ = State::Spent;
    return true;
}

bool OfferToken::grant() {
    if (state_ != State::Pending) return false;
    state_ = State::Spent;
    return true;
}

void OfferToken::release() {
    if (state_ == State::Pending) state_ = State::Idle;
}

void watchPendingOffer(engine::Node* node, std::shared_ptr<OfferToken> token, std::function<bool()> stillPending,
                       std::function<void()> released, float giveUpSeconds) {
    if (!node || !token) return;
    auto seen = std::make_shared<bool>(false);
    auto waited = std::make_shared<float>(0.f);
    node->unschedule(kWatchKey);
    node->schedule(
        [node, token, stillPending, released, giveUpSeconds, seen, waited](float) {
            if (!token->pending()) {
                node->unschedule(kWatchKey);
                return;
            }
            *waited += kWatchInterval;
            if (stillPending && stillPending()) {
                *seen = true;
                return;
            }
            if (!*seen && *waited < giveUpSeconds) return;  // the request may not have left yet
            token->release();
            node->unschedule(kWatchKey);
            if (released) released();
        },
        kWatchInterval, kWatchKey);
}

bool freeReviveToday() { return engine::UserDefault::getInstance().getBoolForKey(GameData::todayKey("FreeRevive"), true); }

void useFreeReviveToday() { engine::UserDefault::getInstance().setBoolForKey(GameData::todayKey("FreeRevive"), false); }

GamePlayLayer* runningLayer() { return GamePlayLayer::_instance; }

LevelController* runningLevel() { return GamePlayLayer::runningController(); }

// ---- elements ----

void setShown(fw::UIBase* root, const std::string& form, const std::string& element, bool on) {
    if (!root) return;
    if (fw::UIBase* e = root->findChildByName(form, element)) e->setVisible(on);
}

void setButton(fw::UIBase* root, const std::string& form, const std::string& element, bool on) {
    if (!root) return;
    if (fw::UIBase* e = root->findChildByName(form, element)) {
        e->setVisible(on);
        e->setEnableUserTouch(on);
    }
}

void setLabel(fw::UIBase* root, const std::string& form, const std::string& element, const std::string& text) {
    if (!root) return;
    if (auto* l = root->findChildByName<fw::UILabelBase>(form, element)) l->setString(text);
}

fw::UIBase* addControl(engine::Node* parent, const std::string& layout, const std::string& control) {
    if (!parent) return nullptr;
    fw::UIBase* c = fw::UIManager::getInstance().createUIControlByName(layout, control, true);
    if (!c) {
        engine::logError("%s: the control \"%s\" is missing", layout.c_str(), control.c_str());
        return nullptr;
    }
    c->setVisible(true);
    c->setPosition(engine::Vec2(0, 0));
    parent->addChild(c);
    return c;
}

}  // namespace qel
